// The Prev and Next buttons end to end through the reference viewer's
// toolbar: showing and hiding, where they stand, what they are made of,
// when the viewer finds them enabled, and what pressing them does.
#include <tuple>

#include "toolbar_support.h"

namespace lumiver::test {
namespace {

using ToolbarButtons = ToolbarTest;

std::size_t CallsTo(const orvhost::Host& host, const std::string& entry) {
    return host.log().callsTo(entry).size();
}

TEST_F(ToolbarButtons, TheFirstShowMakesBothButtonsAfterTheFindButton) {
    std::optional<Bool16> shown = Show(1);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, 1);
    EXPECT_EQ(Toolbar().names(), kFullToolbar);
    EXPECT_EQ(gState.toolbar->shown, 1);

    const struct {
        const char* name;
        IconBundle* bundle;
        ToolButton button;
        std::uint16_t firstIcon, secondIcon;
        const char* tooltip;
        HostCallback execute, enabled;
    } buttons[] = {
        {kPrevButtonName, gState.toolbar->prevIcon, gState.toolbar->prevButton, 123, 122,
         "Jumps to the previous highlight", gState.prevExecuteCallback, gState.prevEnabledCallback},
        {kNextButtonName, gState.toolbar->nextIcon, gState.toolbar->nextButton, 125, 124,
         "Jumps to the next highlight", gState.nextExecuteCallback, gState.nextEnabledCallback},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        orvhost::ToolButtonRecord* record = Button(b.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->handle(), b.button);
        ASSERT_NE(b.bundle, nullptr);
        ASSERT_TRUE(record->icons().has_value()) << "the viewer read a bundle at creation";
        const IconBundle& read = *record->icons();
        EXPECT_EQ(read.tag[0], 0x514D4943u);
        EXPECT_EQ(read.tag[1], 0x4F4E4255u);
        EXPECT_EQ(read.version, 0x00050000u);
        EXPECT_EQ(read.firstIcon, b.bundle->firstIcon);
        EXPECT_EQ(read.secondIcon, b.bundle->secondIcon);
        for (IconHandle icon : {read.firstIcon, read.secondIcon}) {
            int width = 0;
            int height = 0;
            ASSERT_TRUE(lumiver_test::IconSize(icon, &width, &height));
            EXPECT_EQ(width, 16);
            EXPECT_EQ(height, 16);
        }
#if !defined(_WIN32)
        EXPECT_EQ(platform::IconId(read.firstIcon), b.firstIcon);
        EXPECT_EQ(platform::IconId(read.secondIcon), b.secondIcon);
        // The viewer heard of both icons from the stand-in, as of the built
        // module's and with their ids.
        const orvhost::Host::LiveIcon* first = host.liveIcon(read.firstIcon);
        const orvhost::Host::LiveIcon* second = host.liveIcon(read.secondIcon);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->module, gState.moduleInstance);
        EXPECT_EQ(first->id, b.firstIcon);
        EXPECT_EQ(second->id, b.secondIcon);
#endif
        EXPECT_EQ(record->helpText, std::optional<std::string>(b.tooltip));
        EXPECT_EQ(record->flags, std::optional<std::uint32_t>(2));
        EXPECT_EQ(record->execute.proc, b.execute);
        EXPECT_EQ(record->enabled.proc, b.enabled);
        EXPECT_EQ(record->condition.proc, gState.hasStateCallback) << "one condition procedure for both";
        for (HostCallback proc : {record->execute.proc, record->enabled.proc, record->condition.proc}) {
            EXPECT_EQ(host.kernel().wrapperOf(reinterpret_cast<ProcAddress>(proc)), gState.extensionId);
        }
        EXPECT_EQ(record->execute.clientData, nullptr);
    }
    EXPECT_EQ(CallsTo(host, "KernelCallbackCreate"), 5u);
    EXPECT_EQ(CallsTo(host, "ViewerToolButtonCreate"), 2u);
}

TEST_F(ToolbarButtons, HidingAndShowingAgainUseTheSameButtons) {
    ASSERT_EQ(Show(1), Bool16{1});
    const ToolbarState made = *gState.toolbar;

    ASSERT_EQ(Show(0), Bool16{1});
    EXPECT_EQ(Toolbar().names(), std::vector<std::string>{orvhost::kFindButtonName});
    EXPECT_EQ(gState.toolbar->shown, 0);
    EXPECT_EQ(CallsTo(host, "ViewerToolButtonRemove"), 2u);

    host.clearLog();
    ASSERT_EQ(Show(0), Bool16{1});
    EXPECT_EQ(EntriesSince(0), std::vector<std::string>{"ViewerGetToolbar"}) << "a second hide does nothing";

    ASSERT_EQ(Show(1), Bool16{1});
    EXPECT_EQ(Toolbar().names(), kFullToolbar);
    EXPECT_EQ(CallsTo(host, "ViewerToolButtonCreate"), 0u);
    EXPECT_EQ(CallsTo(host, "KernelCallbackCreate"), 0u);
    EXPECT_TRUE(host.allocator().requests().empty()) << "nothing new allocated";
    EXPECT_EQ(gState.toolbar->prevButton, made.prevButton);
    EXPECT_EQ(gState.toolbar->nextButton, made.nextButton);
    EXPECT_EQ(gState.toolbar->prevIcon, made.prevIcon);
    EXPECT_EQ(gState.toolbar->nextIcon, made.nextIcon);
    EXPECT_EQ(Toolbar().created().size(), 3u) << "the find button and ours";
}

// The toolbar lookup is the one call allowed here. Adding the buttons again, or creating them,
// would appear as further entries in the log.
TEST_F(ToolbarButtons, AShowRequestWhileShownLeavesTheButtonsInPlace) {
    ASSERT_EQ(Show(1), Bool16{1});
    host.clearLog();
    ASSERT_EQ(Show(1), Bool16{1});
    EXPECT_EQ(Toolbar().names(), kFullToolbar);
    EXPECT_EQ(gState.toolbar->shown, 1);
    EXPECT_EQ(EntriesSince(0), std::vector<std::string>{"ViewerGetToolbar"});
}

// The place is chosen in steps: a given anchor wins, otherwise the find button is used, and
// without one the buttons go to the end. Next follows Prev directly in each case.
TEST_F(ToolbarButtons, WhereTheButtonsGo) {
    const struct {
        const char* name;
        bool withFindButton;
        const char* anchor;  // a button of the viewer's to pass, or null
        std::vector<std::string> want;
    } cases[] = {
        {"after the find button", true, nullptr, {"FindAgainDialog", kPrevButtonName, kNextButtonName, "Zoom", "Print"}},
        {"after a given anchor", true, "Zoom", {"FindAgainDialog", "Zoom", kPrevButtonName, kNextButtonName, "Print"}},
        {"at the end without a find button", false, nullptr, {"Zoom", "Print", kPrevButtonName, kNextButtonName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.resetToolbar();
        // The handles made in the previous case belong to the toolbar just reset, so they are
        // forgotten and the next show creates buttons again. The icon bundles stay in
        // gState.toolbar: DropButtons destroys them through those fields, and TearDown expects no
        // icon left alive.
        gState.toolbar->shown = 0;
        gState.toolbar->prevButton = nullptr;
        gState.toolbar->nextButton = nullptr;
        orvhost::ToolbarRecord& toolbar = Toolbar();
        // A null anchor appends, which gives FindAgainDialog, Zoom, Print before the show. The
        // plug-in's buttons then have to go in between for the first two cases.
        for (const char* name : {"Zoom", "Print"}) toolbar.add(toolbar.create(name, nullptr), nullptr);
        if (!c.withFindButton) toolbar.removeFindButton();
        ToolButton anchor = c.anchor != nullptr ? toolbar.onToolbar(c.anchor)->handle() : nullptr;
        EXPECT_EQ(Show(1, anchor), Bool16{1});
        EXPECT_EQ(toolbar.names(), c.want);
    }
}

TEST_F(ToolbarButtons, WithoutRoomOrWithoutAToolbarNothingIsMade) {
    // Room for one button is not enough for the pair. The request is refused before an icon is
    // loaded or a button created, so there is never one button without the other.
    Toolbar().setRoom(1);
    EXPECT_EQ(Show(1), Bool16{0});
    EXPECT_EQ(Toolbar().names(), std::vector<std::string>{orvhost::kFindButtonName});
    EXPECT_EQ(gState.toolbar->prevButton, nullptr);
    EXPECT_EQ(gState.toolbar->prevIcon, nullptr);
    EXPECT_EQ(CallsTo(host, "ViewerToolButtonCreate"), 0u);
    // Exactly two free places suffice, and the refusal before has left nothing that hinders a
    // later show.
    Toolbar().setRoom(2);
    EXPECT_EQ(Show(1), Bool16{1});

    host.setToolbarPresent(false);
    host.clearLog();
    EXPECT_EQ(Show(0), Bool16{0}) << "a hide without a toolbar is refused too";
    EXPECT_EQ(gState.toolbar->shown, 1) << "and leaves the buttons counted as shown";
    EXPECT_EQ(Show(1), Bool16{0});
    // One lookup for the hide and one for the show: each gives up as soon as no toolbar is found.
    EXPECT_EQ(EntriesSince(0), (std::vector<std::string>{"ViewerGetToolbar", "ViewerGetToolbar"}));
}

TEST_F(ToolbarButtons, TheButtonsAreEnabledAsThePositionAllows) {
    // A hit is page, position, length. Entry 0 is therefore page 4 and entry 1 page 9 in both
    // lists; the second list has five hits on page 9, with indices 0 to 4.
    const std::vector<Hit> fourAndNine = {{4, 0, 1}, {9, 0, 1}};
    const std::vector<Hit> fiveOnNine = {{4, 0, 1}, {9, 0, 1}, {9, 4, 1}, {9, 8, 1}, {9, 12, 1}, {9, 16, 1}};
    // By page, the viewed page counts: at entry 0 viewing 6, page 4 lies before it and Prev is
    // enabled, while viewing 3 it is not. Page only goes by the entry alone: at entry 0 viewing 9,
    // Prev stays disabled although page 4 comes earlier. By hit, index 3 on page 9 leaves index 4
    // for Next, and index 4 leaves nothing.
    const struct {
        const char* name;
        std::vector<Hit> hits;
        std::uint32_t mode, entry;
        std::uint16_t hit;
        std::int32_t viewed;
        bool prev, next;
    } cases[] = {
        {"by page, a page with hits before the viewed 6", fourAndNine, ModeByPage, 0, 0, 6, true, true},
        {"by page, none before the viewed 3", fourAndNine, ModeByPage, 0, 0, 3, false, true},
        {"by page, at the last entry, a later page", fourAndNine, ModeByPage, 1, 0, 3, true, true},
        {"by page, at the last entry, viewing it", fourAndNine, ModeByPage, 1, 0, 9, true, false},
        {"by hit, hit 3 of five", fiveOnNine, ModeByHit, 1, 3, 9, true, true},
        {"by hit, hit 4 of five", fiveOnNine, ModeByHit, 1, 4, 9, true, false},
        {"by hit, first entry, hit 0", fiveOnNine, ModeByHit, 0, 0, 9, false, true},
        {"page only, the first entry", fourAndNine, ModePageOnly, 0, 0, 9, false, true},
        {"page only, the last entry", fourAndNine, ModePageOnly, 1, 0, 0, true, false},
        {"a list without pages", {}, ModeByPage, 0, 0, 5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Show(1), Bool16{1});
        Prepare(view, c.hits, c.mode, c.entry, c.hit, c.viewed);
        EXPECT_EQ(Enabled(kPrevButtonName), c.prev);
        EXPECT_EQ(Enabled(kNextButtonName), c.next);
        EXPECT_TRUE(Button(kPrevButtonName)->conditionMet) << "the front view has a state";
        // A button is enabled exactly when its step moves: the client hears
        // of a move (the step, or code 0 for each page the viewed-page scan
        // takes), not the end code and not nothing. Next is enabled on a list
        // without pages as well, where no step moves.
        for (const auto& [name, step, end, enabled] :
             {std::tuple{kPrevButtonName, StepPrevious, StepBeforeStart, c.prev},
              std::tuple{kNextButtonName, StepNext, StepBeyondEnd, c.next}}) {
            // The enabled states were read from this position, and the first step may have moved
            // away from it, so each step starts from a freshly prepared state.
            Prepare(view, c.hits, c.mode, c.entry, c.hit, c.viewed);
            ASSERT_TRUE(Step(view, step));
            // The first report decides, since one step may report several pages. The emptiness
            // test must come first, because front() on an empty vector is undefined.
            const bool moved = !heard.empty() && heard.front().step != end;
            EXPECT_EQ(moved, enabled && !c.hits.empty()) << name;
        }
        DropStates();
    }
}

TEST_F(ToolbarButtons, WithoutAFrontViewOrAStateTheButtonsAreDisabled) {
    ASSERT_EQ(Show(1), Bool16{1});
    // A second view of the same document: highlighting belongs to a view, so this one has no state
    // although the document's other view has.
    DocView other = host.views().open(document);
    // With page 4 before the viewed page 6 and page 9 after it, the position allows both steps. A
    // disabled button below can then only come from the choice of front view.
    Prepare(view, {{4, 0, 1}, {9, 0, 1}}, ModeByPage, 0, 0, 6);
    const struct {
        const char* name;
        DocView front;
        bool withState;
    } cases[] = {
        {"the front view has highlighting", view, true},
        {"another view in front", other, false},
        {"no view in front", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.views().setActive(c.front);
        EXPECT_EQ(Enabled(kPrevButtonName), c.withState);
        EXPECT_EQ(Enabled(kNextButtonName), c.withState);
        // conditionMet is read after Enabled, which refreshes the toolbar; before that it would
        // still show the previous case's front view.
        EXPECT_EQ(Button(kPrevButtonName)->conditionMet, c.withState);
        EXPECT_EQ(Button(kNextButtonName)->conditionMet, c.withState);
    }
}

TEST_F(ToolbarButtons, PressingStepsTheFrontViewBeyondTheEndsWithBitZero) {
    ASSERT_EQ(Show(1), Bool16{1});
    DocView other = host.views().open(host.documents().open(TenLongPages()));
    const struct {
        const char* button;
        std::uint32_t keys;
        std::uint32_t step;
    } cases[] = {
        {kPrevButtonName, 0, StepPrevious}, {kPrevButtonName, 1, StepBeforeStart},
        {kPrevButtonName, 6, StepPrevious}, {kPrevButtonName, 7, StepBeforeStart},
        {kNextButtonName, 0, StepNext},     {kNextButtonName, 1, StepBeyondEnd},
        {kNextButtonName, 0xFFFFFFFE, StepNext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " with keys " << c.keys);
        Prepare(view, {{2, 0, 1}, {5, 0, 1}, {9, 0, 1}}, ModeByPage, 1, 0, 5);
        Prepare(other, {{3, 0, 1}}, ModeByPage);
        host.views().setActive(view);
        ASSERT_TRUE(host.pressButton(c.button, c.keys));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].step, c.step);
        EXPECT_EQ(Position(other), (std::pair<long long, int>{0, 0})) << "only the front view is stepped";
        DropStates();
    }
    // Without a front view the viewer finds Next disabled, and its execute
    // procedure, called all the same, steps nothing.
    Prepare(view, {{2, 0, 1}, {5, 0, 1}}, ModeByPage);
    host.views().setActive(nullptr);
    EXPECT_FALSE(host.pressButton(kNextButtonName, 0));
    auto execute = reinterpret_cast<ButtonExecuteProc>(Button(kNextButtonName)->execute.proc);
    ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), execute, static_cast<void*>(nullptr)));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Position(view), (std::pair<long long, int>{0, 0}));
}

}  // namespace
}  // namespace lumiver::test
