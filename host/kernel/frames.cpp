// Raises and the viewer's own frames: a raise jumps to the innermost frame's
// restore procedure; the viewer runs every call into a plug-in inside a frame
// of its own so that a failure escaping the plug-in is caught.
#include "host/kernel/frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvhost {

using orvanne::ErrorCode;
using orvanne::ExceptionFrame;

void Raise(Kernel& kernel, ErrorCode code) {
    kernel.setErrorCode(code);
    if (kernel.frameDepth() == 0) {
        std::fprintf(stderr, "reference viewer: raise of %d with no frame pushed\n",
                     static_cast<int>(code));
        std::abort();
    }
    const Kernel::Frame top = kernel.frameAt(kernel.frameDepth() - 1);
    top.restore(top.frame);
    std::fputs("reference viewer: a restore procedure returned\n", stderr);
    std::abort();
}

namespace {

void ORVANNE_CALL HostRestore(ExceptionFrame* frame) { std::longjmp(frame->jumpBuffer, 1); }

}  // namespace

bool RunGuarded(Kernel& kernel, void (*work)(void*), void* context) {
    ExceptionFrame frame;
    const std::size_t depth = kernel.frameDepth();
    volatile bool escaped = false;
    kernel.pushFrame(&frame, &HostRestore, true);
    if (setjmp(frame.jumpBuffer) == 0) {
        work(context);
    } else {
        escaped = true;
    }
    if (kernel.frameDepth() <= depth || kernel.frameAt(depth).frame != &frame) {
        kernel.noteViolation("a plug-in popped a frame it had not pushed");
    } else if (kernel.frameDepth() != depth + 1) {
        kernel.noteViolation("a plug-in left " + std::to_string(kernel.frameDepth() - depth - 1) +
                             " frame(s) pushed");
    }
    kernel.unwindTo(depth);
    if (escaped) kernel.noteEscaped(kernel.errorCode());
    return !escaped;
}

}  // namespace orvhost
