// A query as users type it: words, and phrases in double quotes. Each word
// or phrase is one phrase for the phrase search (host/pdf/phrase_search.h);
// a document matches a query when every one of them occurs in it.
#pragma once

#include <string>
#include <vector>

namespace lumiver_search {

// The query's phrases in the order typed. A double quote at the start of a
// word opens a phrase that the next double quote closes; a quote without a
// partner, like every other character, is part of a word. Quotes around no
// words give nothing.
std::vector<std::string> QueryPhrases(const std::string& query);

// Why the query cannot be searched for ("the query has no words"), or "".
std::string QueryProblem(const std::string& query);

}  // namespace lumiver_search
