/*
 * Reads or writes single fields of the state the registry holds for a view, through one lookup per
 * call, so no state pointer outlives a call. Without a state a setter drops its value.
 */
#include "service/state_access.h"

#include "hits/state_registry.h"

namespace lumiver {

std::uint32_t ORVANNE_CALL HighlightStateGetMode(DocView view) {
    const HighlightState* state = HighlightStateLookup(view);
    return state != nullptr ? state->stepMode : 0;
}

void ORVANNE_CALL HighlightStateSetMode(DocView view, std::uint32_t mode) {
    HighlightState* state = HighlightStateLookup(view);
    if (state != nullptr) state->stepMode = mode;
}

// Both outputs must point to storage whenever the view may have a state; a caller may rely on them
// only after a result of 1.
Bool16 ORVANNE_CALL HighlightStateGetPosition(DocView view, std::uint32_t* currentEntry,
                                              std::uint16_t* currentHit) {
    const HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return kFalse;
    *currentEntry = state->currentEntry;
    *currentHit = state->currentHit;
    return kTrue;
}

void ORVANNE_CALL HighlightStateGetColor(DocView view, ViewerColor* color) {
    const HighlightState* state = HighlightStateLookup(view);
    if (state != nullptr) *color = state->color;
}

void ORVANNE_CALL HighlightStateSetColor(DocView view, const ViewerColor* color) {
    HighlightState* state = HighlightStateLookup(view);
    if (state != nullptr) state->color = *color;
}

}  // namespace lumiver
