// Text put into an HTML page, by the reports and the search page alike.
#pragma once

#include <string>
#include <string_view>

namespace lumiver_tools {

// `text` with & < > " ' written as character references, so that it is
// shown as text inside an element or a quoted attribute, never read as markup.
std::string EscapeHtml(std::string_view text);

}  // namespace lumiver_tools
