// The stand-in's load-time hook: the module recorded by its load address,
// as the Windows loader hands the entry its instance.
#include "shell/library_entry.h"
#include "standin/module_address.h"

__attribute__((constructor)) static void LibraryLoaded() {
    void* module = lumiver::platform::ModuleOfAddress(reinterpret_cast<void*>(&LibraryLoaded));
    if (module != nullptr) lumiver::LibraryEntry(module, DLL_PROCESS_ATTACH, nullptr);
}
