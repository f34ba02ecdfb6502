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
// are drawn in the state's colour.
void ORVANNE_CALL PageShownHook(PageView pageView, void* clientData);

// Registered with the viewer for its document event 8: the view's
// highlighting is removed.
void ORVANNE_CALL DocViewEventHook(DocView view, void* clientData);

}  // namespace lumiver
