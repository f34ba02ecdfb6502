// The five small accessors of a view's highlighting that only the "OrvaKIV"
// table offers. Each looks the view's state up anew and does nothing else:
// none redraws the document, so a changed mode or colour shows at the next
// display or step.
#pragma once

#include <cstdint>

#include "boundary/viewer.h"

namespace lumiver {

// The state's stepMode, 0 when the view has no state.
std::uint32_t ORVANNE_CALL HighlightStateGetMode(DocView view);
// Stores mode unchanged, checked against nothing; the readers of stepMode
// treat a value that is none of the three modes safely.
void ORVANNE_CALL HighlightStateSetMode(DocView view, std::uint32_t mode);
// 1 and the position; 0 without a state, with both outputs untouched.
Bool16 ORVANNE_CALL HighlightStateGetPosition(DocView view, std::uint32_t* currentEntry,
                                              std::uint16_t* currentHit);
// The state's colour, all five words; without a state *color is untouched.
void ORVANNE_CALL HighlightStateGetColor(DocView view, ViewerColor* color);
void ORVANNE_CALL HighlightStateSetColor(DocView view, const ViewerColor* color);

}  // namespace lumiver
