/*
 * Judges a module path by whether it can be read and by its first four bytes, without loading it,
 * and trims loader messages for printing.
 */
#include "module_file.h"

#include <fstream>

#include "common/readable_file.h"
#include "system.h"

namespace lumiver_view {

std::optional<std::string> WhyNotAModule(const std::string& path) {
    if (std::optional<std::string> why = lumiver_tools::WhyNotReadable(path, "a plug-in module")) return why;
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot be read";
    char magic[4] = {};
    file.read(magic, sizeof magic);
    // A file shorter than four bytes still gives its count: two are enough for MZ, ELF needs all
    // four.
    const std::streamsize got = file.gcount();
    if (got == 0) return "an empty file, not a plug-in module";
    const bool elf = got == 4 && magic[0] == '\x7F' && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
    const bool pe = got >= 2 && magic[0] == 'M' && magic[1] == 'Z';
    return WhyThisBuildCannotLoad(elf, pe, path);
}

std::string LoaderReason(const std::string& path, const std::string& loaderError) {
    const std::string prefix = path + ": ";
    // Matches at the start only: "m.so: bad" for m.so gives "bad".
    if (loaderError.rfind(prefix, 0) == 0) return loaderError.substr(prefix.size());
    return loaderError;
}

}  // namespace lumiver_view
