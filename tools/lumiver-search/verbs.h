// The verbs of lumiver-search, one file each. A verb declares its options on
// its own subcommand and keeps their values; its run returns the exit status
// (common/status.h: 0 done, 1 a fault found, 2 unusable input or usage).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "common/output.h"
#include "common/progress.h"
#include "common/status.h"

namespace lumiver_search {

using namespace lumiver_tools;

struct Verb {
    const char* name;
    const char* about;
    void (*declare)(CLI::App& command);
    int (*run)();
};

void DeclareIndex(CLI::App& command);
int RunIndex();
void DeclareSearch(CLI::App& command);
int RunSearch();
void DeclareHighlights(CLI::App& command);
int RunHighlights();
void DeclareServe(CLI::App& command);
int RunServe();

// Option checks that say what is wrong in the tool's words ("0: not between
// 1 and 64"); the parser's message for them is made from what they said.
CLI::Validator Between(long long low, long long high);
CLI::Validator OneOf(const std::vector<std::string>& words);

// The last check that failed: the value, and why it is refused.
struct FailedCheck {
    std::string value;
    std::string why;
};
const FailedCheck& LastFailedCheck();

// The rules of a query, for the verbs' help.
extern const char kQueryRules[];

}  // namespace lumiver_search
