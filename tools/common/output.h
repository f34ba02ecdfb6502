// Standard output, every write checked. A command that writes its data with
// these ends with FinishStandardOutput(), which flushes and closes it: a full
// disk or a closed pipe is then "TOOL: standard output: WHY" and status 2,
// never a success that left an empty or cut file.
#pragma once

#include <string_view>

namespace lumiver_tools {

// Writes `text` to standard output; false (and the failure remembered for
// FinishStandardOutput) when it could not be written whole.
bool WriteStandardOutput(std::string_view text);

// Flushes and closes standard output: `status` when everything written got
// out, else the failure reported and kExitBadInput.
int FinishStandardOutput(int status);

}  // namespace lumiver_tools
