// Clients that change the highlighting from inside their own procedures: a
// notify procedure that removes the highlighting, shows another list or
// steps again, and a release procedure that shows a new list or removes
// again. Navigation must never read, show or free a state or list that is
// gone (the sanitizer build sees any use of freed memory), and the view
// must end with what the client left. The fixture's end sees every list
// freed: a list the client discarded but the plug-in kept would be a block
// left allocated. (Whether one address is still allocated says nothing
// here: a new list is often given the very block of the one just freed.)
#include <utility>

#include "navigation_support.h"

namespace lumiver::test {
namespace {

using ClientReentry = NavigationTest;

const std::vector<Hit> kThreePages = {{2, 0, 1}, {2, 4, 1}, {5, 0, 1}, {9, 0, 1}};
const std::vector<Hit> kOtherHits = {{6, 3, 1}, {7, 1, 2}};

std::vector<Hit> HitsOf(const HighlightState* state) {
    return state != nullptr ? ReadHits(state->hitList) : std::vector<Hit>{};
}

TEST_F(ClientReentry, ANotifyProcedureThatRemovesTheHighlightingEndsTheStep) {
    const struct {
        const char* name;
        std::uint32_t mode;
        std::uint32_t entry;
        std::int32_t viewed;
        std::uint32_t step;
    } cases[] = {
        {"a step forward", ModeByPage, 0, 0, StepNext},
        {"a step back", ModeByHit, 1, 0, StepPrevious},
        {"first", ModeByPage, 2, 0, StepFirst},
        {"last", ModeByHit, 0, 0, StepLast},
        {"beyond the end", ModeByHit, 2, 0, StepNext},
        // Pages 2 and 5 lie before the viewed 7: removed at the first match.
        {"the scan of ModeByPage", ModeByPage, 0, 7, StepPrevious},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(view, kThreePages, c.mode, c.entry, 0, c.viewed);
        onNotify = [&](DocView on, HighlightList* list, std::uint32_t) { HighlightsRemove(on, list); };
        ASSERT_TRUE(Step(view, c.step));
        onNotify = nullptr;
        EXPECT_EQ(heard.size(), 1u) << "nothing more is heard of a removed state";
        EXPECT_EQ(released.size(), 1u);
        EXPECT_EQ(StatesOf(view), 0u);
        // The removal redrew the view without highlights; nothing was shown
        // after it.
        EXPECT_TRUE(pageView.drawn().empty());
        EXPECT_TRUE(pageView.scrolls().empty());
        ASSERT_FALSE(pageView.invalidated().empty());
        EXPECT_TRUE(pageView.invalidated().back().wholeView);
    }
}

TEST_F(ClientReentry, ANotifyProcedureThatShowsAnotherListLeavesThatList) {
    for (std::uint32_t step : {StepNext, StepLast, StepPrevious}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // At entry 0 by page with the viewed page 7, a step back scans and
        // would notify twice.
        Prepare(view, kThreePages, ModeByPage, 0, 0, 7);
        const HighlightList* other = List(kOtherHits);
        bool first = true;
        onNotify = [&](DocView on, HighlightList*, std::uint32_t) {
            if (!std::exchange(first, false)) return;
            EXPECT_EQ(HighlightsShowWords(on, other, nullptr, nullptr, 0, nullptr, 2), 1);
        };
        ASSERT_TRUE(Step(view, step));
        onNotify = nullptr;
        EXPECT_EQ(heard.size(), 1u);
        EXPECT_EQ(released.size(), 1u) << "the first state was discarded once";
        EXPECT_EQ(StatesOf(view), 1u);
        const HighlightState* state = HighlightStateLookup(view);
        EXPECT_EQ(HitsOf(state), kOtherHits);
        EXPECT_EQ(Position(view), (std::pair<long long, int>{0, 0})) << "the new state is not stepped";
        EXPECT_EQ(pageView.page(), 6) << "the new list's first page stays shown";
        DropStates();
    }
}

TEST_F(ClientReentry, ANotifyProcedureThatStepsAgainWorksOnTheSameState) {
    Prepare(view, kThreePages, ModeByPage);
    bool first = true;
    onNotify = [&](DocView on, HighlightList*, std::uint32_t) {
        if (std::exchange(first, false)) HighlightsStep(on, StepNext);
    };
    ASSERT_TRUE(Step(view, StepNext));
    EXPECT_EQ(heard, (std::vector<Heard>{{0, 1, 0}, {0, 2, 0}}));
    EXPECT_EQ(Position(view), (std::pair<long long, int>{2, 0}));
    EXPECT_EQ(pageView.page(), 9);
}

TEST_F(ClientReentry, AReleaseProcedureThatShowsANewListKeepsIt) {
    HighlightState* state = Prepare(view, kThreePages, ModeByPage);
    HighlightList* own = state->hitList;
    const HighlightList* other = List(kOtherHits);
    onRelease = [&](DocView on, HighlightList*) {
        EXPECT_EQ(HighlightsShowWords(on, other, nullptr, nullptr, 0, nullptr, 2), 1);
    };
    ASSERT_TRUE(Remove(view, own));
    onRelease = nullptr;
    ASSERT_EQ(released.size(), 1u) << "the client hears of its list once";
    EXPECT_EQ(released[0].list, own);
    EXPECT_EQ(StatesOf(view), 1u);
    EXPECT_EQ(HitsOf(HighlightStateLookup(view)), kOtherHits);
}

TEST_F(ClientReentry, AReleaseProcedureThatRemovesAgainFreesTheListOnce) {
    HighlightState* state = Prepare(view, kThreePages, ModeByPage);
    HighlightList* own = state->hitList;
    onRelease = [&](DocView on, HighlightList* list) { HighlightsRemove(on, list); };
    ASSERT_TRUE(Remove(view, own));
    onRelease = nullptr;
    EXPECT_EQ(released.size(), 1u);
    EXPECT_EQ(StatesOf(view), 0u);
    EXPECT_TRUE(host.violations().empty()) << "nothing freed twice";
}

TEST_F(ClientReentry, ShowingOverAStateWhoseReleaseShowsAnotherListEndsWithTheListAskedFor) {
    Prepare(view, kThreePages, ModeByPage);
    const HighlightList* other = List(kOtherHits);
    const HighlightList* asked = List({{3, 2, 1}});
    bool first = true;
    onRelease = [&](DocView on, HighlightList*) {
        if (!std::exchange(first, false)) return;
        // The client's list comes with its own release procedure, so its
        // discarding is heard too.
        EXPECT_EQ(HighlightsShowWords(on, other, nullptr, Releaser(), 0, nullptr, 2), 1);
    };
    ASSERT_EQ(ShowWords(view, asked), 1);
    ASSERT_EQ(released.size(), 2u) << "the first state and the client's, each once";
    EXPECT_EQ(HitsOf(HighlightStateLookup(view)), (std::vector<Hit>{{3, 2, 1}}));
    EXPECT_EQ(StatesOf(view), 1u);
}

}  // namespace
}  // namespace lumiver::test
