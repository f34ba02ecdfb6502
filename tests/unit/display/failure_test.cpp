// A raise injected at every viewer call of every display operation, one call
// at a time. Whether the failure reaches the caller is decided by where the
// call lies: inside a frame of the plug-in it is caught there and cleaned up
// after; outside every frame (the operations' own set-up and tear-down calls,
// and all of setting highlights' own calls) it goes on to the caller. Either
// way no frame stays pushed and nothing the plug-in allocated is lost.
#include <functional>

#include "display/navigation.h"
#include "display_support.h"
#include "host/entries/entries.h"

namespace lumiver::test {
namespace {

constexpr ErrorCode kInjected = 0x0BAD;

struct Call {
    std::string entry;
    int depth;     // frames of the plug-in pushed when the call was made
    int topFrame;  // which of the run's outermost frames it lies in, counted from 0; -1 for none
};

struct Trial {
    DocView view = nullptr;
    orvhost::PageViewRecord* record = nullptr;
    HighlightState* state = nullptr;
    const HighlightList* list = nullptr;
    TextSelection selection = nullptr;
    bool finished = false;         // nothing escaped
    std::optional<Bool16> result;  // of the operations that give one
    std::uint32_t totalHits = 0;   // of the list shown
};

struct Scenario {
    const char* name;
    std::function<void(Trial&)> prepare;
    std::function<void(Trial&)> run;
    // What a run that caught its failure must still have done.
    std::function<void(const Trial&)> caught;
    // The run's first outermost frame cleans up and passes its failures on
    // to the caller, though the frames inside it catch theirs.
    bool firstFramePassesOn = false;
};

class Failures : public DisplayTest {
protected:
    // A fresh view for every run, so that each run makes the same calls.
    void Fresh(Trial& t) {
        t.view = host.views().open(document);
        t.record = &host.views().pageView(t.view);
    }
    void WithState(Trial& t, const std::vector<Hit>& hits, std::uint32_t mode = ModeByPage,
                   HostCallback release = nullptr) {
        Fresh(t);
        ASSERT_EQ(ShowWords(t.view, List(hits), 0, nullptr, 2, nullptr, release), 1);
        t.state = HighlightStateLookup(t.view);
        t.state->stepMode = mode;
        t.state->color = ViewerColor{1, 0, {0, 0, kFixedOne, 0}};
        t.record->clearRecord();
    }

    // The calls of one run from `mark` on, with the depth of frames each was
    // made at.
    std::vector<Call> CallsSince(std::uint64_t mark) const {
        std::vector<Call> out;
        int depth = 0;
        int outermost = -1;
        for (const orvhost::CallRecord& call : host.log().calls()) {
            if (call.number <= mark) continue;
            out.push_back({call.entry, depth, depth > 0 ? outermost : -1});
            if (call.entry == "KernelPushFrame" && depth++ == 0) ++outermost;
            if (call.entry == "KernelPopFrame") --depth;
        }
        return out;
    }

    // Undoes what a failed run left to the viewer, so that the next run and
    // the fixture's checks start clean.
    void CleanUp(Trial& t) {
        while (t.record->updateDepth() > 0) orvhost::entries::ViewerPageViewEndUpdate(t.record->handle());
        orvhost::OpenDocument& open = host.documents().get(document);
        for (std::int32_t page = 0; page < open.pageCount(); ++page) {
            while (open.acquiredCount(page) > 0) {
                orvhost::entries::DocModelReleasePage(reinterpret_cast<Page>(&open.pageRecord(page)));
            }
        }
        DropStates();
        FreeLists();
    }

    void RunEveryCall(const Scenario& s) {
        SCOPED_TRACE(s.name);
        Trial baseline;
        s.prepare(baseline);
        const std::uint64_t start = host.log().callCount();
        s.run(baseline);
        ASSERT_TRUE(baseline.finished) << "without a raise nothing escapes";
        const std::vector<Call> calls = CallsSince(start);
        CleanUp(baseline);

        int caught = 0;
        int escaped = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const Call& call = calls[k];
            if (!orvhost::EntryMayRaise(call.entry)) continue;
            SCOPED_TRACE("a raise at call " + std::to_string(k) + ", " + call.entry + " at depth " +
                         std::to_string(call.depth));
            const std::size_t blocks = host.allocator().liveBlocks();
            const std::size_t failures = host.kernel().escapedFailures().size();
            Trial t;
            s.prepare(t);
            const std::uint64_t mark = host.log().callCount();
            host.log().raiseAtCall(mark + k + 1, kInjected);
            s.run(t);
            host.log().stopRaising();
            const std::vector<Call> made = CallsSince(mark);
            ASSERT_GT(made.size(), k);
            ASSERT_EQ(made[k].entry, call.entry) << "the run took the baseline's way to the raise";

            // The viewer did not run the call it raised at. When that call
            // was to close a bracket or release a page, or to push the frame
            // after which a bracket just opened is closed, that bracket or
            // page may stay to the viewer; nothing else may.
            const bool mayLeaveBracket =
                call.entry == "ViewerPageViewEndUpdate" || call.entry == "KernelPushFrame";
            const bool mayLeavePage = call.entry == "DocModelReleasePage";

            const int passingOn = s.firstFramePassesOn && call.topFrame == 0 ? 1 : 0;
            EXPECT_EQ(t.finished, call.depth > passingOn) << "caught inside a frame, passed on outside";
            EXPECT_EQ(host.kernel().escapedFailures().size(), failures + (t.finished ? 0 : 1));
            if (!t.finished) {
                EXPECT_EQ(host.kernel().escapedFailures().back(), kInjected);
            }
            EXPECT_EQ(host.kernel().frameDepth(), 0u);
            EXPECT_TRUE(host.violations().empty());
            EXPECT_LE(t.record->updateDepth(), mayLeaveBracket ? 1 : 0);
            EXPECT_LE(host.documents().acquiredPages(), mayLeavePage ? 1u : 0u);
            if (t.finished) {
                EXPECT_EQ(t.record->color().values[2], 0) << "the page view's colour given back";
                if (s.caught) s.caught(t);
                ++caught;
            } else {
                EXPECT_LE(StatesOf(t.view), 1u);
                ++escaped;
            }
            CleanUp(t);
            EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "nothing allocated is lost";
            if (testing::Test::HasFailure()) return;
        }
        // Every operation has calls on both sides of its frames.
        EXPECT_GT(caught, 0);
        EXPECT_GT(escaped, 0);
    }
};

TEST_F(Failures, BuildingASelectionCatchesEveryFailureInsideItsFrame) {
    RunEveryCall({"building", [&](Trial& t) { WithState(t, {{3, 0, 2}, {3, 9, 1}}); },
                  [&](Trial& t) {
                      std::optional<TextSelection> built = Build(t.view, t.state);
                      t.finished = built.has_value();
                      t.selection = built.value_or(nullptr);
                  },
                  [](const Trial& t) { EXPECT_EQ(t.selection, nullptr); }});
}

TEST_F(Failures, ShowingCatchesEveryFailureInsideItsFrame) {
    const struct {
        const char* name;
        std::vector<Hit> hits;
        std::uint32_t mode;
        bool nullState;
        Bool16 scroll;
    } cases[] = {
        {"drawn in colour", {{2, 0, 1}, {2, 5, 2}}, ModeByPage, false, 0},
        {"drawn by hit", {{2, 0, 1}, {2, 5, 2}}, ModeByHit, false, 0},
        {"scrolled into view", {{2, 500, 1}}, ModeByPage, false, 1},
        {"page only", {{4, 0, 1}}, ModePageOnly, false, 1},
        {"without hits", {}, ModeByPage, false, 0},
        {"without a state", {}, ModeByPage, true, 1},
    };
    for (const auto& c : cases) {
        RunEveryCall({c.name,
                      [&](Trial& t) {
                          if (c.nullState) {
                              Fresh(t);
                              return;
                          }
                          WithState(t, c.hits, c.mode);
                      },
                      [&](Trial& t) { t.finished = ShowCurrent(t.view, t.state, c.scroll); },
                      nullptr});
        if (HasFailure()) return;
    }
}

TEST_F(Failures, ScrollingCatchesEveryFailureInsideItsFrame) {
    RunEveryCall({"scrolling",
                  [&](Trial& t) {
                      Fresh(t);
                      Page page = orvhost::entries::DocModelAcquirePage(document, 1);
                      const HitRange range{500, 1};
                      t.selection = orvhost::entries::DocModelCreateWordSelection(page, &range, 1, 2);
                      orvhost::entries::DocModelReleasePage(page);
                  },
                  [&](Trial& t) {
                      t.finished = orvhost::CallPluginVoid(host.kernel(), &HighlightsScrollIntoView,
                                                           t.record->handle(), t.selection);
                  },
                  nullptr});
}

// A release procedure that takes no notice of what it hears.
void ORVANNE_CALL IgnoreRelease(DocView, HighlightList*, std::uintptr_t) {}

// A release procedure that asks the viewer something: a failure raised
// there is one raised by the client's procedure.
void ORVANNE_CALL AskingRelease(DocView view, HighlightList*, std::uintptr_t) {
    static_cast<void>(ViewerDocViewGetDocument(view));
}

TEST_F(Failures, SettingPassesOnTheFailuresOfItsOwnCallsAndCatchesTheRest) {
    const struct {
        const char* name;
        std::vector<Hit> hits;
    } cases[] = {
        {"over an old state, scrolled", {{6, 450, 3}, {7, 0, 1}}},
        {"a list without pages", {}},
    };
    for (const auto& c : cases) {
        RunEveryCall({c.name,
                      [&](Trial& t) {
                          WithState(t, {{1, 0, 1}, {1, 20, 1}});
                          t.list = List(c.hits);
                          t.totalHits = t.list->totalHits;
                      },
                      [&](Trial& t) {
                          t.result = ShowWords(t.view, t.list, 1);
                          t.finished = t.result.has_value();
                      },
                      [](const Trial& t) {
                          EXPECT_EQ(t.result, 1);
                          EXPECT_NE(HighlightStateLookup(t.view), nullptr);
                          EXPECT_EQ(HighlightStateGetList(t.view)->totalHits, t.totalHits);
                      }});
        if (HasFailure()) return;
    }
}

// The view's own list shown again is copied before the old state goes, so
// a copy is held while the old state's selection is built (and its page
// released), its area invalidated and the client's release procedure runs.
// A failure raised in any of them still passes on to the caller, and frees
// the copy on its way.
TEST_F(Failures, SettingTheViewsOwnListAgainLosesNoCopyToAnyFailure) {
    RunEveryCall({"the view's own list",
                  [&](Trial& t) {
                      WithState(t, {{1, 0, 1}, {1, 20, 1}, {4, 3, 2}}, ModeByPage,
                                reinterpret_cast<HostCallback>(&AskingRelease));
                      t.list = HighlightStateGetList(t.view);
                      t.totalHits = t.list->totalHits;
                  },
                  [&](Trial& t) {
                      t.result = ShowWords(t.view, t.list, 1);
                      t.finished = t.result.has_value();
                  },
                  [](const Trial& t) {
                      EXPECT_EQ(t.result, 1);
                      ASSERT_NE(HighlightStateLookup(t.view), nullptr);
                      EXPECT_EQ(HighlightStateGetList(t.view)->totalHits, t.totalHits);
                  },
                  true});
}

// Every allocation refused in turn while the view's own list is shown
// again: the old state goes all the same, and either the new one is stored
// (1) or nothing is (0); no block outlives the show.
TEST_F(Failures, SettingTheViewsOwnListAgainLosesNoBlockToARefusedAllocation) {
    const std::vector<Hit> hits = {{1, 0, 1}, {1, 20, 1}, {4, 3, 2}};
    const std::size_t blocks = host.allocator().liveBlocks();
    Trial baseline;
    WithState(baseline, hits);
    const std::size_t before = host.allocator().requests().size();
    ASSERT_EQ(ShowWords(baseline.view, HighlightStateGetList(baseline.view)), 1);
    const std::size_t requests = host.allocator().requests().size() - before;
    ASSERT_GE(requests, 4u) << "the copy's record, pages and hits, and the registry's entry";
    CleanUp(baseline);
    ASSERT_EQ(host.allocator().liveBlocks(), blocks);

    for (std::size_t n = 1; n <= requests; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
        Trial t;
        WithState(t, hits);
        host.allocator().failAt(n);
        std::optional<Bool16> shown = ShowWords(t.view, HighlightStateGetList(t.view));
        host.allocator().stopFailing();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(StatesOf(t.view), *shown != 0 ? 1u : 0u);
        if (*shown != 0) {
            EXPECT_EQ(HighlightStateGetList(t.view)->totalHits, 3u);
        }
        CleanUp(t);
        EXPECT_EQ(host.allocator().liveBlocks(), blocks);
    }
}


// Removing the highlighting: the failures of its own calls go on to the
// caller, those inside the redraw's frame are caught. Either way the view
// keeps its state with the whole list, or has none; a state still held
// whose list is freed would have that list freed again when the view goes.
TEST_F(Failures, RemovingNeverLeavesTheViewAStateWhoseListIsFreed) {
    const struct {
        const char* name;
        HostCallback release;
    } cases[] = {
        {"with a release procedure", reinterpret_cast<HostCallback>(&IgnoreRelease)},
        {"without one", nullptr},
    };
    for (const auto& c : cases) {
        RunEveryCall({c.name,
                      [&](Trial& t) {
                          WithState(t, {{2, 0, 1}, {5, 3, 1}}, ModeByPage, c.release);
                      },
                      [&](Trial& t) {
                          t.finished =
                              orvhost::CallPluginVoid(host.kernel(), &HighlightsRemove, t.view, t.state->hitList);
                          // Read from the registry itself: a lookup would be a
                          // viewer call of the run.
                          for (StateRegistryEntry* e = gState.stateRegistry; e != nullptr;
                               e = e->next) {
                              if (e->key != t.view) continue;
                              const auto* held = static_cast<const HighlightState*>(e->data);
                              if (host.allocator().isLive(held->hitList)) break;
                              ADD_FAILURE() << "the view's state holds a list that is freed";
                              // Dropped without its list, so the clean-up does
                              // not free it a second time.
                              StateRegistryRemove(e->key, e->keyAtom1, e->keyAtom2);
                              break;
                          }
                      },
                      [&](const Trial& t) {
                          EXPECT_EQ(StatesOf(t.view), 0u) << "removed before the redraw";
                      }});
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace lumiver::test
