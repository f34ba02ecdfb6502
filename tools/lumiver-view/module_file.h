// Whether a path names a plug-in module this build can load, asked before
// anything is loaded, so that a wrong path is one line and status 2 in every
// command instead of a report of a module that never was.
#pragma once

#include <optional>
#include <string>

namespace lumiver_view {

// Why `path` is not a module this build loads ("no such file", "a folder,
// not a plug-in module", "a Windows DLL, which this Linux build cannot
// load", with the command that checks it with the Windows build under Wine,
// ...), or nothing when it looks like one.
std::optional<std::string> WhyNotAModule(const std::string& path);

// The loader's reason for refusing `path`, without the path that the
// system's own message begins with.
std::string LoaderReason(const std::string& path, const std::string& loaderError);

}  // namespace lumiver_view
