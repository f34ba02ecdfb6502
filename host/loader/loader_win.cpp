// Loading a module file with LoadLibrary.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/loader/loader.h"

namespace orvhost {

bool LoadNativeModule(const std::string& path, NativeModule* module, std::string* error) {
    HMODULE native = LoadLibraryA(path.c_str());
    if (native == nullptr) {
        *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return false;
    }
    module->handle = native;
    // An HMODULE is the module's base address, so the same value serves as handle and instance.
    module->instance = native;
    // A missing export leaves main null yet still returns true; PluginModule::open rejects it and
    // unloads.
    module->main = reinterpret_cast<orvanne::PlugInMainProc>(
        reinterpret_cast<void*>(GetProcAddress(native, "PlugInMain")));
    return true;
}

// Drops one reference; Windows unmaps the module at the last.
void UnloadNativeModule(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace orvhost
