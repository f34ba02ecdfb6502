// The navigation suites' fixture: the display fixture with a client whose
// notify and release procedures record what they hear and may act on the
// highlighting from inside the call, as another plug-in may.
#pragma once

#include <functional>
#include <vector>

#include "display/navigation.h"
#include "display_support.h"
#include "host/model/events.h"

namespace lumiver::test {

// One notification, with the position the client could read at that time.
struct Heard {
    std::uint32_t step;
    std::uint32_t entry;
    std::uint16_t hit;
    bool operator==(const Heard&) const = default;
};

inline void PrintTo(const Heard& h, std::ostream* os) {
    *os << "{step " << h.step << " at " << h.entry << ", " << h.hit << "}";
}

struct Released {
    DocView view;
    HighlightList* list;
    std::uintptr_t clientData;
};

class NavigationTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        client_ = this;
    }
    void TearDown() override {
        client_ = nullptr;
        DisplayTest::TearDown();
    }

    static void ORVANNE_CALL NotifyProc(DocView on, HighlightList* list, std::uint32_t step,
                                        std::uintptr_t) {
        NavigationTest* self = client_;
        const HighlightState* state = HighlightStateLookup(on);
        EXPECT_NE(state, nullptr) << "the client is told while the state exists";
        if (state == nullptr) return;
        EXPECT_EQ(list, state->hitList) << "the client is told of the state's own list";
        self->heard.push_back({step, state->currentEntry, state->currentHit});
        if (self->onNotify) self->onNotify(on, list, step);
    }
    static void ORVANNE_CALL ReleaseProc(DocView on, HighlightList* list, std::uintptr_t clientData) {
        NavigationTest* self = client_;
        EXPECT_TRUE(self->host.allocator().isLive(list)) << "the list is intact while the client hears of it";
        self->released.push_back({on, list, clientData});
        if (self->onRelease) self->onRelease(on, list);
    }
    static HostCallback Notifier() { return reinterpret_cast<HostCallback>(&NotifyProc); }
    static HostCallback Releaser() { return reinterpret_cast<HostCallback>(&ReleaseProc); }

    // Shows the hits on `on` with the recording client and puts the state at
    // the given mode and position, the page view showing `viewed`; then
    // forgets what the viewer and the client recorded so far.
    HighlightState* Prepare(DocView on, const std::vector<Hit>& hits, std::uint32_t mode,
                            std::uint32_t entry = 0, std::uint16_t hit = 0, std::int32_t viewed = 0,
                            bool withNotify = true, std::uintptr_t clientData = 0) {
        EXPECT_EQ(ShowWords(on, List(hits, clientData), 0, nullptr, 2, withNotify ? Notifier() : nullptr,
                            Releaser()),
                  1);
        HighlightState* state = HighlightStateLookup(on);
        EXPECT_NE(state, nullptr);
        state->stepMode = mode;
        state->currentEntry = entry;
        state->currentHit = hit;
        orvhost::PageViewRecord& record = host.views().pageView(on);
        EXPECT_EQ(record.goToPage(viewed), 0);
        record.clearRecord();
        host.events().dropPending();
        heard.clear();
        released.clear();
        return state;
    }

    bool Step(DocView on, std::uint32_t step) {
        return orvhost::CallPluginVoid(host.kernel(), &HighlightsStep, on, step);
    }
    bool Remove(DocView on, HighlightList* list) {
        return orvhost::CallPluginVoid(host.kernel(), &HighlightsRemove, on, list);
    }

    // The position of the view's state, or (-1, -1) without one.
    std::pair<long long, int> Position(DocView on) {
        const HighlightState* state = HighlightStateLookup(on);
        if (state == nullptr) return {-1, -1};
        return {state->currentEntry, state->currentHit};
    }

    // Whether the step showed anything: any page change, scroll, drawing or
    // update bracket on the page view.
    static bool ShowedAnything(const orvhost::PageViewRecord& record) {
        return !record.pagesShown().empty() || !record.scrolls().empty() || !record.drawn().empty() ||
               record.bracketsOpened() != 0;
    }

    std::vector<Heard> heard;
    std::vector<Released> released;
    std::function<void(DocView, HighlightList*, std::uint32_t)> onNotify;
    std::function<void(DocView, HighlightList*)> onRelease;

private:
    static inline NavigationTest* client_ = nullptr;
};

}  // namespace lumiver::test
