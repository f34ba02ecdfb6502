/* What "a module" is on Linux, for the platform stand-in and for the
 * reference viewer's loader alike: the address the shared object is loaded
 * at (its first mapping), as a Windows module instance is. Any address inside
 * the object answers it. Shared by the two sides as include/standin/
 * receivers.h is; the answer, asked of dladdr, is in the C++ layer, which is
 * all either side needs. */
#ifndef STANDIN_MODULE_ADDRESS_H
#define STANDIN_MODULE_ADDRESS_H

/* A module: the address its object is loaded at. */
typedef void* StandinModuleAddress;

#if defined(__cplusplus) && !defined(_WIN32)
#include <dlfcn.h>

namespace lumiver::platform {

// Null when the address lies in no loaded object.
inline StandinModuleAddress ModuleOfAddress(const void* address) {
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

}  // namespace lumiver::platform
#endif

#endif
