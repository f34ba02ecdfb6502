// lumiver-view check: the validator a plug-in author runs before shipping a
// module to this viewer. Every check runs in a child process of its own
// with a time limit, so a crash or a hang is reported as that check's
// failure.
#pragma once

#include <string>

namespace lumiver_view {

// How long one check may take unless the command line says otherwise.
inline constexpr unsigned kCheckTimeoutSeconds = 60;

// lumiver-view check [--timeout SECONDS] MODULE: prints the table of checks
// and "N passed, M failed"; 0 when nothing failed, 1 otherwise.
int Check(const std::string& module, unsigned timeoutSeconds);

// lumiver-view check-case CASE MODULE: one check, run by Check in a child.
// Prints "verdict: pass DETAIL" or "verdict: fail REASON" (and, for the
// cold load, the census the sweeps are made from).
int CheckCase(const std::string& name, const std::string& module);

}  // namespace lumiver_view
