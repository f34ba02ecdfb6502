// A module file as the operating system loads it, one implementation per
// platform: loader_posix.cpp (dlopen) and loader_win.cpp (LoadLibrary).
#pragma once

#include <string>

#include "orvanne/tables.h"

namespace orvhost {

struct NativeModule {
    void* handle = nullptr;
    // What the viewer knows the module by: the address it is loaded at, on
    // either system.
    orvanne::ModuleHandle instance = nullptr;
    // Its PlugInMain, found by name; null when it has none.
    orvanne::PlugInMainProc main = nullptr;
};

// Loads the file at `path`; false, with the system's reason in `error`, when
// it cannot be loaded.
bool LoadNativeModule(const std::string& path, NativeModule* module, std::string* error);
void UnloadNativeModule(void* handle);

}  // namespace orvhost
