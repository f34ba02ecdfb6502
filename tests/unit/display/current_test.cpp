// Building the selection of a state's current hits and showing them: by
// mode, for a list without hits, for a null state, for a view without a page
// view, and when the viewer fails on the way.
#include <cstring>

#include "display_support.h"

namespace lumiver::test {
namespace {

// Supplies a state whose mode, entry and hit the tests then overwrite directly, to reach
// combinations that showing a list would not set up by itself.
class Current : public DisplayTest {
protected:
    // Page 3 with hits on words 1, 11, 21, 31 and 41, then page 8 with one.
    HighlightState* StateOf(DocView on) {
        // Positions count from 0 and the words' names from 1, so position 10 is "p3w11". The hits
        // form two entries: entry 0 is page 3 with hits 0 to 4, entry 1 is page 8, whose single
        // hit of length 2 covers "p8w6" and "p8w7".
        HighlightList* list = List({{3, 0, 1}, {3, 10, 1}, {3, 20, 1}, {3, 30, 1}, {3, 40, 1}, {8, 5, 2}});
        EXPECT_EQ(ShowWords(on, list), 1);
        HighlightState* state = HighlightStateLookup(on);
        // Clears the record of the fixture's own view, whichever view `on` is; a test that shows
        // on another view clears that record itself.
        pageView.clearRecord();
        return state;
    }
};

// The last two cases sit just past the bounds: hit 5 of an entry with hits 0 to 4, and entry 2 of
// a list with entries 0 and 1. By page the current hit doesn't matter, so hit 2 still selects all
// five.
TEST_F(Current, TheSelectionFollowsTheModeAndNeverReadsOutsideTheList) {
    const struct {
        const char* what;
        std::uint32_t mode;
        std::uint32_t entry;
        std::uint16_t hit;
        bool asksViewer;
        const char* text;  // null: no selection
        std::vector<std::uint16_t> positions;  // of the ranges handed to the model
    } cases[] = {
        {"by page: every hit of the entry", ModeByPage, 0, 2, true, "p3w1 p3w11 p3w21 p3w31 p3w41",
         {0, 10, 20, 30, 40}},
        {"by hit: the fourth hit alone", ModeByHit, 0, 3, true, "p3w31", {30}},
        {"by hit on the second entry", ModeByHit, 1, 0, true, "p8w6 p8w7", {5}},
        {"page only: no ranges", ModePageOnly, 0, 0, true, nullptr, {}},
        {"a mode of no meaning", 3, 0, 0, false, nullptr, {}},
        {"a hit beyond the entry's", ModeByHit, 0, 5, false, nullptr, {}},
        {"an entry beyond the list's", ModeByPage, 2, 0, false, nullptr, {}},
    };
    HighlightState* state = StateOf(view);
    for (const auto& c : cases) {
        state->stepMode = c.mode;
        state->currentEntry = c.entry;
        state->currentHit = c.hit;
        pageView.clearRecord();
        // EntriesSince returns the calls numbered above this mark, which leaves out what earlier
        // cases logged.
        std::uint64_t mark = host.log().callCount();
        std::optional<TextSelection> built = Build(view, state);
        ASSERT_TRUE(built.has_value()) << c.what;
        std::vector<std::string> entries = EntriesSince(mark);
        // An unknown mode or an index out of range must be turned down before the first viewer
        // call, so the log stays empty for it.
        EXPECT_EQ(!entries.empty(), c.asksViewer) << c.what;
        if (c.asksViewer) {
            EXPECT_EQ(pageView.pagesShown(), std::vector<std::int32_t>{c.entry == 0 ? 3 : 8}) << c.what;
            // Page only gets this far too: the page is shown and the model is asked for a
            // selection, but with no ranges the result is null.
            EXPECT_TRUE(Contains(entries, "DocModelCreateWordSelection")) << c.what;
        }
        if (c.text == nullptr) {
            EXPECT_EQ(*built, nullptr) << c.what;
            continue;
        }
        const orvhost::Selection* made = Made(*built);
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(made->text(), c.text) << c.what;
        // Ranges are compared as well as text, because one range can cover several words: "p8w6
        // p8w7" comes from the single position 5.
        std::vector<std::uint16_t> positions;
        for (const HitRange& range : made->ranges) positions.push_back(range.position);
        EXPECT_EQ(positions, c.positions) << c.what;
    }
}

TEST_F(Current, ShowingDrawsInTheStatesColourOrShowsAPageOrRedrawsEverything) {
    // Green alone is set, at values[1], so the later check that this value is 0 again shows
    // whether the page view got its own colour back.
    const ViewerColor green{1, 0, {0, kFixedOne, 0, 0}};
    const struct {
        const char* what;
        int state;  // 0 none, 1 the six hits, 2 a list without hits
        std::uint32_t mode;
        std::uint32_t entry;
        std::uint16_t hit;
        std::int32_t pageShown;  // -1: no page change
        const char* drawn;       // null: nothing drawn
        bool wholeViewRedrawn;
    } cases[] = {
        {"no state", 0, 0, 0, 0, -1, nullptr, true},
        {"a list without hits", 2, ModeByPage, 0, 0, 0, nullptr, false},
        {"page only", 1, ModePageOnly, 1, 0, 8, nullptr, false},
        {"by hit", 1, ModeByHit, 0, 3, 3, "p3w31", false},
        {"by page", 1, ModeByPage, 1, 0, 8, "p8w6 p8w7", false},
    };
    for (const auto& c : cases) {
        // A new view for each case keeps states and records apart; the fixture's end frees the
        // states of them all.
        DocView on = host.views().open(document);
        orvhost::PageViewRecord& record = host.views().pageView(on);
        HighlightState* state = nullptr;
        if (c.state == 1) state = StateOf(on);
        if (c.state == 2) {
            ASSERT_EQ(ShowWords(on, List({})), 1);
            state = HighlightStateLookup(on);
        }
        if (state != nullptr) {
            state->stepMode = c.mode;
            state->currentEntry = c.entry;
            state->currentHit = c.hit;
            state->color = green;
        }
        // Showing the list above already changed pages and opened brackets, so the record is
        // cleared here to count just what ShowCurrent does.
        record.clearRecord();
        std::uint64_t mark = host.log().callCount();
        ASSERT_TRUE(ShowCurrent(on, state, 0)) << c.what;

        EXPECT_EQ(record.bracketsOpened(), 1u) << c.what;
        EXPECT_EQ(record.pagesShown(), c.pageShown < 0 ? std::vector<std::int32_t>{}
                                                       : std::vector<std::int32_t>{c.pageShown})
            << c.what;
        // A page is acquired just where something is drawn. Page only and the list without hits
        // change the page without acquiring it.
        EXPECT_EQ(Contains(EntriesSince(mark), "DocModelAcquirePage"), c.drawn != nullptr) << c.what;
        if (c.drawn == nullptr) {
            EXPECT_TRUE(record.drawn().empty()) << c.what;
        } else {
            ASSERT_EQ(record.drawn().size(), 1u) << c.what;
            EXPECT_EQ(TextOf(record.drawn()[0].selection), c.drawn) << c.what;
            EXPECT_EQ(std::memcmp(&record.drawn()[0].color, &green, sizeof green), 0) << c.what;
            EXPECT_EQ(record.color().values[1], 0) << c.what << ": the page view's colour is given back";
        }
        // Only the null state invalidates the view; the hits are drawn directly, with no redraw
        // asked for.
        EXPECT_EQ(record.invalidated().size(), c.wholeViewRedrawn ? 1u : 0u) << c.what;
        if (c.wholeViewRedrawn) {
            EXPECT_TRUE(record.invalidated()[0].wholeView) << c.what;
        }
        EXPECT_TRUE(record.scrolls().empty()) << c.what;
    }
}

TEST_F(Current, ShowingWithScrollScrollsInsideItsOwnBracketAndDrawsNothing) {
    // Word 501 lies well below the first 27 lines, which end near word 310, so the hit is outside
    // the aperture and needs a scroll.
    HighlightList* list = List({{1, 500, 1}});
    ASSERT_EQ(ShowWords(view, list), 1);
    pageView.clearRecord();
    ASSERT_TRUE(ShowCurrent(view, HighlightStateLookup(view), 1));
    EXPECT_EQ(pageView.scrolls().size(), 1u);
    EXPECT_TRUE(pageView.drawn().empty());
    EXPECT_EQ(pageView.bracketsOpened(), 2u) << "the scroll's bracket nests in the show's";
}

TEST_F(Current, AViewWithoutAPageViewShowsNothingButStillGetsItsSelection) {
    // The false opens the view without a page view.
    DocView bare = host.views().open(document, false);
    HighlightState* state = StateOf(bare);
    std::uint64_t mark = host.log().callCount();
    ASSERT_TRUE(ShowCurrent(bare, state, 0));
    // The exact sequence matters: the update bracket is opened and closed even without a page
    // view, and no page is acquired between the two.
    EXPECT_EQ(EntriesSince(mark),
              (std::vector<std::string>{"KernelPushFrame", "ViewerGetPageView",
                                        "ViewerPageViewBeginUpdate", "ViewerPageViewEndUpdate",
                                        "KernelPopFrame"}));

    mark = host.log().callCount();
    std::optional<TextSelection> built = Build(bare, state);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(TextOf(*built), "p3w1 p3w11 p3w21 p3w31 p3w41");
    // The selection comes from the document model, so building it works without a page view; just
    // the page change is left out.
    EXPECT_FALSE(Contains(EntriesSince(mark), "ViewerPageViewGoToPage"));
}

// The document has pages 0 to 9, so page 40 fails before there is a page to release. Page 3
// exists, but version 5 is not among its word finder versions 1, 2, 3 and 7, so that failure comes
// with the page held and must release it.
TEST_F(Current, AViewerFailureWhileBuildingGivesNoSelectionAndReleasesThePage) {
    const struct {
        const char* what;
        std::int32_t page;
        std::uint16_t version;
        bool acquired;  // the failure came after the page was acquired
    } cases[] = {
        {"a page the document does not have", 40, 2, false},
        {"a word finder the document cannot make", 3, 5, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ShowWords(view, List({{c.page, 0, 1}}), 0, nullptr, c.version), 1) << c.what;
        std::uint64_t mark = host.log().callCount();
        std::optional<TextSelection> built = Build(view, HighlightStateLookup(view));
        // A value holding null means the failure was handled inside the call; an empty optional
        // would mean it had escaped to the host.
        ASSERT_TRUE(built.has_value()) << c.what << ": the failure went no further";
        EXPECT_EQ(*built, nullptr) << c.what;
        std::vector<std::string> entries = EntriesSince(mark);
        EXPECT_TRUE(Contains(entries, "KernelGetErrorCode")) << c.what;
        EXPECT_EQ(Contains(entries, "DocModelReleasePage"), c.acquired) << c.what;
        EXPECT_EQ(host.documents().acquiredPages(), 0u) << c.what;
    }
    // Covers the ShowWords calls as well, which must return 1 although the page or version they
    // name can't be served.
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
}

}  // namespace
}  // namespace lumiver::test
