#include "system.h"

#include <dirent.h>
#include <link.h>

namespace lumiver_view {
namespace {

int CountObject(dl_phdr_info*, std::size_t, void* count) {
    ++*static_cast<long*>(count);
    return 0;
}

// How the Windows build of this tool, run under Wine, is told a path: an
// absolute one on Wine's drive Z: (which is /), since a leading "/" would be
// taken for an option there, as would a leading "-"; quoted for the shell
// when it needs it.
std::string AsWinePath(const std::string& path) {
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

Handles CountHandles() {
    Handles handles;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++handles.count;
        closedir(dir);
    }
    dl_iterate_phdr(&CountObject, &handles.modules);
    return handles;
}

const std::vector<std::string>& CheckedLocales() {
    static const std::vector<std::string> locales = {"C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"};
    return locales;
}

std::string LocaleRemedy(const std::string& name) {
    // "de_DE.UTF-8" is listed in /etc/locale.gen as "de_DE.UTF-8 UTF-8".
    const std::size_t dot = name.find('.');
    const std::string charset = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
    return "to install it: echo '" + name + " " + charset + "' | sudo tee -a /etc/locale.gen && sudo locale-gen";
}

std::optional<std::string> WhyThisBuildCannotLoad(bool elf, bool pe, const std::string& path) {
    if (pe) {
        return "a Windows DLL, which this Linux build cannot load; check it with the Windows build of this tool "
               "under Wine: wine lumiver-view.exe check " +
               AsWinePath(path);
    }
    if (!elf) return "not a plug-in module (not a shared object)";
    return std::nullopt;
}

}  // namespace lumiver_view
