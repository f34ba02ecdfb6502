// What lumiver-view shares with the other command lines (tools/common/): the
// exit statuses and message form, the progress line, checked output.
#pragma once

#include "common/output.h"
#include "common/progress.h"
#include "common/status.h"

namespace lumiver_view {
using namespace lumiver_tools;
}  // namespace lumiver_view
