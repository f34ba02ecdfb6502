// The report of `lumiver-view open --html DIR`: one HTML page a person opens
// in a browser, self-contained (no network, no scripts or fonts from
// elsewhere), with the pictures of the start and of each press beside it in
// DIR.
#pragma once

#include <string>

#include "open_report.h"

namespace lumiver_view {

// The file name of the page in its folder.
inline constexpr char kHtmlReportName[] = "report.html";

// Writes the page into `folder`, where the steps' pictures already are;
// false with "PATH: WHY" in `error` when it cannot be written whole (and no
// report.html is left there by this run).
bool WriteHtmlReport(const OpenReport& report, const std::string& folder, std::string* error);

}  // namespace lumiver_view
