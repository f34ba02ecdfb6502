// The operating-system calls the plug-in makes, behind one header.
//
// On Windows these are the system's own functions. Elsewhere a small stand-in
// of ours provides the same names with the behaviour the plug-in relies on;
// the reference viewer uses the stand-in's hooks to see what the plug-in does,
// and tests count and steer it through platform/test_control.h.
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
#include <winver.h>

namespace lumiver::platform {
using NativeModule = HMODULE;
using Dword = DWORD;
using GlobalHandle = HGLOBAL;
using FixedFileInfo = VS_FIXEDFILEINFO;
using IconNative = HICON;
inline NativeModule ToNative(void* module) { return static_cast<HMODULE>(module); }
// Whether `c` ends a folder's name in a file path: a backslash, a slash, or
// the colon after a drive letter.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }
}  // namespace lumiver::platform

// What the module exports: named in the module definition file.
#define LUMIVER_MODULE_EXPORT extern "C"

#else  // the stand-in

#include <cstddef>

// What the module exports: seen outside it, and named in its version script.
#define LUMIVER_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#include "platform/resource_format.h"

namespace lumiver::platform {
// A module is named by the address it is loaded at, as on Windows.
using NativeModule = void*;
using Dword = std::uint32_t;
using GlobalHandle = void*;
using IconNative = void*;
inline NativeModule ToNative(void* module) { return module; }
// Whether `c` ends a folder's name in a file path: the slash alone.
bool IsPathSeparator(char c);
}  // namespace lumiver::platform

using VS_FIXEDFILEINFO = lumiver::platform::FixedFileInfo;

// Reason codes of the library entry.
inline constexpr std::uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr std::uint32_t DLL_PROCESS_ATTACH = 1;

// Thread notifications do not exist here; always succeeds.
int DisableThreadLibraryCalls(void* module);

// Sends a text to the debugger: the debugger receiver of the process's
// record (standin/receivers.h), which the reference viewer provides; without
// one the text goes to standard error.
void OutputDebugStringA(const char* text);

// Copies the file path of the module loaded at `module` (the main program for
// null) into the buffer. Returns its length, or 0 when the module is unknown.
// A path that does not fit is cut to size - 1 characters and terminated, and
// the result is then size, as Windows reports a cut name.
std::uint32_t GetModuleFileNameA(void* module, char* buffer, std::uint32_t size);

// Loads the shared object at `path` and answers its module, the address it is
// loaded at; null when it cannot be loaded. Loading a module again answers
// the same module and needs one more FreeLibrary.
void* LoadLibraryA(const char* path);
int FreeLibrary(void* module);

// Resources are read from the module's resource note (platform/resource_format.h).
//
// Copies string `id` of the module into the buffer, cut to size - 1
// characters and terminated, and returns the number of characters copied.
// A missing string gives 0 and an empty buffer; a size of 0 or below gives 0
// and writes nothing.
int LoadStringA(void* module, unsigned id, char* buffer, int size);

// The version information of the file at `path`, read without loading it.
// The size of its block, 0 when the file has none; *handle is set to 0.
std::uint32_t GetFileVersionInfoSizeA(const char* path, std::uint32_t* handle);
// Copies the block into data; 0 when the file has none or `size` is smaller
// than the block.
int GetFileVersionInfoA(const char* path, std::uint32_t handle, std::uint32_t size, void* data);
// Answers the fixed file information (a VS_FIXEDFILEINFO) for the root block
// "\\" of a block GetFileVersionInfoA filled; any other sub-block gives 0.
int VerQueryValueA(const void* block, const char* subBlock, void** buffer, unsigned* length);

// A resource named by a type and a name text (numbered names are not
// supported); null when the module has none.
void* FindResourceA(void* module, const char* name, const char* type);
void* LoadResource(void* module, void* resource);
void* LockResource(void* loaded);
std::uint32_t SizeofResource(void* module, void* resource);

// Icons of a module's resources, numbered by id (platform::IntResource).
// LoadImageA gives a handle for type IMAGE_ICON at the size stored in the
// resource (width and height 0 and no flags are the only request served),
// or null when the module has no well-formed icon of that id. Every handle
// is counted until DestroyIcon takes it back, and both are reported to the
// process's icon receivers.
inline constexpr unsigned IMAGE_ICON = 1;
void* LoadImageA(void* module, const char* name, unsigned type, int width, int height,
                 unsigned flags);
// Nonzero when the handle was an icon LoadImageA gave and not yet destroyed.
int DestroyIcon(void* icon);

// Global memory. Every block is handled as a movable one: the handle is not
// the address of the data, which GlobalLock gives.
inline constexpr std::uint32_t GMEM_FIXED = 0x0000;
inline constexpr std::uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr std::uint32_t GMEM_ZEROINIT = 0x0040;
void* GlobalAlloc(std::uint32_t flags, std::size_t bytes);
void* GlobalLock(void* block);
// Nonzero while the block stays locked.
int GlobalUnlock(void* block);
// Null when the block was freed, else the handle.
void* GlobalFree(void* block);

#endif

namespace lumiver::platform {
// A resource named by a number, as MAKEINTRESOURCE names it.
inline const char* IntResource(std::uint16_t id) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
}  // namespace lumiver::platform
