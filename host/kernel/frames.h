// Raises, and calls into a plug-in inside a frame of the viewer's own, on
// the kernel whose frame stack they go through.
#pragma once

#include <optional>
#include <tuple>

#include "host/kernel/kernel.h"
#include "orvanne/base.h"

namespace orvhost {

// Raises `code` through the kernel's innermost frame. Never returns. Callers
// hold no object with a non-trivial destructor.
[[noreturn]] void Raise(Kernel& kernel, orvanne::ErrorCode code);

// Runs work(context) inside a frame of the viewer's own, so that a failure
// that escapes a plug-in is caught and recorded. Returns false when one
// escaped.
bool RunGuarded(Kernel& kernel, void (*work)(void*), void* context);

// Calls a plug-in procedure inside the viewer's own frame: the result, or
// nothing when a failure escaped it.
template <typename Result, typename... Args>
std::optional<Result> CallPlugin(Kernel& kernel, Result(ORVANNE_CALL* proc)(Args...),
                                 Args... args) {
    struct Context {
        Result(ORVANNE_CALL* proc)(Args...);
        std::tuple<Args...> args;
        Result result;
    } context{proc, {args...}, Result{}};
    bool finished = RunGuarded(
        kernel,
        [](void* raw) {
            auto* c = static_cast<Context*>(raw);
            c->result = std::apply(c->proc, c->args);
        },
        &context);
    if (!finished) return std::nullopt;
    return context.result;
}

template <typename... Args>
bool CallPluginVoid(Kernel& kernel, void(ORVANNE_CALL* proc)(Args...), Args... args) {
    struct Context {
        void(ORVANNE_CALL* proc)(Args...);
        std::tuple<Args...> args;
    } context{proc, {args...}};
    return RunGuarded(
        kernel,
        [](void* raw) {
            auto* c = static_cast<Context*>(raw);
            std::apply(c->proc, c->args);
        },
        &context);
}

}  // namespace orvhost
