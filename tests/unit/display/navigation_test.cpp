// Hit navigation: steps in each mode with what the client hears and what the
// page view shows, jumping to a hit, removing the highlighting, and the two
// procedures the viewer calls.
#include "host/entries/entries.h"
#include "navigation_support.h"

namespace lumiver::test {
namespace {

using Navigation = NavigationTest;

// Entries for pages 2, 5 and 9 with 3, 2 and 2 hits; words well inside the
// aperture, so a step that shows scrolls only when it changes the page.
const std::vector<Hit> kThreePages = {{2, 0, 1}, {2, 4, 1}, {2, 8, 1}, {5, 0, 1},
                                      {5, 4, 1}, {9, 0, 1}, {9, 4, 1}};
constexpr std::int32_t kNothingShown = -1;

struct StepCase {
    const char* name;
    std::uint32_t mode;
    std::uint32_t entry;
    std::uint16_t hit;
    std::int32_t viewed;
    std::uint32_t step;
    std::uint32_t wantEntry;
    std::uint16_t wantHit;
    std::vector<Heard> wantHeard;
    std::int32_t wantPage;  // the page shown, or kNothingShown
};

TEST_F(Navigation, EachStepMovesTellsTheClientAndShows) {
    const StepCase cases[] = {
        // ModeByPage: from entry to entry; at the ends, scans against the
        // viewed page that do not stop at a match.
        {"by page, next", ModeByPage, 0, 0, 2, StepNext, 1, 0, {{0, 1, 0}}, 5},
        {"by page, next again", ModeByPage, 1, 0, 5, StepNext, 2, 0, {{0, 2, 0}}, 9},
        {"by page, next at the end, page 9 after the viewed page 3", ModeByPage, 2, 0, 3, StepNext, 2, 0,
         {{0, 2, 0}}, 9},
        {"by page, next at the end, viewing page 9", ModeByPage, 2, 1, 9, StepNext, 2, 1, {}, 9},
        {"by page, previous at the start, pages 2 and 5 before the viewed 7", ModeByPage, 0, 0, 7,
         StepPrevious, 1, 0, {{0, 0, 0}, {0, 1, 0}}, 5},
        {"by page, previous at the start, nothing before the viewed page 2", ModeByPage, 0, 0, 2,
         StepPrevious, 0, 0, {}, 2},
        {"by page, previous goes to the last hit of the entry before", ModeByPage, 1, 0, 5, StepPrevious, 0,
         2, {{2, 0, 2}}, 2},
        // ModeByHit: from hit to hit, across entries both ways.
        {"by hit, next hit", ModeByHit, 0, 1, 2, StepNext, 0, 2, {{0, 0, 2}}, 2},
        {"by hit, next entry", ModeByHit, 0, 2, 2, StepNext, 1, 0, {{0, 1, 0}}, 5},
        {"by hit, previous entry's last hit", ModeByHit, 1, 0, 5, StepPrevious, 0, 2, {{2, 0, 2}}, 2},
        {"by hit, previous hit", ModeByHit, 1, 1, 5, StepPrevious, 1, 0, {{2, 1, 0}}, 5},
        // The ends of ModeByHit and ModePageOnly only tell the client.
        {"by hit, next at the last hit", ModeByHit, 2, 1, 0, StepNext, 2, 1, {{1, 2, 1}}, kNothingShown},
        {"by hit, previous at the first hit", ModeByHit, 0, 0, 9, StepPrevious, 0, 0, {{3, 0, 0}},
         kNothingShown},
        {"page only, next at the last entry", ModePageOnly, 2, 0, 0, StepNext, 2, 0, {{1, 2, 0}},
         kNothingShown},
        {"page only, previous at the first entry", ModePageOnly, 0, 0, 9, StepPrevious, 0, 0, {{3, 0, 0}},
         kNothingShown},
        {"page only, next entry", ModePageOnly, 0, 0, 2, StepNext, 1, 0, {{0, 1, 0}}, 5},
        {"page only, previous entry's last hit", ModePageOnly, 1, 0, 5, StepPrevious, 0, 2, {{2, 0, 2}}, 2},
        // First and last.
        {"first", ModeByHit, 2, 1, 9, StepFirst, 0, 0, {{4, 0, 0}}, 2},
        {"last by page", ModeByPage, 0, 0, 2, StepLast, 2, 0, {{5, 2, 0}}, 9},
        {"last by hit", ModeByHit, 0, 0, 2, StepLast, 2, 1, {{5, 2, 1}}, 9},
        {"last page only", ModePageOnly, 0, 0, 2, StepLast, 2, 0, {{5, 2, 0}}, 9},
        // Codes that only tell, also in ModeByPage, and an unknown code.
        {"beyond the end", ModeByPage, 1, 1, 5, StepBeyondEnd, 1, 1, {{1, 1, 1}}, kNothingShown},
        {"before the start", ModeByPage, 1, 1, 5, StepBeforeStart, 1, 1, {{3, 1, 1}}, kNothingShown},
        {"code 9 shows again", ModeByPage, 1, 1, 2, 9, 1, 1, {}, 5},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(view, kThreePages, c.mode, c.entry, c.hit, c.viewed);
        ASSERT_TRUE(Step(view, c.step));
        EXPECT_EQ(Position(view), (std::pair<long long, int>{c.wantEntry, c.wantHit}));
        EXPECT_EQ(heard, c.wantHeard);
        if (c.wantPage == kNothingShown) {
            EXPECT_FALSE(ShowedAnything(pageView));
        } else {
            EXPECT_EQ(pageView.page(), c.wantPage);
            EXPECT_GE(pageView.bracketsOpened(), 1u) << "shown inside an update bracket";
            EXPECT_TRUE(pageView.drawn().empty()) << "a step scrolls; it does not draw";
        }
        EXPECT_EQ(StatesOf(view), 1u);
        DropStates();
    }
}

TEST_F(Navigation, TwoStepsForwardByPageReachTheLastEntry) {
    Prepare(view, kThreePages, ModeByPage);
    ASSERT_TRUE(Step(view, StepNext));
    ASSERT_TRUE(Step(view, StepNext));
    EXPECT_EQ(Position(view), (std::pair<long long, int>{2, 0}));
    EXPECT_EQ(heard, (std::vector<Heard>{{0, 1, 0}, {0, 2, 0}}));
    EXPECT_EQ(pageView.page(), 9);
}

TEST_F(Navigation, AStateWithoutNotifyProcedureStepsAndShowsTheSame) {
    const std::uint32_t steps[] = {StepNext, StepNext, StepNext, StepPrevious, StepLast, StepFirst, 9};
    struct Outcome {
        std::vector<std::pair<long long, int>> positions;
        std::vector<std::int32_t> pages;
        std::vector<std::pair<std::int16_t, std::int16_t>> scrolls;
    } outcomes[2];
    for (int withNotify = 0; withNotify < 2; ++withNotify) {
        Prepare(view, kThreePages, ModeByHit, 0, 0, 0, withNotify == 1);
        for (std::uint32_t step : steps) {
            ASSERT_TRUE(Step(view, step));
            outcomes[withNotify].positions.push_back(Position(view));
        }
        outcomes[withNotify].pages = pageView.pagesShown();
        outcomes[withNotify].scrolls = pageView.scrolls();
        EXPECT_EQ(heard.size(), withNotify == 1 ? std::size(steps) - 1 : 0u);
        DropStates();
    }
    EXPECT_EQ(outcomes[0].positions, outcomes[1].positions);
    EXPECT_EQ(outcomes[0].pages, outcomes[1].pages);
    EXPECT_EQ(outcomes[0].scrolls, outcomes[1].scrolls);
}

TEST_F(Navigation, ListsWithoutPagesOrEntriesWithoutHitsAreNeverReadOutside) {
    // A list without pages reaches a state through the exported show entries.
    Prepare(view, {}, ModeByHit, 0, 0, 4);
    for (std::uint32_t step : {StepLast, StepPrevious, StepNext}) {
        ASSERT_TRUE(Step(view, step));
        EXPECT_EQ(Position(view), (std::pair<long long, int>{0, 0})) << "step " << step;
    }
    EXPECT_EQ(heard, (std::vector<Heard>{{5, 0, 0}, {3, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(pageView.page(), 0) << "a list without hits shows the first page";
    DropStates();

    // An entry without hits, which a copy whose allocation failed could
    // hold: last and previous onto it give hit 0, not 0xFFFF.
    HighlightState* state = Prepare(view, kThreePages, ModeByHit, 0, 0, 0);
    ASSERT_NE(HighlightListAppendPage(state->hitList, 7), nullptr);
    ASSERT_TRUE(Step(view, StepLast));
    EXPECT_EQ(Position(view), (std::pair<long long, int>{3, 0}));
    state->stepMode = ModeByPage;
    state->currentEntry = 4;  // past the empty entry, as a foreign setter might leave it
    ASSERT_TRUE(Step(view, StepPrevious));
    EXPECT_EQ(Position(view), (std::pair<long long, int>{3, 0}));
}

TEST_F(Navigation, GoingToAHitAcceptsOnlyPositionsInsideTheList) {
    const struct {
        std::uint32_t entry;
        std::uint16_t hit;
        Bool16 result;
    } cases[] = {
        {1, 1, 1}, {2, 1, 1}, {0, 2, 1}, {3, 0, 0}, {1, 2, 0}, {0xFFFFFFFFu, 0, 0}, {0, 0xFFFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << ", hit " << c.hit);
        Prepare(view, kThreePages, ModeByHit, 0, 1, 2);
        std::optional<Bool16> result = orvhost::CallPlugin(host.kernel(), &HighlightsGoToHit, view, c.entry, c.hit, Bool16{0});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.result);
        if (c.result != 0) {
            EXPECT_EQ(Position(view), (std::pair<long long, int>{c.entry, c.hit}));
            ASSERT_EQ(pageView.drawn().size(), 1u) << "drawn, not scrolled";
            EXPECT_EQ(pageView.drawn()[0].color.values[0], kFixedOne) << "in the state's colour";
            EXPECT_TRUE(pageView.scrolls().empty());
        } else {
            EXPECT_EQ(Position(view), (std::pair<long long, int>{0, 1}));
            EXPECT_FALSE(ShowedAnything(pageView));
        }
        EXPECT_TRUE(heard.empty()) << "going to a hit tells nobody";
        DropStates();
    }
    DocView bare = host.views().open(document);
    std::optional<Bool16> none = orvhost::CallPlugin(host.kernel(), &HighlightsGoToHit, bare, 0u, std::uint16_t{0}, Bool16{1});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, 0);
}

TEST_F(Navigation, RemovingTakesOnlyTheStatesOwnList) {
    HighlightState* state = Prepare(view, kThreePages, ModeByPage, 1, 0, 5, true, 0x77);
    HighlightList* own = state->hitList;
    HighlightList* given = List(kThreePages, 0x77);

    const std::uint64_t mark = host.log().callCount();
    ASSERT_TRUE(Remove(view, nullptr));
    EXPECT_EQ(host.log().callCount(), mark) << "a null list asks the viewer nothing";
    ASSERT_TRUE(Remove(view, given));
    EXPECT_EQ(StatesOf(view), 1u);
    EXPECT_TRUE(released.empty());
    EXPECT_FALSE(ShowedAnything(pageView));
    EXPECT_TRUE(pageView.invalidated().empty());

    ASSERT_TRUE(Remove(view, own));
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].view, view);
    EXPECT_EQ(released[0].list, own);
    EXPECT_EQ(released[0].clientData, 0x77u);
    EXPECT_FALSE(host.allocator().isLive(own)) << "the state's list is freed";
    EXPECT_EQ(StatesOf(view), 0u);
    ASSERT_EQ(pageView.invalidated().size(), 1u);
    EXPECT_TRUE(pageView.invalidated()[0].wholeView) << "redrawn without highlights";
}

TEST_F(Navigation, ARaiseDuringARemovalLeavesTheStateWholeOrGone) {
    HighlightState* first = Prepare(view, kThreePages, ModeByPage, 1, 0, 5, true, 0x77);
    const std::uint64_t mark = host.log().callCount();
    ASSERT_TRUE(Remove(view, first->hitList));
    const std::vector<std::string> entries = EntriesSince(mark);
    ASSERT_FALSE(entries.empty());

    constexpr ErrorCode kInjected = 0x0BAD;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!orvhost::EntryMayRaise(entries[k])) continue;
        SCOPED_TRACE("a raise at " + entries[k] + ", call " + std::to_string(k + 1));
        HighlightState* state = Prepare(view, kThreePages, ModeByPage, 1, 0, 5, true, 0x77);
        HighlightList* own = state->hitList;
        host.log().raiseAtCall(host.log().callCount() + k + 1, kInjected);
        Remove(view, own);
        host.log().stopRaising();
        // Either the highlighting is gone with its list, or it stays with a
        // list still whole: never a state whose list was freed under it.
        if (StatesOf(view) == 1) {
            EXPECT_EQ(HighlightStateLookup(view)->hitList, own);
            EXPECT_TRUE(host.allocator().isLive(own)) << "a state that stays keeps its list";
        } else {
            EXPECT_FALSE(host.allocator().isLive(own));
        }
        orvhost::PageViewRecord& record = host.views().pageView(view);
        while (record.updateDepth() > 0) orvhost::entries::ViewerPageViewEndUpdate(record.handle());
        DropStates();
        if (HasFailure()) return;
    }
}

TEST_F(Navigation, ThePageViewHookMakesTheShownPagesHitsCurrentAndDrawsThem) {
    const struct {
        const char* name;
        std::uint32_t mode;
        std::int32_t page;
        std::pair<long long, int> want;
        bool drawn;
    } cases[] = {
        {"a page without hits", ModeByHit, 4, {0, 2}, false},
        {"a page with hits", ModeByHit, 5, {1, 0}, true},
        {"a page with hits, by page", ModeByPage, 5, {1, 0}, true},
        // The viewer reports the page it shows after every redraw: stepping
        // by hit, the current entry's page keeps its hit; in the other modes
        // it goes back to its first hit, as any page does (page only shows a
        // page by going to it, drawing nothing).
        {"the current entry's page, its hit 2 current", ModeByHit, 2, {0, 2}, true},
        {"the current entry's page by page, its hit 2 current", ModeByPage, 2, {0, 0}, true},
        {"the current entry's page, page only, its hit 2 current", ModePageOnly, 2, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(view, kThreePages, c.mode, 0, 2, c.page);
        ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &PageShownHook, pageView.handle(), static_cast<void*>(nullptr)));
        EXPECT_EQ(Position(view), c.want);
        EXPECT_EQ(pageView.drawn().size(), c.drawn ? 1u : 0u);
        EXPECT_TRUE(pageView.scrolls().empty());
        EXPECT_TRUE(heard.empty());
        DropStates();
    }
    // A page view whose document view has no highlighting: the hook only
    // looks (the state's atom is known from the shows above).
    const std::uint64_t mark = host.log().callCount();
    ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &PageShownHook, pageView.handle(), static_cast<void*>(nullptr)));
    EXPECT_EQ(EntriesSince(mark), (std::vector<std::string>{"ViewerPageViewGetDocView"}));
}

TEST_F(Navigation, TheDocumentEventRemovesTheViewsHighlighting) {
    Prepare(view, kThreePages, ModeByPage);
    DocView other = host.views().open(document);
    Prepare(other, kThreePages, ModeByPage);
    ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &DocViewEventHook, view, static_cast<void*>(nullptr)));
    EXPECT_EQ(StatesOf(view), 0u);
    EXPECT_EQ(StatesOf(other), 1u);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].view, view);
    // Again, now without highlighting: nothing.
    ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &DocViewEventHook, view, static_cast<void*>(nullptr)));
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(Navigation, WithoutAStateNothingHappens) {
    for (std::uint32_t step : std::initializer_list<std::uint32_t>{StepNext, StepBeyondEnd, StepPrevious,
                                                                    StepBeforeStart, StepFirst, StepLast, 9}) {
        ASSERT_TRUE(Step(view, step));
    }
    EXPECT_FALSE(ShowedAnything(pageView));
    EXPECT_TRUE(pageView.invalidated().empty());
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace lumiver::test
