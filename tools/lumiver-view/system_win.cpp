/*
 * Counts the process's handles and GUI objects through Win32, names the locales to test under, and
 * words why a file cannot be loaded here.
 */
#include "system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace lumiver_view {

Handles CountHandles() {
    Handles handles;
    DWORD count = 0;
    // A failed call leaves the handle count at 0.
    if (GetProcessHandleCount(GetCurrentProcess(), &count)) handles.count = static_cast<long>(count);
    handles.modules = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) +
                                        GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    return handles;
}

const std::vector<std::string>& CheckedLocales() {
    // A name that is only a dot and a code page keeps the user's default language.
    static const std::vector<std::string> locales = {".1252", ".850", "German_Germany.1252", "Turkish_Turkey.1254"};
    return locales;
}

std::string LocaleRemedy(const std::string& name) {
    return "add the language of " + name + " in the system's language settings";
}

std::optional<std::string> WhyThisBuildCannotLoad(bool elf, bool pe, const std::string&) {
    if (elf) return "an ELF shared object, which this Windows build cannot load";
    if (!pe) return "not a plug-in module (not a DLL)";
    return std::nullopt;
}

}  // namespace lumiver_view
