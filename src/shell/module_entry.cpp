// The module's two doors: the library entry, which the operating system's
// load calls through the platform's hook (library_entry_win.cpp,
// library_entry_posix.cpp), and PlugInMain, the one exported function the
// viewer looks up.
#include "shell/handshake.h"
#include "shell/library_entry.h"

namespace lumiver {

int LibraryEntry(platform::NativeModule module, std::uint32_t reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        gState.moduleInstance = module;
    }
    return 1;
}

}  // namespace lumiver

LUMIVER_MODULE_EXPORT orvanne::Bool16 ORVANNE_CALL PlugInMain(std::uint32_t viewerVersion,
                                                              std::uint32_t* agreed,
                                                              orvanne::SetupProc* setup,
                                                              orvanne::LoadRecord* record) {
    return lumiver::PluginMain(viewerVersion, agreed, setup, record);
}
