// The names a module file exports, read from the file itself: the dynamic
// symbols an ELF shared object defines, or the export directory of a PE DLL.
// Either format is read on either system, so a validator on Linux can look
// at a DLL too.
#pragma once

#include <string>
#include <vector>

namespace lumiver_view {

struct ExportTable {
    bool read = false;
    std::string error;               // why the file could not be read
    std::vector<std::string> names;  // in the file's order
    unsigned unnamed = 0;            // PE exports by ordinal only
};

ExportTable ReadExports(const std::string& path);

}  // namespace lumiver_view
