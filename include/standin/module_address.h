// What "a module" is on Linux, for the platform stand-in and for the
// reference viewer's loader alike: the address the shared object is loaded
// at (its first mapping), as a Windows module instance is. Any address inside
// the object answers it. Shared by the two sides as include/standin/receivers.h
// is, and C++ alone like it.
#pragma once

#if !defined(_WIN32)

#include <dlfcn.h>

namespace lumiver::platform {

// Null when the address lies in no loaded object.
inline void* ModuleOfAddress(const void* address) {
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

}  // namespace lumiver::platform

#endif
