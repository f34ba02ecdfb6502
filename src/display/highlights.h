// Showing highlights: putting a hit list on a document view, building the
// text selection of a state's current hits, and showing them, drawn in the
// state's colour or scrolled into view.
//
// Every failure the viewer raises while the current hits are built, drawn or
// scrolled is caught in here and ends the display, so it never reaches hit
// navigation. Setting highlights has no frame of its own: a failure of its
// own viewer calls goes on to whoever asked for the highlights.
#pragma once

#include <cstdint>

#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "boundary/viewer.h"

namespace lumiver {

// Replaces the highlighting of `view` with a state holding a copy of `list`
// at its first entry and hit, and has the first entry's hits redrawn and, if
// asked, scrolled into view. A null colour is the default highlight colour.
// 1 when the state is stored; 0, with the view left without highlighting,
// when the copy or the state cannot be stored, and for a null list (which
// changes nothing).
Bool16 HighlightsSet(DocView view, const HighlightList* list, std::uint32_t units,
                     HostCallback notifyProc, HostCallback releaseProc, Bool16 scroll,
                     const ViewerColor* color, std::uint16_t wordFinderVersion);

// HighlightsSet with word-finder version 2.
Bool16 ORVANNE_CALL HighlightsShowInUnits(DocView view, const HighlightList* list,
                                          std::uint32_t units, HostCallback notifyProc,
                                          HostCallback releaseProc, Bool16 scroll,
                                          const ViewerColor* color);
// HighlightsSet with hits counted in words.
Bool16 ORVANNE_CALL HighlightsShowWords(DocView view, const HighlightList* list,
                                        HostCallback notifyProc, HostCallback releaseProc,
                                        Bool16 scroll, const ViewerColor* color,
                                        std::uint16_t wordFinderVersion);

// Lets the state's client hear that its list goes (its release procedure,
// called once: it is cleared first), then frees the list and removes the
// state from the view. The procedure may itself remove the highlighting or
// show another list on the view; then that is what the view keeps, nothing
// more is done here, and the result is false. True when the state was
// removed here.
bool HighlightsReleaseAndFree(DocView view, HighlightState* state);

// The selection of the state's current hits: all hits of the current entry
// (ModeByPage), the current hit alone (ModeByHit) or none (ModePageOnly),
// after the view's page view, if it has one, has gone to the entry's page.
// Null when the document model selects nothing, when the viewer fails, and,
// without asking the viewer anything, when the current entry or hit is not
// in the list or the mode is none of the three.
TextSelection HighlightsBuildSelection(DocView view, const HighlightState* state);

// Inside one update bracket of the view's page view: a null state has the
// whole page view redrawn; a list without hits shows page 0; ModePageOnly
// shows the current page; otherwise the current hits are scrolled into view
// (scroll 1) or drawn in the state's colour (scroll 0).
void HighlightsShowCurrent(DocView view, const HighlightState* state, Bool16 scroll);

// Shows the selection's page and, unless the selection is visible, scrolls
// so that it is centred in the aperture, or, when it does not fit, so that
// its top left lies 10 device units inside the aperture's.
void HighlightsScrollIntoView(PageView pageView, TextSelection selection);

// The scrolling decision on its own. `box` is the selection's bounds already
// in device space, (x0, y0) the device image of the page-space bottom left
// and (x1, y1) of the top right. 1 and the device point to make the
// aperture's top left, or 0 when the box counts as visible.
Bool16 HighlightsScrollTarget(const DeviceRect& aperture, const FixedRect& box, std::int16_t* x,
                              std::int16_t* y);

}  // namespace lumiver
