// Loading a module file with dlopen.
#include <dlfcn.h>

#include "host/loader/loader.h"
#include "standin/module_address.h"

namespace orvhost {

bool LoadNativeModule(const std::string& path, NativeModule* module, std::string* error) {
    void* native = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (native == nullptr) {
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "dlopen failed";
        return false;
    }
    module->handle = native;
    void* entry = dlsym(native, "PlugInMain");
    module->main = reinterpret_cast<orvanne::PlugInMainProc>(entry);
    // A module is known by the address it is loaded at, as on Windows, the
    // same answer the plug-in's platform stand-in gives.
    module->instance = lumiver::platform::ModuleOfAddress(entry);
    return true;
}

void UnloadNativeModule(void* handle) { dlclose(handle); }

}  // namespace orvhost
