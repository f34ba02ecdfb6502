// A plug-in procedure that does nothing, for the places where the viewer or
// the display wants a callback and the plug-in has nothing to do: the notify
// and release procedures of the highlights a highlight file sets, and viewer
// event 4.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

// Declared without arguments and called with whatever arguments the caller's
// procedure type has: under the boundary's C calling convention the caller
// removes its arguments, so one procedure that reads none serves them all.
void ORVANNE_CALL EmptyProc();

}  // namespace lumiver
