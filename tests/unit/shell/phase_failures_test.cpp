// The export and initialization phases against a viewer that refuses one
// allocation, or raises at one of its calls, one at a time over every
// allocation and every call the two phases make. Each phase answers what it
// answers without the failure, or the failure reaches the viewer's frame;
// either way the unload that follows leaves nothing registered, nothing
// allocated, no frame pushed and no icon loaded.
#include <string>
#include <vector>

#include "host/model/open_params.h"
#include "lumiver_test.h"
#include "phases_support.h"
#include "platform/platform.h"
#include "test_control.h"

namespace lumiver::test {
namespace {

struct Injection {
    enum Kind { kNone, kRefuseAllocation, kRaiseAtCall } kind = kNone;
    std::uint64_t n = 0;  // the allocation or call of the two phases, from 1
};

struct Outcome {
    std::optional<Bool16> exported;
    std::optional<Bool16> initialized;  // not run when the export did not answer 1
    bool initRan = false;
    std::optional<Bool16> unloaded;
    std::uint64_t allocations = 0;  // requests the two phases made
    std::uint64_t calls = 0;        // viewer calls the two phases made
    std::string raisedIn;           // the entry the injected raise replaced
};

constexpr ErrorCode kInjected = 0x4646;

// One run in a viewer of its own: the phases with the injection, then the
// unload, then the checks that hold whatever failed.
Outcome RunPhases(const Injection& injection) {
    Outcome out;
    orvhost::Host host;
    lumiver_test::BindCoreToHost(host);
    PreparePhaseViewer(host);
    const std::uint64_t callsBefore = host.log().callCount();
    const std::uint64_t allocationsBefore = host.allocator().requests().size();
    if (injection.kind == Injection::kRefuseAllocation) host.allocator().failAt(injection.n);
    if (injection.kind == Injection::kRaiseAtCall)
        host.log().raiseAtCall(callsBefore + injection.n, kInjected);

    out.exported = orvhost::CallPlugin(host.kernel(), &ExportPhase);
    if (out.exported == kTrue) {
        out.initRan = true;
        out.initialized = orvhost::CallPlugin(host.kernel(), &InitPhase);
    }
    out.calls = host.log().callCount() - callsBefore;
    for (const orvhost::CallRecord& call : host.log().calls()) {
        if (injection.kind == Injection::kRaiseAtCall && call.number == callsBefore + injection.n) {
            out.raisedIn = call.entry;
        }
    }
    out.allocations = host.allocator().requests().size() - allocationsBefore;
    host.log().stopRaising();
    host.allocator().stopFailing();

    out.unloaded = orvhost::CallPlugin(host.kernel(), &UnloadPhase);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u) << "blocks left allocated; raised in " << out.raisedIn;
    EXPECT_EQ(host.kernel().frameDepth(), 0u) << "frames left pushed";
    EXPECT_TRUE(host.violations().lines().empty()) << host.violations().lines()[0];
    EXPECT_TRUE(host.openParams().registrations().empty())
        << "an open-parameter handler left registered";
#if !defined(_WIN32)
    EXPECT_EQ(platform::IconsLive(), 0u) << "icons left loaded";
#endif
    for (ErrorCode code : host.kernel().escapedFailures()) EXPECT_EQ(code, kInjected);
    return out;
}

TEST(PhaseFailures, EveryRefusedAllocationOfBothPhases) {
    const Outcome reference = RunPhases({});
    ASSERT_EQ(reference.exported, kTrue);
    ASSERT_EQ(reference.initialized, kTrue);
    ASSERT_EQ(reference.unloaded, kTrue);
    ASSERT_GT(reference.allocations, 1u);

    for (std::uint64_t n = 1; n <= reference.allocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " +
                     std::to_string(reference.allocations));
        const Outcome out = RunPhases({Injection::kRefuseAllocation, n});
        if (n == 1) {
            // The toolbar record: the export answers 0 and nothing else runs.
            EXPECT_EQ(out.exported, kFalse);
            EXPECT_FALSE(out.initRan);
        } else {
            // Later ones are a language choice left to the plug-in's own
            // module, or an icon bundle missing from a button.
            EXPECT_EQ(out.exported, kTrue);
            EXPECT_EQ(out.initialized, kTrue);
        }
        EXPECT_EQ(out.unloaded, kTrue);
    }
}

TEST(PhaseFailures, ARaiseAtEveryViewerCallOfBothPhases) {
    const Outcome reference = RunPhases({});
    ASSERT_GT(reference.calls, 10u);

    unsigned caughtInside = 0;
    for (std::uint64_t n = 1; n <= reference.calls; ++n) {
        SCOPED_TRACE("viewer call " + std::to_string(n) + " of " + std::to_string(reference.calls));
        const Outcome out = RunPhases({Injection::kRaiseAtCall, n});
        // Either the phase that made the call let the failure through to the
        // viewer, or it caught it and answered as it does without it.
        const bool exportEscaped = !out.exported.has_value();
        const bool initEscaped = out.initRan && !out.initialized.has_value();
        if (!exportEscaped && !initEscaped) {
            ++caughtInside;
            EXPECT_EQ(out.exported, kTrue);
            EXPECT_EQ(out.initialized, kTrue);
        }
        EXPECT_TRUE(out.unloaded.has_value());
    }
    EXPECT_GT(caughtInside, 0u) << "the language choice catches the failures raised inside it";
}

}  // namespace
}  // namespace lumiver::test
