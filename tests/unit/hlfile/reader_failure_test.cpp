// The reader over the example file with a failure at every step, one at a
// time: every allocation refused, and a raise at every viewer call. Whatever
// happens, no block, frame or word finder is left behind. A raise inside the
// reader's word-finder frames or the display's own frames is caught there;
// any other raise goes on to the viewer's frame, with its code, after the
// reader has freed its list and its working copy.
#include "boundary/alloc.h"
#include "host/entries/entries.h"
#include "reader_support.h"

namespace lumiver::test {
namespace {

constexpr ErrorCode kInjected = 0x0BAD;

struct Call {
    std::string entry;
    int depth;  // the plug-in's frames pushed when the call was made
};

class ReaderFailures : public ReaderTest {
protected:
    // The calls of an open, with the frame depth of each.
    static std::vector<Call> WithDepths(const std::vector<std::string>& entries) {
        std::vector<Call> out;
        int depth = 0;
        for (const std::string& entry : entries) {
            out.push_back({entry, depth});
            if (entry == "KernelPushFrame") ++depth;
            if (entry == "KernelPopFrame") --depth;
        }
        return out;
    }

    // So that every run makes the same calls: the first read makes the
    // callbacks and asks for the atoms, which later reads reuse.
    static void ForgetCallbacks() {
        gState.readerNotifyCallback = nullptr;
        gState.readerReleaseCallback = nullptr;
        gState.stateAtom = {};
        gState.paramKeyOrvakivAtom = {};
        gState.paramKeyXmlAtom = {};
    }

    // Gives back what a failed run left to the viewer, then checks that
    // nothing of the plug-in's is left.
    void CleanUpAndCheck(std::size_t blocks) {
        DropStates();
        EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "blocks left";
        EXPECT_EQ(host.kernel().frameDepth(), 0u) << "frames left";
        EXPECT_TRUE(host.violations().empty())
            << (host.violations().lines().empty() ? "" : host.violations().lines()[0]);
    }

    const std::vector<Hit> kExampleHits = {{3, 120, 2}, {3, 417, 1}, {7, 15, 3}};
};

TEST_F(ReaderFailures, EveryAllocationRefusedLeavesNothingBehind) {
    const std::size_t blocks = host.allocator().liveBlocks();
    const std::size_t before = host.allocator().requests().size();
    Outcome baseline = Open(kExampleFile);
    ASSERT_EQ(baseline.hits, kExampleHits);
    const std::size_t requests = host.allocator().requests().size() - before;
    ASSERT_GE(requests, 4u) << "the copy, the list, a page array and a hit array at least";
    CleanUpAndCheck(blocks);

    for (std::size_t k = 1; k <= requests; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " refused");
        const std::size_t failures = host.kernel().escapedFailures().size();
        const std::size_t first = host.allocator().requests().size();
        host.allocator().failAt(k);
        Outcome out = Open(kExampleFile);
        host.allocator().stopFailing();
        if (out.handled.has_value()) {
            EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        } else {
            // Only ZeroAllocOrRaise reports a refusal with a raise.
            ASSERT_EQ(host.kernel().escapedFailures().size(), failures + 1);
            EXPECT_EQ(host.kernel().escapedFailures().back(), kErrorNoMemory);
        }
        if (k == 1) {
            // The working copy: nothing read, nothing else asked.
            EXPECT_EQ(host.allocator().requests().size(), first + 1);
            EXPECT_EQ(out.state, nullptr);
        }
        if (out.state != nullptr) {
            // Hits that could not be stored are missing; the others keep
            // their order.
            std::size_t at = 0;
            for (const Hit& hit : out.hits) {
                while (at < kExampleHits.size() && !(kExampleHits[at] == hit)) ++at;
                EXPECT_LT(at, kExampleHits.size()) << "an unexpected hit";
            }
        }
        EXPECT_EQ(host.documents().wordFinders().live(), 0u);
        CleanUpAndCheck(blocks);
        if (HasFailure()) return;
    }
}

TEST_F(ReaderFailures, ARaiseAtEveryViewerCallIsCaughtOrPassedOnWithNothingLeft) {
    const struct {
        const char* what;
        std::string file;
        int answer;  // to the question, when it is asked
    } cases[] = {
        {"a version the viewer can make", kExampleFile, 0},
        {"a version it cannot make, shown anyway",
         "<XML>\n<Body version=7 mode=active>\n<highlights>\n<loc pg=3 pos=500 "
         "len=1>\n</highlights>\n</Body>",
         1},
        {"characters",
         "<XML>\n<Body Units=characters>\n<highlights>\n<loc pg=1 pos=9 len=4>\n</Body>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t blocks = host.allocator().liveBlocks();
        if (c.answer != 0) host.alerts().answerWith(c.answer);
        ForgetCallbacks();
        Outcome baseline = Open(c.file);
        ASSERT_NE(baseline.state, nullptr);
        const std::vector<Call> calls = WithDepths(baseline.entries);
        CleanUpAndCheck(blocks);

        int caught = 0;
        int passed = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const Call& call = calls[k];
            if (!orvhost::EntryMayRaise(call.entry)) continue;
            SCOPED_TRACE("a raise at call " + std::to_string(k) + ", " + call.entry + " at depth " +
                         std::to_string(call.depth));
            const std::size_t failures = host.kernel().escapedFailures().size();
            ForgetCallbacks();
            host.alerts().clearAnswers();
            if (c.answer != 0) host.alerts().answerWith(c.answer);
            const std::uint64_t mark = host.log().callCount();
            host.log().raiseAtCall(mark + k + 1, kInjected);
            Outcome out = Open(c.file);
            host.log().stopRaising();
            ASSERT_GT(out.entries.size(), k);
            ASSERT_EQ(out.entries[k], call.entry) << "the run took the baseline's way to the raise";

            // Depth 1 is the reader's own frame around the whole reading,
            // which frees and raises again; deeper frames catch.
            const bool caughtInside = call.depth >= 2;
            EXPECT_EQ(out.handled.has_value(), caughtInside);
            EXPECT_EQ(host.kernel().escapedFailures().size(), failures + (caughtInside ? 0 : 1));
            if (!caughtInside) {
                EXPECT_EQ(host.kernel().escapedFailures().back(), kInjected)
                    << "the same code, raised again";
                ++passed;
            } else {
                EXPECT_EQ(out.handled, std::optional<Bool16>(1));
                ++caught;
            }
            // The viewer did not run the call it raised at: a finder it was to
            // destroy is still its own, a page it was to release still held.
            if (call.entry == "DocModelDestroyWordFinder") {
                ASSERT_EQ(host.documents().wordFinders().live(), 1u);
                const auto& finders = host.documents().wordFinders().made();
                orvhost::entries::DocModelDestroyWordFinder(
                    reinterpret_cast<WordFinder>(static_cast<std::uintptr_t>(finders.size())));
            }
            EXPECT_EQ(host.documents().wordFinders().live(), 0u) << "word finders left";
            if (call.entry == "DocModelReleasePage") {
                orvhost::OpenDocument& open = host.documents().get(document);
                for (std::int32_t page = 0; page < open.pageCount(); ++page) {
                    while (open.acquiredCount(page) > 0) {
                        orvhost::entries::DocModelReleasePage(
                            reinterpret_cast<Page>(&open.pageRecord(page)));
                    }
                }
            }
            EXPECT_EQ(host.documents().acquiredPages(), 0u);
            // A bracket the display opened stays open when the call that was
            // to close it, or to push the frame after it, raised instead.
            orvhost::PageViewRecord& pageView = host.views().pageView(out.view);
            const bool mayLeaveBracket =
                call.entry == "ViewerPageViewEndUpdate" || call.entry == "KernelPushFrame";
            EXPECT_LE(pageView.updateDepth(), mayLeaveBracket ? 1 : 0);
            while (pageView.updateDepth() > 0)
                orvhost::entries::ViewerPageViewEndUpdate(pageView.handle());
            CleanUpAndCheck(blocks);
            if (HasFailure()) return;
        }
        EXPECT_GT(caught, 0);
        EXPECT_GT(passed, 0);
    }
}

}  // namespace
}  // namespace lumiver::test
