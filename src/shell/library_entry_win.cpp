// The DLL entry point, which the Windows loader calls with the module's
// instance.
#include "shell/library_entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return lumiver::LibraryEntry(module, reason, reserved);
}
