// A raise injected at every viewer call of showing and hiding the buttons and
// of each button procedure, one call at a time. The toolbar code guards
// nothing of its own, so every such failure reaches the caller, except
// those inside the display's frames when a press shows the hits, which end
// there. Either way no frame stays pushed, nothing allocated is lost, and
// nothing is left half-made: the next request builds a whole toolbar.
#include <functional>

#include "toolbar_support.h"

namespace lumiver::test {
namespace {

constexpr ErrorCode kInjected = 0x0BAD;

class ToolbarFailures : public ToolbarTest {
protected:
    // The buttons and their records as before the first show.
    void Fresh() {
        DropButtons();
        gState.toolbar = static_cast<ToolbarState*>(ZeroAlloc(1, sizeof(ToolbarState)));
        gState.prevExecuteCallback = gState.prevEnabledCallback = gState.nextExecuteCallback =
            gState.nextEnabledCallback = gState.hasStateCallback = nullptr;
        host.resetToolbar();
    }

    // Frames of the plug-in open at each call made from `mark` on.
    std::vector<std::pair<std::string, int>> CallsSince(std::uint64_t mark) const {
        std::vector<std::pair<std::string, int>> out;
        int depth = 0;
        for (const orvhost::CallRecord& call : host.log().calls()) {
            if (call.number <= mark) continue;
            out.emplace_back(call.entry, depth);
            if (call.entry == "KernelPushFrame") ++depth;
            if (call.entry == "KernelPopFrame") --depth;
        }
        return out;
    }

    // The toolbar a clean show request makes after whatever a failed run left.
    void ExpectWholeToolbar() {
        ASSERT_EQ(Show(1), Bool16{1});
        EXPECT_EQ(Toolbar().names(), kFullToolbar);
        for (const char* name : {kPrevButtonName, kNextButtonName}) {
            const orvhost::ToolButtonRecord* button = Button(name);
            ASSERT_NE(button, nullptr);
            EXPECT_NE(button->execute.proc, nullptr) << name;
            EXPECT_NE(button->enabled.proc, nullptr) << name;
            EXPECT_NE(button->condition.proc, nullptr) << name;
            EXPECT_TRUE(button->helpText.has_value()) << name;
            EXPECT_TRUE(button->flags.has_value()) << name;
        }
    }

    // Gives back what a failed run left to the viewer: update brackets and
    // pages the raise kept from being closed or released.
    void CleanUp() {
        while (pageView.updateDepth() > 0) orvhost::entries::ViewerPageViewEndUpdate(pageView.handle());
        orvhost::OpenDocument& open = host.documents().get(document);
        for (std::int32_t page = 0; page < open.pageCount(); ++page) {
            while (open.acquiredCount(page) > 0) {
                orvhost::entries::DocModelReleasePage(reinterpret_cast<Page>(&open.pageRecord(page)));
            }
        }
    }

    // `run` is true when nothing escaped it. A failure is caught exactly
    // when it is raised inside one of the display's frames (`displayFrames`);
    // otherwise every failure reaches the caller.
    void RunEveryCall(const char* name, bool displayFrames, const std::function<void()>& prepare,
                      const std::function<bool()>& run, const std::function<void()>& afterwards) {
        SCOPED_TRACE(name);
        prepare();
        const std::uint64_t start = host.log().callCount();
        ASSERT_TRUE(run()) << "without a raise nothing escapes";
        const auto calls = CallsSince(start);
        int caught = 0;
        int escaped = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const auto& [entry, depth] = calls[k];
            if (entry.rfind("Utility", 0) == 0) continue;  // the allocator reports with null
            SCOPED_TRACE("a raise at call " + std::to_string(k) + ", " + entry);
            prepare();
            const std::size_t failures = host.kernel().escapedFailures().size();
            const std::uint64_t mark = host.log().callCount();
            host.log().raiseAtCall(mark + k + 1, kInjected);
            const bool finished = run();
            host.log().stopRaising();
            const auto made = CallsSince(mark);
            ASSERT_GT(made.size(), k);
            ASSERT_EQ(made[k].first, entry) << "the run took the baseline's way to the raise";
            EXPECT_EQ(finished, displayFrames && depth > 0) << "caught inside a frame of the display";
            if (!finished) {
                ASSERT_EQ(host.kernel().escapedFailures().size(), failures + 1);
                EXPECT_EQ(host.kernel().escapedFailures().back(), kInjected);
                ++escaped;
            } else {
                ++caught;
            }
            EXPECT_EQ(host.kernel().frameDepth(), 0u);
            EXPECT_TRUE(host.violations().lines().empty()) << host.violations().lines().front();
            EXPECT_LE(pageView.updateDepth(), entry == "ViewerPageViewEndUpdate" || entry == "KernelPushFrame");
            EXPECT_LE(host.documents().acquiredPages(), entry == "DocModelReleasePage" ? 1u : 0u);
            CleanUp();
            if (afterwards) afterwards();
            EXPECT_TRUE(host.violations().lines().empty()) << "afterwards: " << host.violations().lines().front();
            if (HasFailure()) return;
        }
        EXPECT_GT(escaped, 0);
        EXPECT_EQ(caught > 0, displayFrames);
    }
};

TEST_F(ToolbarFailures, ShowingPassesEveryFailureOnAndLeavesNothingHalfMade) {
    RunEveryCall("the first show", false, [&] { Fresh(); }, [&] { return Show(1).has_value(); },
                 [&] { ExpectWholeToolbar(); });
}

TEST_F(ToolbarFailures, ShowingAgainAfterHidingPassesEveryFailureOn) {
    RunEveryCall("a show after a hide", false,
                 [&] {
                     Fresh();
                     ASSERT_EQ(Show(1), Bool16{1});
                     ASSERT_EQ(Show(0), Bool16{1});
                 },
                 [&] { return Show(1).has_value(); }, [&] { ExpectWholeToolbar(); });
}

TEST_F(ToolbarFailures, HidingPassesEveryFailureOnAndAnotherHideFinishesIt) {
    RunEveryCall("a hide", false,
                 [&] {
                     Fresh();
                     ASSERT_EQ(Show(1), Bool16{1});
                 },
                 [&] { return Show(0).has_value(); },
                 [&] {
                     ASSERT_EQ(Show(0), Bool16{1});
                     EXPECT_EQ(Toolbar().names(), std::vector<std::string>{orvhost::kFindButtonName});
                     ExpectWholeToolbar();
                 });
}

TEST_F(ToolbarFailures, TheButtonProceduresPassOnAllButTheDisplaysFailures) {
    ASSERT_EQ(Show(1), Bool16{1});
    const auto prepare = [&] {
        DropStates();
        FreeLists();
        Prepare(view, {{2, 0, 1}, {5, 0, 1}, {5, 9, 1}, {9, 0, 1}}, ModeByPage, 1, 0, 5);
    };
    const struct {
        const char* name;
        const char* button;
    } procedures[] = {
        {"Prev pressed", kPrevButtonName},
        {"Next pressed", kNextButtonName},
    };
    for (const auto& p : procedures) {
        const orvhost::ToolButtonRecord* button = Button(p.button);
        auto execute = reinterpret_cast<ButtonExecuteProc>(button->execute.proc);
        RunEveryCall(p.name, true, prepare, [&] { return orvhost::CallPluginVoid(host.kernel(), execute, static_cast<void*>(nullptr)); },
                     nullptr);
        if (HasFailure()) return;
    }
    const struct {
        const char* name;
        HostCallback proc;
    } queries[] = {
        {"Prev enabled", Button(kPrevButtonName)->enabled.proc},
        {"Next enabled", Button(kNextButtonName)->enabled.proc},
        {"has a state", Button(kNextButtonName)->condition.proc},
    };
    for (const auto& q : queries) {
        auto query = reinterpret_cast<ButtonQueryProc>(q.proc);
        RunEveryCall(q.name, false, prepare,
                     [&] { return orvhost::CallPlugin(host.kernel(), query, static_cast<void*>(nullptr)).has_value(); }, nullptr);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace lumiver::test
