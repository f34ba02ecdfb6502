// Failure sweeps over a whole session of the built module in the reference
// viewer, as the viewer runs it, with the sample client plug-in beside it:
// both loaded, their export and initialization phases, a document opened
// with a highlight file, Next and Prev pressed, the user going to another
// page (the page-view procedures), viewer event 8 on the view, a document
// opened with the sample client's parameter, whose script drives the
// "OrvaKIV" table (a list built, shown, stepped through, read and removed),
// and the unload. Each step does what the modules registered for: a key
// without a handler opens the document only, a button that is not on the
// toolbar is not pressed.
//
// The session runs once to count its allocations and its viewer calls, then
// once more for every n: with the n-th allocation refused (that one only,
// and that one and every one after it), and with the n-th viewer call
// raising instead of running. After every run: the refusal or the raise
// came (a run that never reached it proves nothing), nothing crashed, no
// frame is left pushed, no page acquired or update bracket open but one that
// a call that raised instead of running was to close, the viewer was not
// misused, and every failure that reached the viewer's frame is one the
// viewer raised. Then, the failures over, event 8 once more takes off whatever
// highlighting the run left (the states kept by design), and after the
// unload no block is left.
#include <string>
#include <vector>

#include "host/entries/entries.h"
#include "host/plugin_set.h"
#include "host/model/documents.h"
#include "host/model/views.h"
#include "host/open_document.h"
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
    std::uint64_t refused = 0;  // allocations the injection refused
    std::uint64_t raised = 0;   // calls that raised instead of running
    unsigned handled = 0;  // documents whose parameter a handler took
    std::size_t drawn = 0;  // selections drawn on the two views
};

// The highlight file of the session: hits on two pages of the document.
constexpr char kFile[] =
    "<XML>\n<Body mode=active color=#FF8000>\n<highlights>\n"
    "<loc pg=1 pos=3 len=2>\n<loc pg=1 pos=20 len=1>\n<loc pg=3 pos=7 len=3>\n"
    "</highlights>\n</Body>\n</XML>\n";

// The sample client's script: one use of the table a line.
constexpr char kClientScript[] =
    "list 7\nhit 1 3 2\nhit 1 9 1\nhit 2 4 1\nshow\nposition\nstep 0\nstep 2\nstep 5\n"
    "goto 1 0 1\nmode 1\nstep 0\ncolor 10000 0 8000\ncolor\nheld\ndescribe\nfree\nremove\n";

// The viewer entries whose call, raised instead of run, leaves what it was
// to release with the viewer: a page, an update bracket, a word finder.
bool LeavesToViewer(const std::string& entry) {
    return entry == "DocModelReleasePage" || entry == "ViewerPageViewEndUpdate" || entry == "KernelPushFrame" ||
           entry == "DocModelDestroyWordFinder";
}

// One session in a fresh viewer; every check that holds whatever fails.
SessionRun RunSession(const Injection& injection) {
    SessionRun run;
    orvhost::Host host;
    orvhost::SyntheticDocument description;
    for (int page = 0; page < 4; ++page) {
        description.pages.push_back(orvhost::NumberedWords(40, std::string("p") + std::to_string(page) + "w"));
    }
    const Document document = host.documents().open(description);
    host.clearLog();
    const std::uint64_t mark = host.log().callCount();
    if (injection.refuse != 0) host.allocator().failAt(injection.refuse, injection.refuseOnward);
    if (injection.raise != 0) host.log().raiseAtCall(mark + injection.raise, kInjected);

    orvhost::PluginSet plugins(host);
    const bool loaded = plugins.load(lumiver_test::ModulePath()) != nullptr;
    plugins.load(lumiver_test::SampleModulePath());
    EXPECT_TRUE(injection.refuse != 0 || injection.raise != 0 || loaded) << host.loadError();
    plugins.start();
    const orvhost::ParameterOpen file = orvhost::OpenWithParameter(host, document, "xml", kFile);
    const DocView view = file.view;
    host.pressButton("OrvaKIV:Next", 0);
    host.pressButton("OrvaKIV:Prev", 0);
    host.userGoToPage(view, 3);
    host.raiseEvent(8, view);
    const orvhost::ParameterOpen script = orvhost::OpenWithParameter(host, document, "sample", kClientScript);
    const DocView clientView = script.view;
    for (const orvhost::ParameterOpen* open : {&file, &script}) {
        if (open->handlerCalled && open->result == std::optional<Bool16>(1)) ++run.handled;
    }
    run.drawn = host.views().pageView(view).drawn().size() + host.views().pageView(clientView).drawn().size();
    host.allocator().stopFailing();
    host.log().stopRaising();

    for (const orvhost::CallRecord& call : host.log().calls()) run.calls.push_back(call.entry);
    run.allocations = host.allocator().requests().size();
    run.refused = host.allocator().refusals();
    run.raised = host.log().raises();
    const std::string raisedAt =
        injection.raise != 0 && run.calls.size() >= injection.raise ? run.calls[injection.raise - 1] : "";
    const unsigned mayLeave = LeavesToViewer(raisedAt) ? 1 : 0;
    EXPECT_EQ(host.kernel().frameDepth(), 0u) << "frames left pushed";
    EXPECT_TRUE(host.violations().lines().empty()) << (host.violations().lines().empty() ? "" : host.violations().lines()[0]);
    EXPECT_LE(host.documents().acquiredPages(), mayLeave) << "pages left acquired";
    EXPECT_LE(host.views().openBrackets(), static_cast<int>(mayLeave)) << "update brackets left open";
    for (ErrorCode code : host.kernel().escapedFailures()) {
        EXPECT_TRUE(code == kInjected || code == kNoMemory) << "a failure of code " << code << " escaped";
    }
    for (DocView each : {view, clientView}) host.raiseEvent(8, each);
    plugins.unload();
    EXPECT_EQ(host.allocator().liveBlocks(), 0u) << "blocks left after the unload";
    for (orvhost::PluginModule* module : plugins.modules()) host.closeModule(module);
    return run;
}

class SessionSweep : public ::testing::Test {
protected:
    void SetUp() override {
        baseline = RunSession({});
        ASSERT_EQ(baseline.handled, 2u) << "both documents' parameters were taken";
        ASSERT_GT(baseline.drawn, 1u) << "hits were drawn on both views";
    }
    SessionRun baseline;
};

// A run counts only if its refusal came: the n-th request was made and
// refused, and, onward, every request after it too.
TEST_F(SessionSweep, EveryAllocationRefusedOnceOrOnward) {
    ASSERT_GT(baseline.allocations, 0u);
    for (std::uint64_t n = 1; n <= baseline.allocations; ++n) {
        for (bool onward : {false, true}) {
            SCOPED_TRACE("allocation " + std::to_string(n) + (onward ? " and every one after it" : "") + " refused");
            const SessionRun run = RunSession({n, onward, 0});
            ASSERT_GE(run.allocations, n) << "the run never made the request to refuse";
            EXPECT_EQ(run.refused, onward ? run.allocations - n + 1 : 1u);
            if (HasFailure()) return;
        }
    }
}

TEST_F(SessionSweep, ARaiseAtEveryViewerCall) {
    unsigned runs = 0;
    for (std::uint64_t n = 1; n <= baseline.calls.size(); ++n) {
        const std::string& entry = baseline.calls[n - 1];
        if (!orvhost::EntryMayRaise(entry)) continue;
        SCOPED_TRACE("a raise at call " + std::to_string(n) + ", " + entry);
        const SessionRun run = RunSession({0, false, n});
        ++runs;
        ASSERT_GE(run.calls.size(), n);
        EXPECT_EQ(run.calls[n - 1], entry) << "the run took the baseline's way to the raise";
        EXPECT_EQ(run.raised, 1u) << "the call raised instead of running";
        if (HasFailure()) return;
    }
    EXPECT_GT(runs, 0u);
}

}  // namespace
