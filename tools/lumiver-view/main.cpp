// lumiver-view: runs a plug-in module in the reference viewer and reports
// what it did (`lumiver-view --help` lists the commands). Each command is a
// verb of its own file (verbs.h); this is their table.
//
//   lumiver-view load [--timeout SECONDS] <module>
//                                 load the module as the viewer does, run its
//                                 phases, open a document with a highlight
//                                 file, unload it; print the load report (in
//                                 a child process with a time limit, so that
//                                 a module that crashes or hangs is reported)
//   lumiver-view open <pdf> <highlights>
//                                 the main job: open the PDF with the
//                                 highlight file, report what the plug-in
//                                 highlighted (native builds)
//   lumiver-view find <pdf> <phrase>
//                                 print a highlight file of the phrase's
//                                 occurrences (native builds)
//   lumiver-view explain <pdf> <highlights>
//                                 what became of every tag of the file and
//                                 why (native builds)
//   lumiver-view text <pdf> [--page N] [--units words|characters]
//                                 a page's words or characters with their
//                                 indices and boxes (native builds)
//   lumiver-view check [--timeout SECONDS] <module>
//                                 validate the module: exports, cold and warm
//                                 loads, the records it writes, unusual
//                                 viewers, every allocation refused and every
//                                 viewer call failing in turn, other locales
#include <cstdio>
#include <iterator>
#include <string>

#include "orvanne/base.h"
#include "tool_entry.h"  // the plug-in's version
#include "verbs.h"

namespace lumiver_view {
namespace {

constexpr char kTool[] = "lumiver-view";

std::string VersionText() {
    char handshake[16];
    std::snprintf(handshake, sizeof handshake, "0x%08x", orvanne::kHandshakeVersion);
    return std::string(kTool) + " " + LUMIVER_VIEW_VERSION + " (the reference viewer, handshake " +
           handshake + ")\nplug-in: Lumiver " + LUMIVER_RESOURCE_VERSION_TEXT
#if defined(LUMIVER_VIEW_PDF)
           + " (" + LUMIVER_BUILT_MODULE + ")"
#endif
        ;
}

const Verb kVerbs[] = {
    {"check",
     "Validate a plug-in module: its exports, cold and warm loads, the records it writes, unusual "
     "viewers, every "
     "allocation refused and every viewer call failing in turn, other locales; each check in a "
     "process of its own.",
     DeclareCheck, RunCheck},
    {"check-case", "", DeclareCheckCase, RunCheckCase, true},
    {"load",
     "Load a module as the viewer does, run its phases, unload it; print the load report. The "
     "module runs in a "
     "process of its own with a time limit.",
     DeclareLoad, RunLoad},
#if defined(LUMIVER_VIEW_PDF)
    {"find",
     "Print a highlight file of every occurrence of a phrase, or of several, in a PDF document, "
     "counted as the "
     "viewer counts; the number of occurrences and of pages on standard error.",
     DeclareFind, RunFind},
    {"open",
     "Open a PDF document with a highlight file as the open parameter, the plug-in loaded; press "
     "Prev and Next on "
     "request; report what the plug-in highlighted.",
     DeclareOpen, RunOpen},
    {"explain",
     "Tell what became of every tag of a highlight file, and why, as the plug-in's reader decided "
     "it, each hit "
     "checked against the PDF document; then what the plug-in showed.",
     DeclareExplain, RunExplain},
    {"text",
     "Print a page's words, or characters, with the indices the viewer counts them by and their "
     "boxes (left, top, "
     "right, bottom in points from the page's bottom left).",
     DeclareText, RunText},
#endif
};

}  // namespace
}  // namespace lumiver_view

int main(int argc, char** argv) {
    using namespace lumiver_view;
    VerbTable table{kTool,
                    "Runs a plug-in module in the reference viewer and reports what it did.",
                    "command",
                    kVerbs,
                    std::size(kVerbs),
                    &VersionText,
                    "print the tool's and the plug-in's versions and exit"};
    return RunVerbs(table, argc, argv);
}
