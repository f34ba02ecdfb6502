/*
 * Prints the one-line messages: Complain joins its two parts with a colon and hands them to
 * ReportBadInput, which takes a progress line off the terminal before writing to standard error.
 */
#include "status.h"

#include <cstdio>

#include "progress.h"

namespace lumiver_view {

const char kExitStatusHelp[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  a check or --strict found a fault\n"
    "  2  unusable input or usage (missing or unreadable file, not a module, bad option)\n"
    "Messages: one line on standard error, \"lumiver-view: WHAT: WHY\".";

void Complain(const std::string& what, const std::string& why) { ReportBadInput(what + ": " + why); }

void ReportBadInput(const std::string& message) {
    Progress::ClearLine();
    std::fprintf(stderr, "lumiver-view: %s\n", message.c_str());
}

}  // namespace lumiver_view
