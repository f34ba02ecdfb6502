// lumiver-view check [--timeout SECONDS] MODULE: the validator's verb
// (check.h), and check-case, the one check a child of it runs.
#include "check.h"
#include "verbs.h"

namespace lumiver_view {
namespace {

struct {
    std::string module;
    unsigned timeout = kCheckTimeoutSeconds;
    std::string checkCase;
} gOptions;

}  // namespace

void DeclareCheck(CLI::App& command) {
    command.add_option("--timeout", gOptions.timeout, "seconds each check may take")
        ->check(Seconds())
        ->capture_default_str();
    command.add_option("module", gOptions.module, "the plug-in module")->required();
}

int RunCheck() { return FinishStandardOutput(Check(gOptions.module, gOptions.timeout)); }

void DeclareCheckCase(CLI::App& command) {
    command.add_option("case", gOptions.checkCase)->required();
    command.add_option("module", gOptions.module)->required();
}

int RunCheckCase() { return FinishStandardOutput(CheckCase(gOptions.checkCase, gOptions.module)); }

}  // namespace lumiver_view
