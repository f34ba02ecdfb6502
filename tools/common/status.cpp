#include "status.h"

#include <cstdio>

#include "progress.h"

namespace lumiver_tools {

namespace {
const char* gProgramName = "lumiver-view";
}  // namespace

void SetProgramName(const char* name) { gProgramName = name; }
const char* ProgramName() { return gProgramName; }

std::string ExitStatusHelp() {
    return std::string("Exit status:\n"
                       "  0  done\n"
                       "  1  a check or --strict found a fault\n"
                       "  2  unusable input or usage (missing or unreadable file, not a module, bad option),\n"
                       "     or output that could not be written\n"
                       "Messages: one line on standard error, \"") +
           gProgramName + ": WHAT: WHY\".";
}

void Complain(const std::string& what, const std::string& why) { ReportMessage(what + ": " + why); }

void ReportMessage(const std::string& message) {
    Progress::ClearLine();
    std::fprintf(stderr, "%s: %s\n", gProgramName, message.c_str());
}

}  // namespace lumiver_tools
