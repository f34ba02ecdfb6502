/*
 * Holds the tool's name and its wording for statuses 1 and 2, and forms messages and help from
 * them. Complain goes through ReportMessage, so both clear the progress line first.
 */
#include "status.h"

#include <cstdio>

#include "progress.h"

namespace lumiver_tools {

namespace {
// Only the pointers are kept, so strings passed to the setters must outlive their use here;
// literals do.
const char* gProgramName = "lumiver-view";
const char* gFaultMeaning = "a check or --strict found a fault";
const char* gUnusableExamples = "missing or unreadable file, not a module, bad option";
}  // namespace

void SetProgramName(const char* name) { gProgramName = name; }
const char* ProgramName() { return gProgramName; }

std::string ExitStatusHelp() {
    return std::string("Exit status:\n"
                       "  0  done\n"
                       "  1  ") + gFaultMeaning + "\n"
                       "  2  unusable input or usage (" + gUnusableExamples + "),\n"
                       "     or output that could not be written\n"
                       "Messages: one line on standard error, \"" +
           gProgramName + ": WHAT: WHY\".";
}

void SetStatusMeanings(const char* fault, const char* unusable) {
    gFaultMeaning = fault;
    gUnusableExamples = unusable;
}

void Complain(const std::string& what, const std::string& why) { ReportMessage(what + ": " + why); }

void ReportMessage(const std::string& message) {
    // Must come before the print, or the message would be written over the progress line.
    Progress::ClearLine();
    std::fprintf(stderr, "%s: %s\n", gProgramName, message.c_str());
}

}  // namespace lumiver_tools
