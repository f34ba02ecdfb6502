// The hooks as the viewer drives them: the page-view procedure called from
// the viewer's own event handling once a page view has come to show a page
// (the user went to another page, or the plug-in had it scroll or an area
// redrawn), and the document event that removes a view's highlighting.
#include <algorithm>

#include "service/state_access.h"
#include "toolbar_support.h"

namespace lumiver::test {
namespace {

class HookedViewer : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        ASSERT_EQ(orvhost::entries::ViewerRegisterPageViewProc(WrapProc(&PageShownHook), nullptr), 1);
        ASSERT_EQ(orvhost::entries::ViewerRegisterNotification(8, gState.extensionId, WrapProc(&DocViewEventHook),
                                                               nullptr),
                  1);
        ASSERT_EQ(Show(1), Bool16{1});
    }

    // Calls of the hook so far: each begins by asking for the page view's
    // document view.
    std::size_t HookCalls() const { return host.log().callsTo("ViewerPageViewGetDocView").size(); }
};

TEST_F(HookedViewer, TheUserGoingToAPageWithHitsMakesItCurrentAndDrawsIt) {
    Prepare(view, {{2, 0, 1}, {5, 0, 1}, {5, 4, 1}}, ModeByPage);
    host.userGoToPage(view, 5);
    EXPECT_EQ(HookCalls(), 1u);
    EXPECT_EQ(Position(view), (std::pair<long long, int>{1, 0}));
    ASSERT_EQ(pageView.drawn().size(), 1u);
    EXPECT_EQ(pageView.drawn()[0].page, 5);
    EXPECT_EQ(pageView.drawn()[0].color.values[0], kFixedOne) << "in the state's colour";

    host.userGoToPage(view, 7);
    EXPECT_EQ(HookCalls(), 2u);
    EXPECT_EQ(Position(view), (std::pair<long long, int>{1, 0})) << "a page without hits changes nothing";
    EXPECT_EQ(pageView.drawn().size(), 1u);
}

TEST_F(HookedViewer, AfterAPressTheHookRunsOnceFromTheViewersOwnHandling) {
    Prepare(view, {{2, 0, 1}, {5, 0, 1}, {9, 300, 1}}, ModeByPage);
    host.clearLog();
    ASSERT_TRUE(host.pressButton(kNextButtonName, 0));
    // The step went to page 5 and scrolled it into view inside the execute
    // procedure; the hook came after that procedure had returned, and its
    // own drawing did not call it again.
    EXPECT_EQ(HookCalls(), 1u);
    EXPECT_EQ(pageView.drawn().size(), 1u);
    const std::vector<std::string> order = EntriesSince(0);
    const auto hook = std::find(order.begin(), order.end(), "ViewerPageViewGetDocView");
    ASSERT_NE(hook, order.end());
    const std::vector<std::string> before(order.begin(), hook);
    EXPECT_TRUE(Contains(before, "ViewerGetModifierKeys"));
    EXPECT_TRUE(Contains(before, "ViewerPageViewScrollTo") || Contains(before, "ViewerPageViewGoToPage"));
    EXPECT_EQ(std::count(before.begin(), before.end(), "KernelPushFrame"),
              std::count(before.begin(), before.end(), "KernelPopFrame"))
        << "no frame of the plug-in open when the hook is called";
    EXPECT_EQ(host.kernel().frameDepth(), 0u);
}

// Stepping by hit through the buttons, with the viewer's own handling after
// every press: each step scrolls, the viewer redraws the page and reports
// it again, and the hook keeps the hit the step went to (drawing it)
// instead of going back to the page's first hit.
TEST_F(HookedViewer, SteppingByHitVisitsEveryHitOfAPageWhoseHitsNeedScrolling) {
    // At zoom 2 the page is 1584 device units high and its lines 24 apart:
    // words 0, 300 and 599 are more than an aperture (400) apart, so every
    // step between them scrolls.
    Prepare(view, {{2, 0, 1}, {2, 300, 1}, {2, 599, 1}, {5, 0, 1}}, ModeByHit, 0, 0, 2);
    pageView.setZoom(2 * kFixedOne);
    const struct {
        const char* button;
        std::pair<long long, int> position;
        std::int32_t page;
    } presses[] = {
        {kNextButtonName, {0, 1}, 2}, {kNextButtonName, {0, 2}, 2}, {kNextButtonName, {1, 0}, 5},
        {kPrevButtonName, {0, 2}, 2}, {kPrevButtonName, {0, 1}, 2}, {kPrevButtonName, {0, 0}, 2},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(std::string(p.button) + " to " + std::to_string(p.position.first) + ", " +
                     std::to_string(p.position.second));
        const std::size_t scrolls = pageView.scrolls().size();
        const std::int32_t page = pageView.page();
        const std::size_t hooks = HookCalls();
        const std::size_t drawn = pageView.drawn().size();
        ASSERT_TRUE(host.pressButton(p.button, 0));
        EXPECT_EQ(Position(view), p.position);
        EXPECT_EQ(pageView.page(), p.page);
        EXPECT_TRUE(pageView.scrolls().size() > scrolls || pageView.page() != page)
            << "the step scrolled or went to another page";
        EXPECT_GT(HookCalls(), hooks) << "the viewer reported the scrolled page";
        ASSERT_EQ(pageView.drawn().size(), drawn + 1) << "the hook drew the current hit once";
        const orvhost::Selection* hit = Made(pageView.drawn().back().selection);
        ASSERT_NE(hit, nullptr);
        const HighlightState* state = HighlightStateLookup(view);
        ASSERT_NE(state, nullptr);
        const PageHits& entry = state->hitList->pages[state->currentEntry];
        ASSERT_EQ(hit->ranges.size(), 1u) << "the current hit alone";
        EXPECT_EQ(hit->ranges[0].position, entry.hits[state->currentHit].position);
    }
    EXPECT_EQ(heard, (std::vector<Heard>{{StepNext, 0, 1}, {StepNext, 0, 2}, {StepNext, 1, 0},
                                         {StepPrevious, 0, 2}, {StepPrevious, 0, 1}, {StepPrevious, 0, 0}}));

    // A page the user goes to is still made current at its first hit, and
    // coming back to the current entry's page keeps its hit.
    ASSERT_TRUE(host.pressButton(kNextButtonName, 0));
    ASSERT_EQ(Position(view), (std::pair<long long, int>{0, 1}));
    host.userGoToPage(view, 5);
    EXPECT_EQ(Position(view), (std::pair<long long, int>{1, 0}));
    host.userGoToPage(view, 2);
    EXPECT_EQ(Position(view), (std::pair<long long, int>{0, 0}));
}

// Prev from page 5 to page 2 goes to page 2's last hit, which the client is
// told of; the viewer then reports page 2, the current entry's page. Stepping
// by hit the position stays on that hit; by page and page only it goes back
// to the page's first hit, which is what a client reads afterwards.
TEST_F(HookedViewer, AfterPrevTheReportedPageKeepsItsLastHitOnlyWhenSteppingByHit) {
    const struct {
        const char* name;
        std::uint32_t mode;
        std::uint16_t hit;  // the hit current once the viewer has reported the page
    } cases[] = {
        {"by page", ModeByPage, 0},
        {"page only", ModePageOnly, 0},
        {"by hit", ModeByHit, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(view, {{2, 0, 1}, {2, 4, 1}, {2, 8, 1}, {5, 0, 1}}, c.mode, 1, 0, 5);
        const std::size_t hooks = HookCalls();
        ASSERT_TRUE(host.pressButton(kPrevButtonName, 0));
        EXPECT_EQ(heard, (std::vector<Heard>{{StepPrevious, 0, 2}})) << "the step went to the last hit";
        EXPECT_EQ(pageView.page(), 2);
        EXPECT_GT(HookCalls(), hooks) << "the viewer reported the page";
        std::uint32_t entry = 99;
        std::uint16_t hit = 99;
        ASSERT_TRUE(orvhost::CallPlugin(host.kernel(), &HighlightStateGetPosition, view, &entry, &hit) == std::optional<Bool16>(1));
        EXPECT_EQ(entry, 0u);
        EXPECT_EQ(hit, c.hit);
        DropStates();
    }
}

TEST_F(HookedViewer, SettingHighlightsHasTheNewHitsDrawnByTheHookAfterwards) {
    // Setting highlights only has the area redrawn; the viewer then reports
    // the page view, and the hook draws the hits in colour.
    ASSERT_EQ(ShowWords(view, List({{3, 0, 2}})), 1);
    EXPECT_EQ(HookCalls(), 0u) << "not from inside the plug-in's call";
    host.handleEvents();
    EXPECT_EQ(HookCalls(), 1u);
    ASSERT_EQ(pageView.drawn().size(), 1u);
    EXPECT_EQ(pageView.drawn()[0].page, 3);
    host.handleEvents();
    EXPECT_EQ(HookCalls(), 1u) << "drawing alone reports nothing";
}

// A view just opened draws its first page once the viewer handles its
// events, after the call that set the highlights has returned. With a first
// entry on a page the document lacks, that is what has page 0's hits drawn.
TEST_F(HookedViewer, ANewViewHasTheHitsOfItsFirstPageDrawnOnceTheViewerHandlesItsEvents) {
    host.handleEvents();  // the fixture's own view drawn
    const std::size_t hooks = HookCalls();
    DocView opened = host.views().open(document);
    orvhost::PageViewRecord& shown = host.views().pageView(opened);
    ASSERT_EQ(ShowWords(opened, List({{99, 0, 1}, {0, 4, 2}})), 1);
    EXPECT_TRUE(shown.drawn().empty()) << "the first entry's page cannot be shown";
    EXPECT_EQ(HookCalls(), hooks) << "not from inside the plug-in's call";
    const orvhost::OpenDocument& model = host.documents().get(document);
    const std::size_t built = model.selectionsBuilt().size();

    host.handleEvents();
    EXPECT_EQ(HookCalls(), hooks + 1);
    EXPECT_EQ(Position(opened), (std::pair<long long, int>{1, 0}));
    ASSERT_EQ(shown.drawn().size(), 1u);
    EXPECT_EQ(shown.drawn()[0].page, 0);
    EXPECT_EQ(TextOf(shown.drawn()[0].selection), "p0w5 p0w6");
    EXPECT_EQ(shown.apertureReads(), 0u) << "drawn, not scrolled";
    // The document model recorded the one selection, in the unit and
    // version the plug-in asked for.
    ASSERT_EQ(model.selectionsBuilt().size(), built + 1);
    const orvhost::SelectionBuilt& made = model.selectionsBuilt().back();
    EXPECT_EQ(made.page, 0);
    EXPECT_EQ(made.unit, orvhost::Selection::Unit::kWords);
    EXPECT_EQ(made.wordFinderVersion, 2);
    EXPECT_EQ(made.selection, Made(shown.drawn()[0].selection));
}

TEST_F(HookedViewer, TheDocumentEventRemovesTheViewsHighlighting) {
    Prepare(view, {{2, 0, 1}}, ModeByPage);
    host.raiseEvent(4, view);
    EXPECT_EQ(StatesOf(view), 1u) << "only event 8 was registered for";
    host.raiseEvent(8, view);
    EXPECT_EQ(StatesOf(view), 0u);
    EXPECT_EQ(released.size(), 1u);
    EXPECT_FALSE(Enabled(kNextButtonName));
}

}  // namespace
}  // namespace lumiver::test
