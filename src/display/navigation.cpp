#include "display/navigation.h"

#include "display/highlights.h"

namespace lumiver {
namespace {

// Tells the client of a step. The state to go on with: the same one, or
// null when the client removed the highlighting or put another state in its
// place (the old record and its list may then be freed).
HighlightState* Notify(DocView view, HighlightState* state, std::uint32_t step) {
    if (state->notifyProc == nullptr) return state;
    const std::uint32_t serial = state->serial;
    HighlightList* list = state->hitList;
    reinterpret_cast<HighlightNotifyProc>(state->notifyProc)(view, list, step, list->clientData);
    HighlightState* again = HighlightStateLookup(view);
    return again != nullptr && again->serial == serial ? again : nullptr;
}

void NotifyAndShow(DocView view, HighlightState* state, std::uint32_t step) {
    state = Notify(view, state, step);
    if (state != nullptr) HighlightsShowCurrent(view, state, kTrue);
}

// ModeByPage at an end: every entry from the current one on whose page the
// scan takes becomes current in turn, each time told to the client with
// code 0, so the last match stays current. Then the current hits are shown,
// whether anything matched or not.
void ScanAgainstViewedPage(DocView view, HighlightState* state, StepDirection direction,
                           std::int32_t viewed) {
    for (std::uint32_t i = state->currentEntry; i < state->hitList->pageCount; ++i) {
        if (!StepScanTakes(direction, state->hitList->pages[i].page, viewed)) continue;
        state->currentHit = 0;
        state->currentEntry = i;
        state = Notify(view, state, StepNext);
        if (state == nullptr) return;
    }
    HighlightsShowCurrent(view, state, kTrue);
}

// StepNext or StepPrevious, as PlanStep has it.
void Step(DocView view, HighlightState* state, StepDirection direction) {
    const bool forward = direction == StepDirection::kForward;
    const StepPlan plan = PlanStep(state, direction, [view] { return HighlightsViewedPage(view); });
    switch (plan.kind) {
    case StepPlan::kToPosition:
        state->currentEntry = plan.entry;
        state->currentHit = plan.hit;
        NotifyAndShow(view, state, forward ? StepNext : StepPrevious);
        return;
    case StepPlan::kAtEnd:
        Notify(view, state, forward ? StepBeyondEnd : StepBeforeStart);
        return;
    case StepPlan::kScanViewedPage:
        ScanAgainstViewedPage(view, state, direction, plan.viewed);
        return;
    }
}

void StepToLast(DocView view, HighlightState* state) {
    const HighlightList* list = state->hitList;
    // A list without pages has no last entry; the position stays at (0, 0).
    if (list->pageCount == 0) {
        state->currentEntry = 0;
        state->currentHit = 0;
    } else {
        state->currentEntry = list->pageCount - 1;
        state->currentHit =
            state->stepMode == ModeByHit ? LastHit(list->pages[state->currentEntry]) : 0;
    }
    NotifyAndShow(view, state, StepLast);
}

}  // namespace

std::int32_t HighlightsViewedPage(DocView view) {
    if (view == nullptr) return 0;
    PageView pageView = ViewerGetPageView(view);
    return pageView != nullptr ? ViewerPageViewGetPageNumber(pageView) : 0;
}

void ORVANNE_CALL HighlightsStep(DocView view, std::uint32_t step) {
    HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return;
    switch (step) {
    case StepNext:
        Step(view, state, StepDirection::kForward);
        return;
    case StepPrevious:
        Step(view, state, StepDirection::kBack);
        return;
    case StepBeyondEnd:
    case StepBeforeStart:
        Notify(view, state, step);
        return;
    case StepFirst:
        state->currentEntry = 0;
        state->currentHit = 0;
        NotifyAndShow(view, state, StepFirst);
        return;
    case StepLast:
        StepToLast(view, state);
        return;
    default:
        HighlightsShowCurrent(view, state, kTrue);
        return;
    }
}

Bool16 ORVANNE_CALL HighlightsGoToHit(DocView view, std::uint32_t entry, std::uint16_t hit,
                                      Bool16 scroll) {
    HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return kFalse;
    const HighlightList* list = state->hitList;
    if (entry >= list->pageCount || hit >= list->pages[entry].hitCount) return kFalse;
    state->currentEntry = entry;
    state->currentHit = hit;
    HighlightsShowCurrent(view, state, scroll);
    return kTrue;
}

void ORVANNE_CALL HighlightsRemove(DocView view, HighlightList* list) {
    if (list == nullptr) return;
    HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr || state->hitList != list) return;
    if (HighlightsReleaseAndFree(view, state)) HighlightsShowCurrent(view, nullptr, kTrue);
}

void ORVANNE_CALL PageShownHook(PageView pageView, void*) {
    DocView view = ViewerPageViewGetDocView(pageView);
    if (view == nullptr) return;
    const HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return;
    std::uint32_t entry = 0;
    if (HighlightListFindPage(state->hitList, ViewerPageViewGetPageNumber(pageView), &entry) == 0) return;
    // The viewer reports a page again after every redraw of it, also the
    // one that scrolling to a hit of it causes. Stepping by hit, the current
    // entry's page keeps its position and has its current hit drawn, so that
    // the steps get past a page's second hit. Otherwise, and for any other
    // page with hits, the page's entry becomes current at its first hit.
    const bool keep = state->stepMode == ModeByHit && state->currentEntry == entry;
    const std::uint16_t hit = keep ? state->currentHit : 0;
    static_cast<void>(HighlightsGoToHit(view, entry, hit, kFalse));
}

void ORVANNE_CALL DocViewEventHook(DocView view, void*) {
    if (HighlightList* list = HighlightStateGetList(view)) HighlightsRemove(view, list);
}

}  // namespace lumiver
