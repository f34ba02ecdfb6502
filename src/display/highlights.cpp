#include "display/highlights.h"

#include <cstring>
#include <limits>

#include "boundary/atoms.h"
#include "boundary/guarded.h"

namespace lumiver {
namespace {

// ---- Building a selection ---------------------------------------------------

struct SelectionWork {
    DocView view;
    const HighlightState* state;
    std::int32_t page;
    const HitRange* ranges;
    std::uint32_t count;
    Page acquired;  // set once the page is acquired, so that a failure releases it
    TextSelection selection;
};

void BuildSelectionWork(void* context) {
    auto* work = static_cast<SelectionWork*>(context);
    PageView pageView = ViewerGetPageView(work->view);
    if (pageView != nullptr) ViewerPageViewGoToPage(pageView, work->page);
    Document document = ViewerDocViewGetDocument(work->view);
    work->acquired = DocModelAcquirePage(document, work->page);
    if (work->state->units == UnitsCharacters) {
        work->selection = DocModelCreateCharSelection(work->acquired, work->ranges, work->count);
    } else {
        work->selection = DocModelCreateWordSelection(work->acquired, work->ranges, work->count,
                                                      work->state->wordFinderVersion);
    }
}

// ---- Showing the current hits -----------------------------------------------

struct ShowWork {
    DocView view;
    const HighlightState* state;
    Bool16 scroll;
    PageView pageView;
    Bool16 bracketOpen;
    // While the state's colour is set on the page view: the colour to give
    // back, also when drawing fails.
    Bool16 colorChanged;
    ViewerColor savedColor;
};

void ShowStateWork(ShowWork* work) {
    PageView pageView = work->pageView;
    const HighlightState* state = work->state;
    if (state == nullptr) {
        ViewerPageViewInvalidateArea(pageView, nullptr);
        return;
    }
    const HighlightList* list = state->hitList;
    if (list->totalHits == 0) {
        ViewerPageViewGoToPage(pageView, 0);
        return;
    }
    if (state->stepMode == ModePageOnly) {
        if (state->currentEntry < list->pageCount) {
            ViewerPageViewGoToPage(pageView, list->pages[state->currentEntry].page);
        }
        return;
    }
    TextSelection selection = HighlightsBuildSelection(work->view, state);
    if (selection == nullptr) return;
    if (work->scroll != 0) {
        HighlightsScrollIntoView(pageView, selection);
        return;
    }
    ViewerPageViewGetColor(pageView, &work->savedColor);
    ViewerPageViewSetColor(pageView, &state->color);
    work->colorChanged = kTrue;
    ViewerPageViewDrawSelection(pageView, selection);
    ViewerPageViewSetColor(pageView, &work->savedColor);
    work->colorChanged = kFalse;
}

void ShowCurrentWork(void* context) {
    auto* work = static_cast<ShowWork*>(context);
    work->pageView = ViewerGetPageView(work->view);
    ViewerPageViewBeginUpdate(work->pageView);
    work->bracketOpen = kTrue;
    if (work->pageView != nullptr) ShowStateWork(work);
    ViewerPageViewEndUpdate(work->pageView);
    work->bracketOpen = kFalse;
}

// ---- Scrolling -----------------------------------------------------------------

struct ScrollWork {
    PageView pageView;
    TextSelection selection;
};

void ScrollIntoViewWork(void* context) {
    auto* work = static_cast<ScrollWork*>(context);
    ViewerPageViewGoToPage(work->pageView, DocModelSelectionGetPage(work->selection));
    DeviceRect aperture;
    ViewerPageViewGetAperture(work->pageView, &aperture);
    FixedRect bounds;
    DocModelSelectionGetBounds(work->selection, &bounds);
    FixedMatrix matrix;
    ViewerPageViewGetPageToDeviceMatrix(work->pageView, &matrix);
    UtilityTransformRect(&bounds, &matrix, &bounds);
    std::int16_t x = 0;
    std::int16_t y = 0;
    if (HighlightsScrollTarget(aperture, bounds, &x, &y) != 0) {
        ViewerPageViewScrollTo(work->pageView, x, y);
    }
}

// Device coordinates reach the viewer as 16-bit numbers. One beyond that
// range is held at its end: wrapping round would send the view to the far
// side of the page.
std::int16_t Cut16(std::int64_t value) {
    constexpr std::int64_t low = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(value < low ? low : value > high ? high : value);
}

// Wide enough that neither the rounding of a value near the top of the fixed
// range nor the differences below can overflow.
std::int64_t FixedFloor(Fixed value) { return std::int64_t{value} >> 16; }
std::int64_t FixedCeiling(Fixed value) { return (std::int64_t{value} + 0xFFFF) >> 16; }

// Where the box's near edge goes along one axis: so that the box is centred
// when it is narrower than the aperture, else 10 units in from its edge.
std::int64_t ScrollEdge(std::int64_t boxNear, std::int64_t boxFar, std::int64_t apertureNear,
                        std::int64_t apertureFar) {
    const std::int64_t room = apertureFar - apertureNear;
    const std::int64_t size = boxFar - boxNear;
    return size < room ? boxNear - (room - size) / 2 : boxNear - 10;
}

// ---- Setting highlights ----------------------------------------------------------

// Takes the old highlight off the view, lets the client hear that its list
// goes, and drops the state (HighlightsReleaseAndFree).
void DiscardState(DocView view, PageView pageView, HighlightState* old) {
    TextSelection selection = HighlightsBuildSelection(view, old);
    if (selection != nullptr && pageView != nullptr) {
        ViewerPageViewInvalidateSelection(pageView, selection);
    }
    static_cast<void>(HighlightsReleaseAndFree(view, old));
}

// Until the view has no state: a release procedure may have shown another
// list on it, which goes the same way.
void DiscardStates(DocView view, PageView pageView) {
    while (HighlightState* old = HighlightStateLookup(view)) DiscardState(view, pageView, old);
}

// Showing the view's own list again: the discard frees that list, so it is
// copied first, and the copy is held while viewer calls and the client's
// release procedure run. It is made inside the frame, so that a failure
// raised anywhere from the frame's push on finds it in the record.
struct OwnListWork {
    DocView view;
    PageView pageView;
    const HighlightList* list;
    HighlightList* copy;
};

void CopyThenDiscardWork(void* context) {
    auto* work = static_cast<OwnListWork*>(context);
    work->copy = HighlightListCopy(work->list);
    DiscardStates(work->view, work->pageView);
}

}  // namespace

bool HighlightsReleaseAndFree(DocView view, HighlightState* state) {
    if (state->releaseProc != nullptr) {
        const std::uint32_t serial = state->serial;
        const auto release = reinterpret_cast<HighlightReleaseProc>(state->releaseProc);
        HighlightList* list = state->hitList;
        // Heard once: a removal or a show from inside the procedure finds
        // no release procedure left to call on this state.
        state->releaseProc = nullptr;
        release(view, list, list->clientData);
        state = HighlightStateLookup(view);
        // The client removed the highlighting itself or showed another list
        // in its place; the view keeps what the client left.
        if (state == nullptr || state->serial != serial) return false;
    }
    // The atom before the list is freed: a failure the viewer raises while
    // it is asked for then leaves the state with its whole list, never a
    // state holding a freed list that would be freed again later.
    const Atom kiv = AtomOnce(&gState.stateAtom, kStateAtomName);
    HighlightListFree(state->hitList);
    StateRegistryRemove(view, kiv, kiv);
    return true;
}

TextSelection HighlightsBuildSelection(DocView view, const HighlightState* state) {
    const HighlightList* list = state->hitList;
    if (state->currentEntry >= list->pageCount) return nullptr;
    const PageHits& entry = list->pages[state->currentEntry];
    SelectionWork work{view, state, entry.page, entry.hits, 0, nullptr, nullptr};
    switch (state->stepMode) {
    case ModeByPage:
        work.count = entry.hitCount;
        break;
    case ModeByHit:
        if (state->currentHit >= entry.hitCount) return nullptr;
        work.ranges = entry.hits + state->currentHit;
        work.count = 1;
        break;
    case ModePageOnly:
        break;
    default:
        return nullptr;
    }
    if (GuardedCall(&BuildSelectionWork, &work) == 0) {
        // The failure ends here; its code is asked for and let go.
        static_cast<void>(KernelGetErrorCode());
        if (work.acquired != nullptr) DocModelReleasePage(work.acquired);
        return nullptr;
    }
    if (work.acquired != nullptr) DocModelReleasePage(work.acquired);
    return work.selection;
}

void HighlightsShowCurrent(DocView view, const HighlightState* state, Bool16 scroll) {
    ShowWork work{view, state, scroll, nullptr, kFalse, kFalse, {}};
    if (GuardedCall(&ShowCurrentWork, &work) != 0) return;
    if (work.colorChanged != 0) ViewerPageViewSetColor(work.pageView, &work.savedColor);
    if (work.bracketOpen != 0) ViewerPageViewEndUpdate(work.pageView);
}

void HighlightsScrollIntoView(PageView pageView, TextSelection selection) {
    ViewerPageViewBeginUpdate(pageView);
    ScrollWork work{pageView, selection};
    if (GuardedCall(&ScrollIntoViewWork, &work) == 0) static_cast<void>(KernelGetErrorCode());
    ViewerPageViewEndUpdate(pageView);
}

Bool16 HighlightsScrollTarget(const DeviceRect& aperture, const FixedRect& box, std::int16_t* x,
                              std::int16_t* y) {
    const std::int32_t left = Cut16(FixedFloor(box.x0));
    const std::int32_t top = Cut16(FixedFloor(box.y1));
    const std::int32_t right = Cut16(FixedCeiling(box.x1));
    const std::int32_t bottom = Cut16(FixedCeiling(box.y0));
    // A box that touches an edge of the aperture counts as not visible: the
    // edge may cut it.
    const bool visible = aperture.left < left && left <= aperture.right &&
                         aperture.top < top && top <= aperture.bottom &&
                         aperture.top <= bottom && bottom < aperture.bottom &&
                         aperture.left <= right && right < aperture.right;
    if (visible) return kFalse;
    *x = Cut16(ScrollEdge(left, right, aperture.left, aperture.right));
    *y = Cut16(ScrollEdge(top, bottom, aperture.top, aperture.bottom));
    return kTrue;
}

Bool16 HighlightsSet(DocView view, const HighlightList* list, std::uint32_t units,
                     HostCallback notifyProc, HostCallback releaseProc, Bool16 scroll,
                     const ViewerColor* color, std::uint16_t wordFinderVersion) {
    if (list == nullptr) return kFalse;
    PageView pageView = ViewerGetPageView(view);
    const Atom kiv = AtomOnce(&gState.stateAtom, kStateAtomName);
    // The registry keeps a byte copy of this record, padding included, so
    // every byte is zero before the fields are set.
    HighlightState fresh;
    std::memset(&fresh, 0, sizeof fresh);
    // A client may show the view's own list again (the one
    // HighlightStateGetList gives): the discard frees it, so it is copied
    // first, and a failure raised while the old state is discarded frees
    // the copy before it passes on to the caller. Any other list is copied
    // once the old state is gone.
    const HighlightState* current = HighlightStateLookup(view);
    if (current != nullptr && current->hitList == list) {
        OwnListWork work{view, pageView, list, nullptr};
        if (GuardedCall(&CopyThenDiscardWork, &work) == 0) {
            if (work.copy != nullptr) HighlightListFree(work.copy);
            KernelRaise(KernelGetErrorCode());
        }
        fresh.hitList = work.copy;
    } else {
        DiscardStates(view, pageView);
        fresh.hitList = HighlightListCopy(list);
    }
    // A state without a list must never be stored, and a list that no state
    // holds must not be left behind.
    if (fresh.hitList == nullptr) return kFalse;
    fresh.units = units;
    fresh.stepMode = ModeByPage;
    fresh.notifyProc = notifyProc;
    fresh.releaseProc = releaseProc;
    fresh.wordFinderVersion = wordFinderVersion;
    fresh.color = color != nullptr ? *color : kDefaultHighlightColor;
    fresh.serial = ++gState.lastStateSerial;
    if (StateRegistryStore(view, kiv, kiv, &fresh, sizeof fresh) == 0) {
        HighlightListFree(fresh.hitList);
        return kFalse;
    }
    const HighlightState* state = HighlightStateLookup(view);

    if (state->hitList->totalHits == 0) {
        // Nothing to select: the view shows the first page, as a display of
        // a list without hits does.
        if (pageView != nullptr) ViewerPageViewGoToPage(pageView, 0);
        return kTrue;
    }
    TextSelection selection = HighlightsBuildSelection(view, state);
    if (selection != nullptr && pageView != nullptr) {
        ViewerPageViewInvalidateSelection(pageView, selection);
        if (scroll != 0) HighlightsScrollIntoView(pageView, selection);
    }
    return kTrue;
}

Bool16 ORVANNE_CALL HighlightsShowInUnits(DocView view, const HighlightList* list,
                                          std::uint32_t units, HostCallback notifyProc,
                                          HostCallback releaseProc, Bool16 scroll,
                                          const ViewerColor* color) {
    return HighlightsSet(view, list, units, notifyProc, releaseProc, scroll, color, 2);
}

Bool16 ORVANNE_CALL HighlightsShowWords(DocView view, const HighlightList* list,
                                        HostCallback notifyProc, HostCallback releaseProc,
                                        Bool16 scroll, const ViewerColor* color,
                                        std::uint16_t wordFinderVersion) {
    return HighlightsSet(view, list, UnitsWords, notifyProc, releaseProc, scroll, color,
                         wordFinderVersion);
}

}  // namespace lumiver
