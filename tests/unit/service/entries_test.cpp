// The table's entries called as a client calls them, through the published
// typed access: the five state accessors, the list entries with a null list,
// and a list shown through the table outliving its creator's copy.
#include <cstring>

#include "display/toolbar.h"
#include "service_support.h"

namespace lumiver::test {
namespace {

namespace kiv = lumiver::client;  // the entries as a client reaches them
using Entries = ServiceTest;

// Calls the table's entries the way another plug-in would, then checks them from both sides: the
// answers and out-parameters the client sees, and the state, call log and page record the client
// does not. Tests that count viewer calls first fetch the table and do their set-up, then clear
// the records, so what remains was caused by the entries alone. The state tests go from a view
// with no state, through a shown list, to a mode outside the known ones. The list tests cover
// null, building and copying, and who owns a list once it is shown.
constexpr ViewerColor kGreen = {1, 0, {0, kFixedOne, 0, 0x1234}};

TEST_F(Entries, TheAccessorsLeaveAViewWithoutHighlightingAlone) {
    Table t = Orvakiv();
    host.clearLog();
    // The out-parameters start at values no empty answer would give, so a write of 0 on the
    // refusing path would show up as clearly as a write of garbage.
    std::uint32_t entry = 77;
    std::uint16_t hit = 88;
    ViewerColor color = {9, 9, {9, 9, 9, 9}};
    EXPECT_EQ(kiv::HighlightStateGetMode(t, view), 0u);
    EXPECT_EQ(kiv::HighlightStateGetPosition(t, view, &entry, &hit), kFalse);
    EXPECT_EQ(entry, 77u);
    EXPECT_EQ(hit, 88);
    kiv::HighlightStateGetColor(t, view, &color);
    const ViewerColor untouched = {9, 9, {9, 9, 9, 9}};
    EXPECT_EQ(std::memcmp(&color, &untouched, sizeof color), 0);
    // With no state to write to, both setters must drop the value. Making a state just to hold it
    // would leave the registry non-null below.
    kiv::HighlightStateSetMode(t, view, ModePageOnly);
    kiv::HighlightStateSetColor(t, view, &kGreen);
    EXPECT_EQ(gState.stateRegistry, nullptr) << "no state is made";
    EXPECT_EQ(kiv::HighlightStateGetList(t, view), nullptr);
    // Atom lookups are allowed here but not required: an atom the plug-in already keeps is not
    // asked for again, so an empty log passes too.
    for (const orvhost::CallRecord& call : host.log().calls()) {
        EXPECT_EQ(call.entry, "KernelAtomFromString") << "the accessors only look the state up";
    }
}

TEST_F(Entries, TheAccessorsReadAndWriteTheStateWithoutRedrawing) {
    Table t = Orvakiv();
    HighlightList* list = List({{2, 1, 1}, {5, 3, 1}, {5, 9, 1}, {5, 12, 1}});
    ASSERT_EQ(ShowWords(view, list), kTrue);
    HighlightState* state = HighlightStateLookup(view);
    ASSERT_NE(state, nullptr);
    // The position is written straight into the state, so the read below does not depend on
    // navigation. Counting from 0, entry 1 is page 5 and hit 2 is its third hit, at position 12.
    state->currentEntry = 1;
    state->currentHit = 2;
    // Showing the list draws and calls the viewer, so both records are emptied here; otherwise the
    // checks at the end would see that work and not the accessors'.
    host.clearLog();
    pageView.clearRecord();

    std::uint32_t entry = 0;
    std::uint16_t hit = 0;
    EXPECT_EQ(kiv::HighlightStateGetPosition(t, view, &entry, &hit), kTrue);
    EXPECT_EQ(entry, 1u);
    EXPECT_EQ(hit, 2);

    EXPECT_EQ(kiv::HighlightStateGetMode(t, view), std::uint32_t{ModeByPage});
    kiv::HighlightStateSetMode(t, view, ModePageOnly);
    EXPECT_EQ(kiv::HighlightStateGetMode(t, view), std::uint32_t{ModePageOnly});

    ViewerColor color{};
    kiv::HighlightStateGetColor(t, view, &color);
    EXPECT_EQ(std::memcmp(&color, &kDefaultHighlightColor, sizeof color), 0);
    kiv::HighlightStateSetColor(t, view, &kGreen);
    kiv::HighlightStateGetColor(t, view, &color);
    // The bytes are compared whole, so the fourth array value, 0x1234, has to survive the round
    // trip along with the three before it.
    EXPECT_EQ(std::memcmp(&color, &kGreen, sizeof color), 0) << "all five words";
    // Looking at the state itself catches a getter and setter that agree with each other but keep
    // the colour somewhere else.
    EXPECT_EQ(std::memcmp(&state->color, &kGreen, sizeof color), 0);

    // The entry hands out the state's own list, not a copy, so the pointers must be equal and the
    // caller must not free the result.
    EXPECT_EQ(kiv::HighlightStateGetList(t, view), state->hitList);
    for (const orvhost::CallRecord& call : host.log().calls()) {
        EXPECT_EQ(call.entry, "KernelAtomFromString") << "nothing is redrawn by an accessor";
    }
    EXPECT_TRUE(pageView.pagesShown().empty());
    EXPECT_TRUE(pageView.drawn().empty());
    EXPECT_TRUE(pageView.invalidated().empty());
}

// A mode none of the three is stored as given. The display builds nothing
// for it and asks the viewer for nothing beyond its update bracket;
// navigation steps by page entry; a button the position does not enable is
// off.
TEST_F(Entries, AnUnknownModeIsStoredAsGivenAndShowsNothing) {
    Table t = Orvakiv();
    ASSERT_EQ(ShowWords(view, List({{3, 1, 1}, {4, 1, 1}})), kTrue);
    kiv::HighlightStateSetMode(t, view, 7);
    EXPECT_EQ(kiv::HighlightStateGetMode(t, view), 7u);
    pageView.clearRecord();
    host.clearLog();
    // Counted after the list is shown, because only selections added by the calls below matter,
    // not those already there.
    std::size_t selections = host.documents().get(document).selections().size();
    for (Bool16 scroll : {kFalse, kTrue}) {
        // ShowCurrent still answers true for the unknown mode: having nothing to display is not a
        // failure.
        EXPECT_TRUE(ShowCurrent(view, HighlightStateLookup(view), scroll));
    }
    EXPECT_TRUE(pageView.drawn().empty());
    EXPECT_TRUE(pageView.scrolls().empty());
    EXPECT_EQ(host.documents().get(document).selections().size(), selections);
    for (const orvhost::CallRecord& call : host.log().calls())
        EXPECT_NE(call.table, "DocModel") << call.entry;

    // Steps move through the page entries without reading past the list, and
    // the buttons, asked about the front view, answer that they are off.
    kiv::HighlightsStep(t, view, StepNext);
    // The list has only entries 0 and 1, so two steps forward cannot both advance. The second must
    // stay at entry 1 and not go on to 2.
    kiv::HighlightsStep(t, view, StepNext);
    std::uint32_t entry = 9;
    std::uint16_t hit = 9;
    ASSERT_EQ(kiv::HighlightStateGetPosition(t, view, &entry, &hit), kTrue);
    EXPECT_EQ(entry, 1u);
    EXPECT_EQ(hit, 0);
    kiv::HighlightsStep(t, view, StepPrevious);
    // StepPrevious has just moved back to entry 0, so reading entry 1 afterwards shows that
    // StepLast really moved.
    kiv::HighlightsStep(t, view, StepLast);
    ASSERT_EQ(kiv::HighlightStateGetPosition(t, view, &entry, &hit), kTrue);
    EXPECT_EQ(entry, 1u);
    EXPECT_EQ(hit, 0);
    // At the ends only the position decides; the mode's own rules give off.
    host.views().setActive(view);
    // CallPlugin gives an empty optional when a failure escapes, and that is not equal to kFalse,
    // so a raise cannot pass for a button that is off.
    EXPECT_EQ(orvhost::CallPlugin(host.kernel(), &NextButtonEnabled, static_cast<void*>(nullptr)), kFalse);
    kiv::HighlightsStep(t, view, StepFirst);
    EXPECT_EQ(orvhost::CallPlugin(host.kernel(), &PrevButtonEnabled, static_cast<void*>(nullptr)), kFalse);
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
}

// A client's mistake stops at the table: a null list is answered with 0,
// null or false, and neither the list operations nor the viewer are reached.
TEST_F(Entries, AListEntryGivenNoListDoesNothing) {
    Table t = Orvakiv();
    // Fetching the table itself asks the kernel for an atom, so the log must be cleared after it
    // for the empty-log check below to hold.
    host.clearLog();
    std::int32_t page = 5;
    std::uint16_t position = 6, length = 7;
    std::uint32_t index = 8;
    EXPECT_EQ(kiv::HighlightListCopy(t, nullptr), nullptr);
    kiv::HighlightListFree(t, nullptr);
    EXPECT_EQ(kiv::HighlightListGetClientData(t, nullptr), 0u);
    kiv::HighlightListSetClientData(t, nullptr, 3);
    EXPECT_EQ(kiv::HighlightListGetTotalHits(t, nullptr), 0u);
    EXPECT_EQ(kiv::HighlightListGetPageCount(t, nullptr), 0u);
    EXPECT_EQ(kiv::HighlightListGetHit(t, nullptr, 0, 0, &page, &position, &length), kFalse);
    EXPECT_EQ(kiv::HighlightListAddHit(t, nullptr, 1, 2, 3), kFalse);
    EXPECT_EQ(kiv::HighlightListFindPage(t, nullptr, 1, &index), kFalse);
    // The view is valid here and only the list is null, so the refusal has to come before any
    // state is looked up or made for the view.
    EXPECT_EQ(kiv::HighlightsShowWords(t, view, nullptr, nullptr, nullptr, kTrue, nullptr, 2),
              kFalse);
    EXPECT_EQ(kiv::HighlightsShowInUnits(t, view, nullptr, UnitsCharacters, nullptr, nullptr, kTrue,
                                         nullptr),
              kFalse);
    EXPECT_EQ(page, 5);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(index, 8u);
    // The message indexes the first call, which is sound because it is evaluated only when the
    // check fails, and then the log has at least one record.
    EXPECT_TRUE(host.log().calls().empty()) << "first call: " << host.log().calls()[0].entry;
    EXPECT_EQ(gState.stateRegistry, nullptr);
}

TEST_F(Entries, TheListEntriesBuildAndReadAList) {
    Table t = Orvakiv();
    HighlightList* list = kiv::HighlightListCreate(t, 0x55);
    ASSERT_NE(list, nullptr);
    // Page 5 opens entry 0 and page 2 opens entry 1; {5, 4, 3} then joins entry 0 as hit 1. The
    // last hit repeats page 5, position 1 with another length: it is answered kTrue but not added,
    // which leaves 2 pages and 3 hits.
    for (const Hit& hit : std::vector<Hit>{{5, 1, 2}, {2, 7, 1}, {5, 4, 3}, {5, 1, 9}}) {
        EXPECT_EQ(kiv::HighlightListAddHit(t, list, hit.page, hit.position, hit.length), kTrue);
    }
    EXPECT_EQ(kiv::HighlightListGetPageCount(t, list), 2u);
    EXPECT_EQ(kiv::HighlightListGetTotalHits(t, list), 3u);
    std::uint32_t index = 0;
    EXPECT_EQ(kiv::HighlightListFindPage(t, list, 2, &index), kTrue);
    // Entries keep the order in which their pages were first added, not page order, so page 2
    // comes after page 5.
    EXPECT_EQ(index, 1u);
    Hit hit{};
    EXPECT_EQ(kiv::HighlightListGetHit(t, list, 0, 1, &hit.page, &hit.position, &hit.length),
              kTrue);
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(hit, (Hit{5, 4, 3}));
    EXPECT_EQ(kiv::HighlightListGetClientData(t, list), 0x55u);
    // Changed before the copy is made, so finding 0x66 in the copy shows it takes the current
    // value and not the 0x55 given at creation.
    kiv::HighlightListSetClientData(t, list, 0x66);

    HighlightList* copy = kiv::HighlightListCopy(t, list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ReadHits(copy), ReadHits(list));
    EXPECT_EQ(kiv::HighlightListGetClientData(t, copy), 0x66u);
    kiv::HighlightListFree(t, copy);
    kiv::HighlightListFree(t, list);
}

TEST_F(Entries, AListShownThroughTheTableOutlivesTheClientsOwnList) {
    Table t = Orvakiv();
    HighlightList* mine = kiv::HighlightListCreate(t, 0x42);
    kiv::HighlightListAddHit(t, mine, 3, 10, 2);
    kiv::HighlightListAddHit(t, mine, 6, 4, 1);
    ASSERT_EQ(kiv::HighlightsShowWords(t, view, mine, nullptr, nullptr, kFalse, &kGreen, 3), kTrue);
    // Read before the client frees its list, since the pointer must not be used after that.
    const std::vector<Hit> shown = ReadHits(mine);
    kiv::HighlightListFree(t, mine);

    HighlightList* held = kiv::HighlightStateGetList(t, view);
    ASSERT_NE(held, nullptr);
    // The client's list is already freed, so a live block here means the state holds a list of its
    // own.
    EXPECT_TRUE(host.allocator().isLive(held));
    std::vector<Hit> read;
    for (std::uint32_t i = 0; i < kiv::HighlightListGetPageCount(t, held); ++i) {
        Hit hit{};
        // The inner loop has no count to go by: it ends when HighlightListGetHit answers kFalse
        // for an index past the entry's last hit. Entry 0 yields {3, 10, 2} at j = 0 and stops at
        // j = 1.
        for (std::uint16_t j = 0;
             kiv::HighlightListGetHit(t, held, i, j, &hit.page, &hit.position, &hit.length); ++j) {
            read.push_back(hit);
        }
    }
    EXPECT_EQ(read, shown);
    EXPECT_EQ(kiv::HighlightListGetClientData(t, held), 0x42u);
    const HighlightState* state = HighlightStateLookup(view);
    EXPECT_EQ(state->wordFinderVersion, 3);
    EXPECT_EQ(state->units, std::uint32_t{UnitsWords});

    // Entry 4 takes the units and fixes the word-finder version at 2.
    HighlightList* chars = List({{1, 0, 4}});
    // The state still carries version 3 from the first show, so reading 2 afterwards proves this
    // entry sets the version and does not leave the old one.
    ASSERT_EQ(kiv::HighlightsShowInUnits(t, view, chars, UnitsCharacters, nullptr, nullptr, kFalse,
                                         nullptr),
              kTrue);
    state = HighlightStateLookup(view);
    EXPECT_EQ(state->units, std::uint32_t{UnitsCharacters});
    EXPECT_EQ(state->wordFinderVersion, 2);
}

}  // namespace
}  // namespace lumiver::test
