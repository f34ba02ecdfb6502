// The verbs of lumiver-search, one file each. A verb declares its options on
// its own subcommand and keeps their values; its run returns the exit status
// (common/status.h: 0 done, 1 a fault found, 2 unusable input or usage).
#pragma once

#include <CLI/CLI.hpp>

#include "common/output.h"
#include "common/progress.h"
#include "common/status.h"
#include "common/verb_table.h"

namespace lumiver_search {

using namespace lumiver_tools;

void DeclareIndex(CLI::App& command);
int RunIndex();
void DeclareSearch(CLI::App& command);
int RunSearch();
void DeclareHighlights(CLI::App& command);
int RunHighlights();
void DeclareServe(CLI::App& command);
int RunServe();

// The rules of a query, for the verbs' help.
extern const char kQueryRules[];

}  // namespace lumiver_search
