#include "display/navigation.h"

#include "boundary/atoms.h"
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

// The page the view's page view shows; 0 for a view without one, which
// then is not handed to the viewer.
std::int32_t ViewedPage(DocView view) {
    PageView pageView = ViewerGetPageView(view);
    return pageView != nullptr ? ViewerPageViewGetPageNumber(pageView) : 0;
}

// The last hit of an entry; 0 for an entry without hits.
std::uint16_t LastHit(const PageHits& entry) {
    return entry.hitCount > 0 ? static_cast<std::uint16_t>(entry.hitCount - 1) : 0;
}

bool HasNextEntry(const HighlightState* state) {
    return std::uint64_t{state->currentEntry} + 1 < state->hitList->pageCount;
}

// ModeByPage at an end: every entry from the current one on whose page
// passes the test against the viewed page becomes current in turn, each
// time told to the client with code 0, so the last match stays current.
// Then the current hits are shown, whether anything matched or not.
template <typename Matches>
void ScanAgainstViewedPage(DocView view, HighlightState* state, Matches matches) {
    const std::int32_t viewed = ViewedPage(view);
    for (std::uint32_t i = state->currentEntry; i < state->hitList->pageCount; ++i) {
        if (!matches(state->hitList->pages[i].page, viewed)) continue;
        state->currentHit = 0;
        state->currentEntry = i;
        state = Notify(view, state, StepNext);
        if (state == nullptr) return;
    }
    HighlightsShowCurrent(view, state, kTrue);
}

void StepForward(DocView view, HighlightState* state) {
    const HighlightList* list = state->hitList;
    if (state->stepMode == ModeByHit && state->currentEntry < list->pageCount &&
        state->currentHit + 1 < list->pages[state->currentEntry].hitCount) {
        ++state->currentHit;
        NotifyAndShow(view, state, StepNext);
        return;
    }
    if (HasNextEntry(state)) {
        ++state->currentEntry;
        state->currentHit = 0;
        NotifyAndShow(view, state, StepNext);
        return;
    }
    if (state->stepMode != ModeByPage) {
        Notify(view, state, StepBeyondEnd);
        return;
    }
    ScanAgainstViewedPage(view, state, [](std::int32_t page, std::int32_t viewed) { return viewed < page; });
}

void StepBack(DocView view, HighlightState* state) {
    const HighlightList* list = state->hitList;
    if (state->stepMode == ModeByHit && state->currentHit > 0) {
        --state->currentHit;
        NotifyAndShow(view, state, StepPrevious);
        return;
    }
    if (state->currentEntry > 0) {
        --state->currentEntry;
        state->currentHit =
            state->currentEntry < list->pageCount ? LastHit(list->pages[state->currentEntry]) : 0;
        NotifyAndShow(view, state, StepPrevious);
        return;
    }
    if (state->stepMode != ModeByPage) {
        Notify(view, state, StepBeforeStart);
        return;
    }
    ScanAgainstViewedPage(view, state, [](std::int32_t page, std::int32_t viewed) { return page < viewed; });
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

void ORVANNE_CALL HighlightsStep(DocView view, std::uint32_t step) {
    HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return;
    switch (step) {
    case StepNext:
        StepForward(view, state);
        return;
    case StepPrevious:
        StepBack(view, state);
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
    if (state->releaseProc != nullptr) {
        const std::uint32_t serial = state->serial;
        const auto release = reinterpret_cast<HighlightReleaseProc>(state->releaseProc);
        // Heard once: a removal or a show from inside the procedure finds no
        // release procedure left to call on this state.
        state->releaseProc = nullptr;
        release(view, list, list->clientData);
        state = HighlightStateLookup(view);
        // The client removed the highlighting itself or showed another list
        // in its place; the view keeps what the client left.
        if (state == nullptr || state->serial != serial) return;
    }
    // The atom before the list is freed: a failure the viewer raises while
    // it is asked for then leaves the state with its whole list, never a
    // state holding a freed list that would be freed again later.
    const Atom kiv = AtomOnce(&gState.stateAtom, kStateAtomName);
    HighlightListFree(state->hitList);
    StateRegistryRemove(view, kiv, kiv);
    HighlightsShowCurrent(view, nullptr, kTrue);
}

void ORVANNE_CALL PageShownHook(PageView pageView, void*) {
    DocView view = ViewerPageViewGetDocView(pageView);
    if (view == nullptr) return;
    const HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return;
    std::uint32_t entry = 0;
    if (HighlightListFindPage(state->hitList, ViewerPageViewGetPageNumber(pageView), &entry) == 0) return;
    // The viewer reports a page again after every redraw of it, also the
    // one that scrolling to a hit of it causes: the current entry's page
    // keeps its position and has its current hits drawn, so that stepping
    // by hit gets past a page's second hit. Any other page with hits
    // becomes current at its first hit.
    const std::uint16_t hit = state->currentEntry == entry ? state->currentHit : 0;
    static_cast<void>(HighlightsGoToHit(view, entry, hit, kFalse));
}

void ORVANNE_CALL DocViewEventHook(DocView view, void*) {
    if (HighlightList* list = HighlightStateGetList(view)) HighlightsRemove(view, list);
}

}  // namespace lumiver
