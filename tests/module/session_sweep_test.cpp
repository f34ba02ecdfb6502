// Failure sweeps over a whole session of the built module in the reference
// viewer: load, the export and initialization phases, and the unload, as the
// viewer runs them. The session runs once to count its allocations and its
// viewer calls, then once more for every n: with the n-th allocation refused
// (that one only, and that one and every one after it), and with the n-th
// viewer call raising instead of running. After every run: nothing crashed,
// no frame is left pushed, no page acquired or update bracket open, the
// viewer was not misused, no block is left after the unload, and every
// failure that reached the viewer's frame is one the viewer raised.
#include <string>
#include <vector>

#include "host/model/documents.h"
#include "host/model/views.h"
#include "lumiver_test.h"

namespace {

using namespace orvanne;

constexpr ErrorCode kInjected = 0x0BAD;
constexpr ErrorCode kNoMemory = 2;  // ZeroAllocOrRaise's refusal

struct Injection {
    std::uint64_t refuse = 0;  // the n-th allocation of the session, 0 for none
    bool refuseOnward = false;
    std::uint64_t raise = 0;   // the n-th viewer call of the session, 0 for none
};

struct SessionRun {
    std::vector<std::string> calls;  // the viewer entries called, in order
    std::size_t allocations = 0;
};

// One session in a fresh viewer; every check that holds whatever fails.
SessionRun RunSession(const Injection& injection) {
    SessionRun run;
    orvhost::Host host;
    orvhost::PluginModule* module = host.openModule(lumiver_test::ModulePath());
    EXPECT_NE(module, nullptr) << host.loadError();
    if (module == nullptr) return run;
    host.clearLog();
    const std::uint64_t mark = host.callCount();
    if (injection.refuse != 0) host.failAllocation(injection.refuse, injection.refuseOnward);
    if (injection.raise != 0) host.raiseAtCall(mark + injection.raise, kInjected);

    if (module->load()) {
        const std::optional<Bool16> exported = module->exportPhase();
        if (exported == std::optional<Bool16>(1)) module->initPhase();
        module->unloadPhase();
    }

    for (const orvhost::CallRecord& call : host.calls()) run.calls.push_back(call.entry);
    run.allocations = host.allocationRequests().size();
    EXPECT_EQ(host.frameDepth(), 0u) << "frames left pushed";
    EXPECT_TRUE(host.violations().empty()) << (host.violations().empty() ? "" : host.violations()[0]);
    EXPECT_EQ(host.documents().acquiredPages(), 0u) << "pages left acquired";
    EXPECT_EQ(host.views().openBrackets(), 0) << "update brackets left open";
    EXPECT_EQ(host.liveBlocks(), 0u) << "blocks left after the unload";
    for (ErrorCode code : host.escapedFailures()) {
        EXPECT_TRUE(code == kInjected || code == kNoMemory) << "a failure of code " << code << " escaped";
    }
    host.closeModule(module);
    return run;
}

// The allocator reports a refusal with null, never with a raise: its
// refusals are the allocation sweeps' part.
bool MayRaise(const std::string& entry) {
    return entry != "UtilityAlloc" && entry != "UtilityRealloc" && entry != "UtilityFree";
}

class SessionSweep : public ::testing::Test {
protected:
    void SetUp() override {
        baseline = RunSession({});
        ASSERT_FALSE(baseline.calls.empty()) << "the session made no viewer call";
    }
    SessionRun baseline;
};

TEST_F(SessionSweep, EveryAllocationRefusedOnceOrOnward) {
    for (std::uint64_t n = 1; n <= baseline.allocations; ++n) {
        for (bool onward : {false, true}) {
            SCOPED_TRACE("allocation " + std::to_string(n) + (onward ? " and every one after it" : "") + " refused");
            RunSession({n, onward, 0});
            if (HasFailure()) return;
        }
    }
}

TEST_F(SessionSweep, ARaiseAtEveryViewerCall) {
    unsigned runs = 0;
    for (std::uint64_t n = 1; n <= baseline.calls.size(); ++n) {
        const std::string& entry = baseline.calls[n - 1];
        if (!MayRaise(entry)) continue;
        SCOPED_TRACE("a raise at call " + std::to_string(n) + ", " + entry);
        const SessionRun run = RunSession({0, false, n});
        ++runs;
        ASSERT_GE(run.calls.size(), n);
        EXPECT_EQ(run.calls[n - 1], entry) << "the run took the baseline's way to the raise";
        if (HasFailure()) return;
    }
    EXPECT_GT(runs, 0u);
}

}  // namespace
