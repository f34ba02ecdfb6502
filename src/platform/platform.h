// The operating-system calls the plug-in makes, behind one header.
//
// On Windows these are the system's own functions. Elsewhere a small stand-in
// of ours provides the same names with the behaviour the plug-in relies on;
// the reference viewer uses the stand-in's hooks to see what the plug-in does.
#pragma once

#include <cstdint>

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lumiver::platform {
using NativeModule = HMODULE;
inline NativeModule ToNative(void* module) { return static_cast<HMODULE>(module); }
}  // namespace lumiver::platform

#else  // the stand-in

namespace lumiver::platform {
// A module is named by the address it is loaded at, as on Windows.
using NativeModule = void*;
inline NativeModule ToNative(void* module) { return module; }
}  // namespace lumiver::platform

// Reason codes of the library entry.
inline constexpr std::uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr std::uint32_t DLL_PROCESS_ATTACH = 1;

// Thread notifications do not exist here; always succeeds.
int DisableThreadLibraryCalls(void* module);

// Sends a text to the debugger. The process may provide a receiver, a
// function with C linkage named PlatformDebuggerOutput taking the text; the
// reference viewer does. Without one the text goes to standard error.
void OutputDebugStringA(const char* text);

// Copies the file path of the module loaded at `module` (the main program for
// null) into the buffer, cut to size - 1 characters and terminated. Returns
// the number of characters copied, or 0 when the module is unknown.
std::uint32_t GetModuleFileNameA(void* module, char* buffer, std::uint32_t size);

#endif
