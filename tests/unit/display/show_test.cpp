// Putting a hit list on a document view: the state it stores, the old state
// it discards, colours, units and word-finder versions reaching the document
// model, scrolling on and off, and what it does when it cannot keep a state.
#include <cstdio>
#include <cstring>

#include "display_support.h"

namespace lumiver::test {
namespace {

// What the release procedure sees is copied out while its call runs, since the list it points to
// may be freed as soon as it returns. Tests read these values afterwards and use `list` only as an
// address to compare.
struct ReleaseCall {
    DocView view;
    HighlightList* list;
    std::uintptr_t clientData;
    bool listLive;                 // the list's block still allocated during the call
    std::uint32_t totalHits;       // read from the list during the call
    std::int32_t firstPage;
    std::uint64_t atCall;          // the viewer calls made before it
};
// The release procedure is a plain function that can't capture a test's locals, so its records go
// here. SetUp empties it, which lets a test take the first record as its own.
std::vector<ReleaseCall> gReleases;

// Reads through `list` on purpose: the hits and pages have to be readable while the client is
// told. A list without pages gives -1 as its first page. The call count is taken here so that a
// free made afterwards carries a higher number than `atCall`.
void ORVANNE_CALL RecordRelease(DocView view, HighlightList* list, std::uintptr_t clientData) {
    orvhost::Host& host = orvhost::Host::current();
    gReleases.push_back({view, list, clientData, host.allocator().isLive(list), list->totalHits,
                         list->pageCount > 0 ? list->pages[0].page : -1, host.log().callCount()});
}
// Does nothing when called; the tests use its address, to see that the notify procedure given is
// the one stored.
void ORVANNE_CALL Notify(DocView, HighlightList*, std::uint32_t, std::uintptr_t) {}

// Erases the type of a procedure's pointer so that it can be passed to a show and compared with
// what the state holds. The cast checks no signature, so a procedure has to match what the display
// calls it with.
HostCallback Callback(auto* proc) { return reinterpret_cast<HostCallback>(proc); }

class Show : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        gReleases.clear();
    }

    // The number of the call that freed `block` after call `from`, or 0. (A
    // freed address may be handed out again at once, so whether it is live
    // says nothing.)
    std::uint64_t FreedAt(const void* block, std::uint64_t from) const {
        // The log keeps arguments as text, so the address is printed with %p to match it. An
        // address such as 0x followed by 16 digits takes 19 characters with its terminator, which
        // fits in 24.
        char text[24];
        std::snprintf(text, sizeof text, "%p", block);
        for (const orvhost::CallRecord& call : host.log().calls()) {
            // The comparison is strict, so a free of the same address numbered at or below `from`
            // doesn't count. The whole argument text must match, which keeps one address from
            // matching as the beginning of another.
            if (call.number > from && call.entry == "UtilityFree" && call.arguments == text) return call.number;
        }
        // A matching call has a number above `from`, hence at least 1, so 0 can't be mistaken for
        // a call.
        return 0;
    }
};

// Three of the four ranges are on page 4, with page 6 between them, so the copy must gather them
// in one entry. A hit is a range and not a word: {4, 10, 2} covers two words but adds one to the
// total of 4.
TEST_F(Show, AFirstShowStoresAStateAtTheStartAndSelectsTheFirstEntry) {
    // Entries in the order of first appearance: page 4 first.
    HighlightList* list = List({{4, 10, 2}, {4, 30, 1}, {6, 0, 1}, {4, 20, 1}}, 0x51);
    // The optional is empty when a failure escaped the show, so comparing it with 1 rejects both a
    // raise and a result of 0.
    std::optional<Bool16> shown =
        ShowWords(view, list, 0, nullptr, 2, Callback(&Notify), Callback(&RecordRelease));
    ASSERT_EQ(shown, 1);

    HighlightState* state = HighlightStateLookup(view);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(StatesOf(view), 1u);
    EXPECT_NE(state->hitList, list) << "the state holds its own copy";
    EXPECT_EQ(state->hitList->totalHits, 4u);
    EXPECT_EQ(state->hitList->clientData, 0x51u);
    EXPECT_EQ(state->currentEntry, 0u);
    EXPECT_EQ(state->currentHit, 0);
    EXPECT_EQ(state->stepMode, std::uint32_t{ModeByPage});
    EXPECT_EQ(state->units, std::uint32_t{UnitsWords});
    EXPECT_EQ(state->wordFinderVersion, 2);
    EXPECT_EQ(state->notifyProc, Callback(&Notify));
    EXPECT_EQ(state->releaseProc, Callback(&RecordRelease));

    EXPECT_EQ(pageView.page(), 4);
    // One invalidation, since there was no earlier highlight to take off.
    ASSERT_EQ(pageView.invalidated().size(), 1u);
    TextSelection selection = pageView.invalidated()[0].selection;
    // Words are numbered from 0 but their text from 1, so word 10 reads w11. The text follows the
    // page's order, with w21 before w31, though word 30 was given before word 20.
    EXPECT_EQ(TextOf(selection), "p4w11 p4w12 p4w21 p4w31") << "all hits of the first entry";
    EXPECT_TRUE(pageView.drawn().empty()) << "setting only has the area redrawn";
    EXPECT_TRUE(pageView.scrolls().empty());
    EXPECT_TRUE(gReleases.empty());
}

TEST_F(Show, ASecondShowReleasesTheOldCopyOnceBeforeFreeingItAndKeepsOneState) {
    HighlightList* first = List({{2, 5, 1}, {3, 0, 1}}, 0xA1);
    HighlightList* second = List({{7, 1, 1}}, 0xB2);
    ASSERT_EQ(ShowWords(view, first, 0, nullptr, 2, nullptr, Callback(&RecordRelease)), 1);
    // The address has to be fetched before the second show, which frees the copy; after that it
    // serves for comparison only.
    HighlightList* oldCopy = HighlightStateGetList(view);
    // The old state's position moved on, as navigation would move it.
    HighlightStateLookup(view)->currentEntry = 1;
    // Drops the first show's page change and invalidation, so that the counts below belong to the
    // second show alone.
    pageView.clearRecord();
    const std::uint64_t mark = host.log().callCount();

    ASSERT_EQ(ShowWords(view, second, 0, nullptr, 2, nullptr, Callback(&RecordRelease)), 1);

    ASSERT_EQ(gReleases.size(), 1u);
    EXPECT_EQ(gReleases[0].view, view);
    EXPECT_EQ(gReleases[0].list, oldCopy);
    EXPECT_EQ(gReleases[0].clientData, 0xA1u);
    EXPECT_TRUE(gReleases[0].listLive) << "the list is intact while its client hears of it";
    EXPECT_EQ(gReleases[0].totalHits, 2u);
    // The first page of the list, not the current one: the position was moved to entry 1, page 3,
    // but pages[0] is still page 2.
    EXPECT_EQ(gReleases[0].firstPage, 2);
    // FreedAt gives 0 if the copy was never freed, which fails this comparison as well as a free
    // made too early.
    EXPECT_GT(FreedAt(oldCopy, mark), gReleases[0].atCall) << "freed after the call";

    EXPECT_EQ(StatesOf(view), 1u);
    EXPECT_EQ(HighlightStateGetList(view)->clientData, 0xB2u);
    // The old highlight, on the old current page, is taken off first.
    EXPECT_EQ(pageView.pagesShown(), (std::vector<std::int32_t>{3, 7}));
    ASSERT_EQ(pageView.invalidated().size(), 2u);
    EXPECT_EQ(TextOf(pageView.invalidated()[0].selection), "p3w1");
    EXPECT_EQ(TextOf(pageView.invalidated()[1].selection), "p7w2");
}

// The list passed in belongs to the state being replaced, so the order matters: copy the list,
// tell the client, free the old state. Freeing first would leave the copy reading released memory.
TEST_F(Show, TheViewsOwnListShownAgainIsCopiedBeforeTheOldStateFreesIt) {
    // A client shows the list HighlightStateGetList gives it once more, in
    // another colour and word-finder version: that list is the old state's,
    // which this show discards and frees.
    const std::vector<Hit> hits = {{2, 5, 1}, {2, 9, 2}, {6, 0, 1}};
    ASSERT_EQ(ShowWords(view, List(hits, 0xC3), 0, nullptr, 2, nullptr, Callback(&RecordRelease)),
              1);
    HighlightList* own = HighlightStateGetList(view);
    // Counted with one state stored. The second show keeps the same hits, so its state needs as
    // many blocks, and an equal count at the end means that neither state leaked any.
    const std::size_t blocks = host.allocator().liveBlocks();
    const ViewerColor green{1, 0, {0, kFixedOne, 0, 0}};
    pageView.clearRecord();
    const std::uint64_t mark = host.log().callCount();

    ASSERT_EQ(ShowWords(view, own, 0, &green, 1, nullptr, Callback(&RecordRelease)), 1);

    ASSERT_EQ(gReleases.size(), 1u);
    EXPECT_EQ(gReleases[0].list, own);
    EXPECT_EQ(gReleases[0].totalHits, 3u) << "the list is intact while its client hears of it";
    EXPECT_NE(FreedAt(own, mark), 0u) << "the old copy went with its state";
    EXPECT_EQ(StatesOf(view), 1u);
    const HighlightState* state = HighlightStateLookup(view);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(ReadHits(state->hitList), hits);
    EXPECT_EQ(state->hitList->clientData, 0xC3u);
    EXPECT_EQ(state->wordFinderVersion, 1);
    EXPECT_EQ(std::memcmp(&state->color, &green, sizeof(ViewerColor)), 0);
    EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "one state's blocks for the other's";
    ASSERT_EQ(pageView.invalidated().size(), 2u) << "the old highlight off, the new one on";
    // Words 5, 9 and 10 of page 2: the range {2, 9, 2} gives two of them. These are the new
    // state's hits, so they were read from the copy.
    EXPECT_EQ(TextOf(pageView.invalidated()[1].selection), "p2w6 p2w10 p2w11");
}

TEST_F(Show, TheViewsOwnListThatCannotBeCopiedStillHasTheOldStateDiscarded) {
    // Counted before the test's own list is made, so it can be compared again only after FreeLists
    // has released that list.
    const std::size_t blocks = host.allocator().liveBlocks();
    ASSERT_EQ(ShowWords(view, List({{2, 5, 1}, {6, 0, 1}}), 0, nullptr, 2, nullptr,
                        Callback(&RecordRelease)),
              1);
    HighlightList* own = HighlightStateGetList(view);
    // Includes the test's list and the old state. After the failed show the test's list is still
    // there, so the count can only be expected to fall, not to return to `blocks`.
    const std::size_t listBlocks = host.allocator().liveBlocks();
    const std::uint64_t mark = host.log().callCount();
    // The copy's record is the first block this show asks for.
    host.allocator().failAt(1);
    // A refused allocation comes back as the result 0; an empty optional would mean that a failure
    // had escaped instead.
    EXPECT_EQ(ShowWords(view, own), 0);
    host.allocator().stopFailing();
    EXPECT_EQ(gReleases.size(), 1u);
    EXPECT_NE(FreedAt(own, mark), 0u);
    EXPECT_EQ(StatesOf(view), 0u);
    EXPECT_LT(host.allocator().liveBlocks(), listBlocks) << "the old state's blocks went";
    FreeLists();
    EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "nothing of the failed show is left";
}

// The release procedure is optional, but freeing the old copy doesn't depend on it: the list goes
// even though no client is told.
TEST_F(Show, AStateWithoutAReleaseProcedureIsDiscardedWithoutACall) {
    ASSERT_EQ(ShowWords(view, List({{1, 0, 1}})), 1);
    HighlightList* oldCopy = HighlightStateGetList(view);
    const std::uint64_t mark = host.log().callCount();
    ASSERT_EQ(ShowWords(view, List({{2, 0, 1}})), 1);
    EXPECT_TRUE(gReleases.empty());
    EXPECT_NE(FreedAt(oldCopy, mark), 0u);
    EXPECT_EQ(StatesOf(view), 1u);
}

TEST_F(Show, TheColourIsTheDefaultOrTheGivenOneWordForWordAndIsDrawnIn) {
    // Values that any conversion would alter: 0x00018000 is 1.5 in 16.16 fixed point, another
    // component is negative and a third is the largest 32-bit signed value. The second member, 0
    // in the default, is set too, so copying only some members would show.
    const ViewerColor given{7, 0x1234, {0x00018000, -5, 0x7FFFFFFF, 3}};
    const struct {
        const char* what;
        const ViewerColor* color;
        ViewerColor expected;
    } cases[] = {
        {"no colour", nullptr, {1, 0, {kFixedOne, 0, 0, 0}}},
        {"a colour", &given, given},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ShowWords(view, List({{0, 0, 1}}), 0, c.color), 1) << c.what;
        const HighlightState* state = HighlightStateLookup(view);
        EXPECT_EQ(std::memcmp(&state->color, &c.expected, sizeof(ViewerColor)), 0) << c.what;

        pageView.clearRecord();
        // A show only invalidates, so the current hits are drawn here explicitly to see which
        // colour reaches the page view.
        ASSERT_TRUE(ShowCurrent(view, state, 0)) << c.what;
        ASSERT_EQ(pageView.drawn().size(), 1u) << c.what;
        EXPECT_EQ(std::memcmp(&pageView.drawn()[0].color, &c.expected, sizeof(ViewerColor)), 0)
            << c.what;
        // Drawing changes the page view's colour for a while; left changed, it would tint whatever
        // is drawn there next.
        EXPECT_EQ(std::memcmp(&pageView.color(), &orvhost::kDefaultPageViewColor, sizeof(ViewerColor)), 0)
            << c.what << ": the page view's own colour is given back";
    }
}

TEST_F(Show, UnitsAndWordFinderVersionsReachTheDocumentModelWithTheRangesAsHeld) {
    using Unit = orvhost::Selection::Unit;
    // `units` matters in the rows that go through ShowInUnits and `version` in those that go
    // through ShowWords; the other of the two is left 0.
    const struct {
        const char* what;
        bool words;  // through HighlightsShowWords, else HighlightsShowInUnits
        std::uint32_t units;
        std::uint16_t version;
        Unit unit;
        std::uint16_t modelVersion;
        const char* text;
    } cases[] = {
        {"units 1: characters", false, 1, 0, Unit::kCharacters, 0, "p5w1"},
        {"units 0: words, version 2", false, 0, 0, Unit::kWords, 2, "p5w1 p5w2 p5w3 p5w4"},
        {"units 2: words, version 2", false, 2, 0, Unit::kWords, 2, "p5w1 p5w2 p5w3 p5w4"},
        {"words, version 1", true, 0, 1, Unit::kWords, 1, "p5w1 p5w2 p5w3 p5w4"},
        {"words, version 7", true, 0, 7, Unit::kWords, 7, "p5w1 p5w2 p5w3 p5w4"},
    };
    for (const auto& c : cases) {
        // Words 0 and 2 to 3 on page 5, or characters 0 to 3 ("p5w1").
        const HighlightList* list = List({{5, 0, 2}, {5, 2, 2}});
        std::uint64_t mark = host.log().callCount();
        std::optional<Bool16> shown = c.words ? ShowWords(view, list, 0, nullptr, c.version)
                                              : ShowInUnits(view, list, c.units);
        ASSERT_EQ(shown, 1) << c.what;
        ASSERT_FALSE(pageView.invalidated().empty()) << c.what;
        // From the second case on, the first invalidation takes off the previous case's highlight,
        // so the new selection is the last one.
        const orvhost::Selection* made = Made(pageView.invalidated().back().selection);
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(made->unit, c.unit) << c.what;
        EXPECT_EQ(made->wordFinderVersion, c.modelVersion) << c.what;
        EXPECT_EQ(made->text(), c.text) << c.what;

        // The page's own array of ranges, not a copy of it.
        const PageHits& entry = HighlightStateGetList(view)->pages[0];
        const char* entryName =
            c.unit == Unit::kWords ? "DocModelCreateWordSelection" : "DocModelCreateCharSelection";
        std::vector<orvhost::CallRecord> calls = host.log().callsTo(entryName);
        ASSERT_FALSE(calls.empty()) << c.what;
        // The log reaches back over earlier cases, so the last call by this name must be shown to
        // come from this one.
        ASSERT_GT(calls.back().number, mark) << c.what;
        char ranges[24];
        std::snprintf(ranges, sizeof ranges, "%p", static_cast<const void*>(entry.hits));
        // Looks for the array's address followed by the count 2. The ranges {0, 2} and {2, 2}
        // touch, so this also shows that they are passed on as two and not merged into {0, 4}.
        EXPECT_NE(calls.back().arguments.find(std::string(ranges) + ", 2"), std::string::npos)
            << c.what << ": " << calls.back().arguments;
        pageView.clearRecord();
    }
}

TEST_F(Show, ScrollingIsDoneOnlyWhenAskedFor) {
    // Word 500 lies far below the aperture.
    for (Bool16 scroll : {Bool16{0}, Bool16{1}}) {
        pageView.clearRecord();
        // The pass that scrolls may move the page, so each pass starts from the same origin.
        pageView.setOrigin(0, 0);
        ASSERT_EQ(ShowWords(view, List({{1, 500, 1}}), scroll), 1);
        ASSERT_EQ(pageView.invalidated().size(), 1u);
        EXPECT_EQ(TextOf(pageView.invalidated()[0].selection), "p1w501");
        EXPECT_EQ(pageView.scrolls().size(), scroll != 0 ? 1u : 0u) << "scroll " << scroll;
        EXPECT_TRUE(pageView.drawn().empty());
        // With the state left in place, the next pass would first take off its highlight and
        // invalidate twice instead of once.
        DropStates();
    }
}

TEST_F(Show, AListWithoutPagesIsStoredAndShowsPageZeroWithoutASelection) {
    pageView.setOrigin(0, 0);
    // Starts on page 3, so that ending on page 0 is the show's doing.
    ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &orvhost::entries::ViewerPageViewGoToPage, pageView.handle(), 3));
    std::uint64_t mark = host.log().callCount();
    // Scrolling is asked for, so the absence of a scroll below comes from having no selection.
    ASSERT_EQ(ShowWords(view, List({}), 1), 1);
    ASSERT_NE(HighlightStateLookup(view), nullptr);
    EXPECT_EQ(HighlightStateGetList(view)->pageCount, 0u);
    EXPECT_EQ(pageView.page(), 0);
    std::vector<std::string> entries = EntriesSince(mark);
    EXPECT_FALSE(Contains(entries, "DocModelAcquirePage"));
    EXPECT_FALSE(Contains(entries, "DocModelCreateWordSelection"));
    EXPECT_TRUE(pageView.invalidated().empty());
    EXPECT_TRUE(pageView.scrolls().empty());
}

// A clean run counts the allocations, then the show is repeated with the first, the second and so
// on refused. Each repeat must give 0 and leave the block count as it was, which covers giving
// back a copy that was only partly built.
TEST_F(Show, ACopyOrAStateThatCannotBeKeptLeavesNoStateAndNothingAllocatedAndGivesZero) {
    HighlightList* list = List({{2, 0, 1}, {2, 4, 1}, {8, 3, 2}});
    // How many allocations a show makes when all of them are granted.
    const std::size_t blocks = host.allocator().liveBlocks();
    std::size_t before = host.allocator().requests().size();
    ASSERT_EQ(ShowWords(view, list), 1);
    const std::size_t requests = host.allocator().requests().size() - before;
    ASSERT_GE(requests, 4u) << "the copy's record, pages and hits, and the registry's entry";
    // Each failing run must begin without a state, as the counted run did, or the allocation
    // numbers might not line up.
    DropStates();

    for (std::size_t n = 1; n <= requests; ++n) {
        pageView.clearRecord();
        host.allocator().failAt(n);
        std::optional<Bool16> shown = ShowWords(view, list);
        host.allocator().stopFailing();
        // A refused allocation must not escape as a raise.
        ASSERT_TRUE(shown.has_value()) << "allocation " << n;
        EXPECT_EQ(*shown, 0) << "allocation " << n;
        EXPECT_EQ(StatesOf(view), 0u) << "allocation " << n;
        EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "allocation " << n;
        EXPECT_TRUE(pageView.invalidated().empty()) << "allocation " << n;
    }
}

TEST_F(Show, AFailingShowStillDiscardsTheOldState) {
    ASSERT_EQ(ShowWords(view, List({{1, 0, 1}}), 0, nullptr, 2, nullptr, Callback(&RecordRelease)), 1);
    HighlightList* oldCopy = HighlightStateGetList(view);
    // Made before the failure is armed, so that the list's own allocations don't use it up.
    HighlightList* next = List({{2, 0, 1}});
    const std::uint64_t mark = host.log().callCount();
    // The copy's record is the first block asked for once the old state is
    // gone. Whatever the failed show left allocated, the fixture finds.
    host.allocator().failAt(1);
    EXPECT_EQ(ShowWords(view, next), 0);
    host.allocator().stopFailing();
    EXPECT_EQ(gReleases.size(), 1u);
    EXPECT_NE(FreedAt(oldCopy, mark), 0u);
    EXPECT_EQ(StatesOf(view), 0u);
}

// Unlike a copy that fails, a null list leaves the old state alone. The empty call log shows that
// it is turned down before any viewer call, so the same copy stays in place.
TEST_F(Show, ANullListChangesNothing) {
    ASSERT_EQ(ShowWords(view, List({{1, 0, 1}})), 1);
    HighlightList* copy = HighlightStateGetList(view);
    std::uint64_t mark = host.log().callCount();
    EXPECT_EQ(ShowWords(view, nullptr), 0);
    EXPECT_TRUE(EntriesSince(mark).empty());
    EXPECT_EQ(HighlightStateGetList(view), copy);
}

TEST_F(Show, AViewWithoutAPageViewGetsAStateAndASelectionButNothingToRedraw) {
    DocView bare = host.views().open(document, false);
    std::uint64_t mark = host.log().callCount();
    // Scrolling is requested, so the missing scroll call is due to the missing page view.
    ASSERT_EQ(ShowWords(bare, List({{1, 0, 1}}), 1), 1);
    EXPECT_EQ(StatesOf(bare), 1u);
    std::vector<std::string> entries = EntriesSince(mark);
    EXPECT_TRUE(Contains(entries, "DocModelCreateWordSelection"));
    EXPECT_FALSE(Contains(entries, "ViewerPageViewGoToPage"));
    EXPECT_FALSE(Contains(entries, "ViewerPageViewInvalidateSelection"));
    EXPECT_FALSE(Contains(entries, "ViewerPageViewScrollTo"));
}

TEST_F(Show, AFailureOfItsOwnViewerCallsReachesItsCaller) {
    // One raise comes before the state is stored and one after. A failure while invalidating
    // therefore leaves the new state in place, though its caller sees the show fail.
    const struct {
        const char* entry;
        bool stored;  // a state exists afterwards
    } cases[] = {
        {"ViewerGetPageView", false},
        {"ViewerPageViewInvalidateSelection", true},
    };
    for (const auto& c : cases) {
        // Each case has a view of its own, so a state stored by one can't be counted in the next.
        DocView fresh = host.views().open(document);
        orvhost::PageViewRecord& record = host.views().pageView(fresh);
        std::size_t escaped = host.kernel().escapedFailures().size();
        host.log().raiseAtEntry(c.entry, 0x77);
        // Word 500 with scrolling on would scroll if the show ran to its end, which gives the
        // empty scroll record below its meaning.
        std::optional<Bool16> shown = ShowWords(fresh, List({{1, 500, 1}}), 1);
        host.log().stopRaising();
        EXPECT_FALSE(shown.has_value()) << c.entry;
        ASSERT_EQ(host.kernel().escapedFailures().size(), escaped + 1) << c.entry;
        EXPECT_EQ(host.kernel().escapedFailures().back(), 0x77) << c.entry;
        EXPECT_EQ(StatesOf(fresh), c.stored ? 1u : 0u) << c.entry;
        EXPECT_TRUE(record.scrolls().empty()) << c.entry << ": the steps after it did not run";
    }
}

}  // namespace
}  // namespace lumiver::test
