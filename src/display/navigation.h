// Hit navigation: moving the current position of a view's highlighting
// through its hit list and showing the result, jumping to a given hit,
// removing the highlighting, and the two procedures that tie navigation to
// the viewer (the page a page view has come to show, and the document event
// after which a view's highlighting goes).
//
// After every step the client that set the highlighting hears of it through
// the state's notify procedure. A client procedure may remove the
// highlighting, show another list on the view or step it; after each call
// into one, navigation finds the state again and goes on only while it is
// the same state, so it never reads or shows a freed state or list.
#pragma once

#include <cstdint>

#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "boundary/viewer.h"

namespace lumiver {

// The step codes (StepCode) and the notify procedure's type
// (HighlightNotifyProc) are published to clients in lumiver/service.h.

// The page the view's page view shows; 0 without a view or a page view.
std::int32_t HighlightsViewedPage(DocView view);

// The rules of a step forward (StepNext) or back (StepPrevious), in one
// place: what the step does from the state's position, which the step
// itself acts on and the buttons' enabled procedures answer from.
enum class StepDirection : std::uint8_t { kForward, kBack };

struct StepPlan {
    enum Kind : std::uint8_t {
        // The position moves to (entry, hit): by hit within an entry
        // (ModeByHit), else to the next entry's first hit or the previous
        // entry's last.
        kToPosition,
        // ModeByPage at an end: the entries from the current one on whose
        // pages lie beyond the viewed page, in the step's direction, become
        // current in turn.
        kScanViewedPage,
        // ModeByHit and ModePageOnly at an end: the position stays.
        kAtEnd,
    };
    Kind kind;
    std::uint32_t entry;  // kToPosition: the new position
    std::uint16_t hit;
    std::int32_t viewed;  // kScanViewedPage: the viewed page
    bool moves;           // the position moves: kToPosition, or a scan that finds a page
};

// The last hit of an entry; 0 for an entry without hits.
inline std::uint16_t LastHit(const PageHits& entry) {
    return entry.hitCount > 0 ? static_cast<std::uint16_t>(entry.hitCount - 1) : 0;
}

// Whether the scan of a step in `direction` takes an entry on `page`.
constexpr bool StepScanTakes(StepDirection direction, std::int32_t page, std::int32_t viewed) {
    return direction == StepDirection::kForward ? viewed < page : page < viewed;
}

// The plan of one step of `state`. The viewed page is asked of viewedPage()
// only when the plan needs it (ModeByPage at an end).
template <typename ViewedPage>
StepPlan PlanStep(const HighlightState* state, StepDirection direction, ViewedPage viewedPage) {
    const HighlightList* list = state->hitList;
    const std::uint32_t entry = state->currentEntry;
    const std::uint16_t hit = state->currentHit;
    const bool byHit = state->stepMode == ModeByHit;
    if (direction == StepDirection::kForward) {
        if (byHit && entry < list->pageCount && hit + 1 < list->pages[entry].hitCount) {
            return {StepPlan::kToPosition, entry, static_cast<std::uint16_t>(hit + 1), 0, true};
        }
        if (std::uint64_t{entry} + 1 < list->pageCount) {
            return {StepPlan::kToPosition, entry + 1, 0, 0, true};
        }
    } else {
        if (byHit && hit > 0) {
            return {StepPlan::kToPosition, entry, static_cast<std::uint16_t>(hit - 1), 0, true};
        }
        if (entry > 0) {
            const std::uint32_t previous = entry - 1;
            const std::uint16_t last =
                previous < list->pageCount ? LastHit(list->pages[previous]) : 0;
            return {StepPlan::kToPosition, previous, last, 0, true};
        }
    }
    if (state->stepMode != ModeByPage) return {StepPlan::kAtEnd, entry, hit, 0, false};
    const std::int32_t viewed = viewedPage();
    bool found = false;
    for (std::uint32_t i = entry; i < list->pageCount && !found; ++i) {
        found = StepScanTakes(direction, list->pages[i].page, viewed);
    }
    return {StepPlan::kScanViewedPage, entry, hit, viewed, found};
}

// One step of the view's highlighting, told to its client and then shown
// (scrolled into view). At the ends, ModeByHit and ModePageOnly only tell the
// client (StepBeyondEnd, StepBeforeStart); ModeByPage looks for pages after
// or before the viewed page instead. Nothing without a state.
void ORVANNE_CALL HighlightsStep(DocView view, std::uint32_t step);

// Makes (entry, hit) current and shows it, scrolled into view or drawn in
// the state's colour; the client is not told. 0, with nothing changed,
// without a state or for a position outside the list.
Bool16 ORVANNE_CALL HighlightsGoToHit(DocView view, std::uint32_t entry, std::uint16_t hit,
                                      Bool16 scroll);

// Removes the view's highlighting when `list` is the state's own list (the
// one HighlightStateGetList gives): the client's release procedure, the list
// freed, the state removed, the page view redrawn without highlights. Any
// other list, null included, changes nothing.
void ORVANNE_CALL HighlightsRemove(DocView view, HighlightList* list);

// Registered with the viewer for its page views: the page the page view
// shows, when it has hits, becomes current at its first hit and its hits
// are drawn in the state's colour. Stepping by hit (ModeByHit), the current
// entry's page keeps its current hit instead.
void ORVANNE_CALL PageShownHook(PageView pageView, void* clientData);

// Registered with the viewer for its document event 8: the view's
// highlighting is removed.
void ORVANNE_CALL DocViewEventHook(DocView view, void* clientData);

}  // namespace lumiver
