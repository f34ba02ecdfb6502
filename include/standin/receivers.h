// The receivers of the Linux stand-in: what it tells the process it runs in.
// On Windows the system itself is watched (the debugger text arrives as an
// exception), so nothing here applies.
//
// The process provides one record of receiver procedures under the name
// PlatformReceivers, the only symbol it exports: a module loaded with dlopen
// carries its own copy of the stand-in and can reach the process through an
// exported symbol only, and the copy linked into the program itself finds the
// same record the same way. A null procedure, or no record, receives nothing.
//
// Part of the contract between the stand-in (src/platform/) and the process
// that runs it (the reference viewer, host/), so it lives in include/ where
// both include it; in a folder of its own because, unlike include/orvanne/
// and include/lumiver/, it is C++ alone.
#pragma once

#if !defined(_WIN32)

#include <cstdint>

namespace lumiver::platform {

struct Receivers {
    // Text sent with OutputDebugStringA; without a receiver it goes to
    // standard error.
    void (*debuggerOutput)(const char* text);
    // An icon LoadImageA made from resource `id` of `module`, at its size,
    // and the handle it gave.
    void (*iconMade)(void* module, std::uint16_t id, int width, int height, void* icon);
    // An icon DestroyIcon took back.
    void (*iconDestroyed)(void* icon);
};

// The process's record, looked up once; null when the process has none.
const Receivers* ProcessReceivers();

}  // namespace lumiver::platform

extern "C" {
// Defined by the process (the reference viewer) and exported by name.
extern const lumiver::platform::Receivers PlatformReceivers;
}

#endif
