// Guarded stretches: viewer calls whose raised failures come back to the
// plug-in instead of passing on to its caller.
//
// The work of a stretch is a procedure on a context record. Whatever it
// changes lives in that record, in the caller's memory, so nothing that a
// raise interrupts sits in a register of the frame that set the jump buffer,
// and the callers need no volatile locals. The work and the frames it calls
// into may hold no object with a non-trivial destructor: a raise jumps past
// them.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

using GuardedWork = void (*)(void* context);

// Pushes a frame, runs work(context) and removes the frame again: 1 when the
// work ran to its end, 0 when the viewer raised a failure inside, after which
// the code is still the viewer's to tell (KernelGetErrorCode). A raise while
// the frame is being pushed is not caught here.
Bool16 GuardedCall(GuardedWork work, void* context);

// The restore procedure of every frame the plug-in pushes: back to the point
// where the frame's jump buffer was set, with the value 1.
[[noreturn]] void ORVANNE_CALL FrameRestoreProc(ExceptionFrame* frame);

}  // namespace lumiver
