// The exit statuses and the one message form of every command of our tools
// (lumiver-view, lumiver-search).
//
//   0  done (also when a highlight file sets no highlights: the report says so)
//   1  a check, or --strict, found a fault: the module did not get through
//      its load (or crashed, ended the process or hung in it), the validator
//      failed a check
//   2  unusable input or usage: a missing or unreadable file, a path that is
//      not a plug-in module, a bad option or argument; output that could not
//      be written (output.h)
//
// Nothing else: a command that cannot go on reports one line on standard
// error, "TOOL: WHAT: WHY", and ends with 1 or 2.
#pragma once

#include <string>

namespace lumiver_tools {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFault = 1;
inline constexpr int kExitBadInput = 2;

// The tool's name, which begins every message and progress line; each
// tool's main sets it first ("lumiver-view" until then).
void SetProgramName(const char* name);
const char* ProgramName();

// What statuses 1 and 2 mean in the tool's own words, for ExitStatusHelp
// ("a check or --strict found a fault"; "missing or unreadable file, not a
// module, bad option"); set by RunVerbs from the tool's verb table.
void SetStatusMeanings(const char* fault, const char* unusable);

// The table above as `--help` shows it at the end of every command's help.
std::string ExitStatusHelp();

// "TOOL: WHAT: WHY" on standard error, on a line of its own (a progress line
// being shown is cleared first).
void Complain(const std::string& what, const std::string& why);

// "TOOL: MESSAGE" on standard error, on a line of its own, for a message
// that already reads "WHAT: WHY": a fault that ends the command, or a
// warning it goes on after.
void ReportMessage(const std::string& message);

}  // namespace lumiver_tools
