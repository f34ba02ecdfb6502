// Whether a path names a file a command can read, asked before it is read,
// so that every command says a wrong path in the same words.
#pragma once

#include <optional>
#include <string>

namespace lumiver_tools {

// Why `path` is not a readable file of the `kind` the command wants ("a
// plug-in module", "a highlight file"): "no such file", "a folder, not
// KIND", "not a regular file, not KIND", "cannot be read"; nothing when it
// is one. A device or a pipe is refused: a command may read its file twice.
std::optional<std::string> WhyNotReadable(const std::string& path, const std::string& kind);

}  // namespace lumiver_tools
