// The module's two doors: the library entry the operating system calls at
// load, and PlugInMain, the one exported function the viewer looks up.
#include "platform/platform.h"
#include "shell/handshake.h"

#if defined(_WIN32)
#define LUMIVER_EXPORT extern "C"
#else
#include "standin/module_address.h"
#define LUMIVER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace lumiver {

int LibraryEntry(platform::NativeModule module, std::uint32_t reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        gState.moduleInstance = module;
    }
    return 1;
}

}  // namespace lumiver

#if defined(_WIN32)

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return lumiver::LibraryEntry(module, reason, reserved);
}

#else

// The stand-in's load-time hook: record the module by its load address, as
// the Windows loader hands the entry its instance.
__attribute__((constructor)) static void LibraryLoaded() {
    void* module = lumiver::platform::ModuleOfAddress(reinterpret_cast<void*>(&LibraryLoaded));
    if (module != nullptr) lumiver::LibraryEntry(module, DLL_PROCESS_ATTACH, nullptr);
}

#endif

LUMIVER_EXPORT orvanne::Bool16 ORVANNE_CALL PlugInMain(std::uint32_t viewerVersion,
                                                       std::uint32_t* agreed,
                                                       orvanne::SetupProc* setup,
                                                       orvanne::LoadRecord* record) {
    return lumiver::PluginMain(viewerVersion, agreed, setup, record);
}
