// What the validator and the module check ask of the system, declared once
// and written per platform (system_posix.cpp, system_win.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumiver_view {

// Handles the process holds, for the validator's warm rounds.
struct Handles {
    long count = 0;    // open descriptors, or the process's handles on Windows
    long modules = 0;  // loaded shared objects, or GDI and USER objects on Windows
};
Handles CountHandles();

// The locales the validator runs a session in, as this system names them.
const std::vector<std::string>& CheckedLocales();

// What to do to have a locale the system lacks.
std::string LocaleRemedy(const std::string& name);

// Why this build cannot load a file of the kind its first bytes say (an ELF
// shared object, a DLL, or neither), told with `path`; nothing when it can.
std::optional<std::string> WhyThisBuildCannotLoad(bool elf, bool pe, const std::string& path);

}  // namespace lumiver_view
