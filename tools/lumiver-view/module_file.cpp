#include "module_file.h"

#include <fstream>

#include "common/readable_file.h"

namespace lumiver_view {

namespace {

// How the Windows build of this tool, run under Wine, is told a path: an
// absolute one on Wine's drive Z: (which is /), since a leading "/" would be
// taken for an option there, as would a leading "-"; quoted for the shell
// when it needs it.
[[maybe_unused]] std::string AsWinePath(const std::string& path) {
    std::string out = !path.empty() && path[0] == '/' ? "Z:" + path : path;
    if (!out.empty() && out[0] == '-') out = "./" + out;
    if (out.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:+-") ==
        std::string::npos) {
        return out;
    }
    std::string quoted = "'";
    for (const char c : out) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::optional<std::string> WhyNotAModule(const std::string& path) {
    if (std::optional<std::string> why = lumiver_tools::WhyNotReadable(path, "a plug-in module")) return why;
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot be read";
    char magic[4] = {};
    file.read(magic, sizeof magic);
    const std::streamsize got = file.gcount();
    if (got == 0) return "an empty file, not a plug-in module";
    const bool elf = got == 4 && magic[0] == '\x7F' && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
    const bool pe = got >= 2 && magic[0] == 'M' && magic[1] == 'Z';
#if defined(_WIN32)
    if (elf) return "an ELF shared object, which this Windows build cannot load";
    if (!pe) return "not a plug-in module (not a DLL)";
#else
    if (pe) {
        return "a Windows DLL, which this Linux build cannot load; check it with the Windows build of this tool "
               "under Wine: wine lumiver-view.exe check " +
               AsWinePath(path);
    }
    if (!elf) return "not a plug-in module (not a shared object)";
#endif
    return std::nullopt;
}

std::string LoaderReason(const std::string& path, const std::string& loaderError) {
    const std::string prefix = path + ": ";
    if (loaderError.rfind(prefix, 0) == 0) return loaderError.substr(prefix.size());
    return loaderError;
}

}  // namespace lumiver_view
