// The verbs of lumiver-view, one file each (main.cpp is their table). A verb
// declares its options on its own subcommand and keeps their values; its run
// returns the exit status (common/status.h: 0 done, 1 a fault found, 2
// unusable input or usage).
#pragma once

#include <string>
#include <vector>

#include "common/verb_table.h"
#include "module_activity.h"
#include "tool_common.h"

namespace lumiver_view {

void DeclareLoad(CLI::App& command);
int RunLoad();
void DeclareCheck(CLI::App& command);
int RunCheck();
// One check, in the child process the validator starts for it.
void DeclareCheckCase(CLI::App& command);
int RunCheckCase();

// The commands on PDF documents (native builds).
void DeclareFind(CLI::App& command);
int RunFind();
void DeclareOpen(CLI::App& command);
int RunOpen();
void DeclareExplain(CLI::App& command);
int RunExplain();
void DeclareText(CLI::App& command);
int RunText();

// The seconds a command run in a child of its own may take.
inline CLI::Validator Seconds() { return Between(1u, 3600u, "seconds"); }

// The document, the highlight file and how the viewer opens it with the
// plug-in: the options `open` and `explain` share, in the same order.
template <typename Options>
void AddOpenParameterOptions(CLI::App& command, Options& options) {
    command.add_option("document", options.document, "the PDF document")->required();
    command
        .add_option("highlights", options.highlights, "the highlight file, or - for standard input")
        ->required();
    command.add_option("--module", options.module, "the plug-in module")->capture_default_str();
    command.add_option("--key", options.key, "the open parameter's key")
        ->check(OneOf({"xml", "orvakiv"}))
        ->capture_default_str();
    command
        .add_option("--answer", options.answer,
                    "the user's answer when the viewer asks whether to show the highlights anyway")
        ->check(OneOf({"yes", "no"}))
        ->capture_default_str();
}

// The modules loaded beside the plug-in and the open parameters passed
// beside its own: the options `load` and `open` share.
inline void AddBesideOptions(CLI::App& command, std::vector<std::string>& with,
                             std::vector<std::string>& params) {
    command
        .add_option("--with", with,
                    "another module to load beside the plug-in, after it, as the viewer loads "
                    "several (repeat for more, in load order)")
        ->type_name("MODULE");
    command
        .add_option("--param", params,
                    "another open parameter for the document: the file's bytes go to the handler "
                    "a module registered for KEY, after the plug-in's own (repeat for more, in "
                    "this order)")
        ->type_name("KEY=FILE")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return SplitParameter(text) ? "" : RefuseValue(text, "not KEY=FILE");
            },
            ""));
}

}  // namespace lumiver_view
