// The JSON of a search's results, the one schema of `search --json` and the
// server's /api/search (docs/search.md).
#pragma once

#include <string>
#include <vector>

#include "searcher.h"

namespace lumiver_search {

// `{ "query", "substring", "results": [ { "id", "path", "title", "score",
// "hits", "pages", "pageCount", "snippets": [ { "page", "label", "text",
// "marks" } ] } ] }`, indented, ending with a line break; text that is not
// UTF-8 is written with U+FFFD.
std::string SearchResultsJson(const std::string& query, bool substring, const std::vector<DocumentResult>& results);

}  // namespace lumiver_search
