// Raises and the viewer's own frames: a raise jumps to the innermost frame's
// restore procedure; the viewer runs every call into a plug-in inside a frame
// of its own so that a failure escaping the plug-in is caught.
#include "host/kernel/frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/host.h"

namespace orvhost {

void Raise(ErrorCode code) {
    Host& host = Host::current();
    host.errorCode_ = code;
    if (host.frames_.empty()) {
        std::fprintf(stderr, "reference viewer: raise of %d with no frame pushed\n",
                     static_cast<int>(code));
        std::abort();
    }
    Host::Frame top = host.frames_.back();
    top.restore(top.frame);
    std::fputs("reference viewer: a restore procedure returned\n", stderr);
    std::abort();
}

namespace {

// The Host's own frames are told apart from the plug-in's by their restore
// procedure.
void ORVANNE_CALL HostRestore(ExceptionFrame* frame) { std::longjmp(frame->jumpBuffer, 1); }

}  // namespace

bool IsHostFrame(const Host::Frame& frame) { return frame.restore == &HostRestore; }

bool RunGuarded(void (*work)(void*), void* context) {
    Host& host = Host::current();
    ExceptionFrame frame;
    const std::size_t depth = host.frames_.size();
    volatile bool escaped = false;
    host.frames_.push_back({&frame, &HostRestore});
    if (setjmp(frame.jumpBuffer) == 0) {
        work(context);
    } else {
        escaped = true;
    }
    if (host.frames_.size() <= depth || host.frames_[depth].frame != &frame) {
        host.noteViolation("a plug-in popped a frame it had not pushed");
    } else if (host.frames_.size() != depth + 1) {
        host.noteViolation("a plug-in left " + std::to_string(host.frames_.size() - depth - 1) +
                           " frame(s) pushed");
    }
    host.frames_.resize(std::min(host.frames_.size(), depth));
    if (escaped) host.escaped_.push_back(host.errorCode_);
    return !escaped;
}

}  // namespace orvhost
