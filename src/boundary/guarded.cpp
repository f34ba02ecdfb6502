#include "boundary/guarded.h"

#include <csetjmp>

namespace lumiver {

Bool16 GuardedCall(GuardedWork work, void* context) {
    ExceptionFrame frame;
    KernelPushFrame(&frame, &FrameRestoreProc);
    // Nothing assigned after this point is read after a jump back, so no
    // local here needs to be volatile. A failure while the frame is removed
    // on the normal way out comes back here too and is taken as a failure.
    if (setjmp(frame.jumpBuffer) != 0) {
        KernelPopFrame();
        return kFalse;
    }
    work(context);
    KernelPopFrame();
    return kTrue;
}

void ORVANNE_CALL FrameRestoreProc(ExceptionFrame* frame) { std::longjmp(frame->jumpBuffer, 1); }

}  // namespace lumiver
