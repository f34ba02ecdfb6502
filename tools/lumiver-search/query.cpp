#include "query.h"

#include "host/model/utf16.h"
#include "host/pdf/phrase_search.h"

namespace lumiver_search {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::vector<std::string> QueryPhrases(const std::string& query) {
    std::vector<std::string> phrases;
    std::size_t at = 0;
    while (at < query.size()) {
        if (IsSpace(query[at])) {
            ++at;
            continue;
        }
        if (query[at] == '"') {
            const std::size_t close = query.find('"', at + 1);
            if (close != std::string::npos) {
                const std::string phrase = query.substr(at + 1, close - at - 1);
                if (orvhost::PhraseProblem(phrase).empty()) phrases.push_back(phrase);
                at = close + 1;
                continue;
            }
        }
        std::size_t end = at;
        while (end < query.size() && !IsSpace(query[end])) ++end;
        const std::string word = query.substr(at, end - at);
        // A word of what normalisation drops (a soft hyphen alone) is none.
        if (orvhost::PhraseProblem(word).empty()) phrases.push_back(word);
        at = end;
    }
    return phrases;
}

std::string QueryProblem(const std::string& query) {
    if (orvhost::Utf8FromUtf16(orvhost::Utf16FromUtf8(query)) != query) return "the query is not UTF-8";
    if (QueryPhrases(query).empty()) return "the query has no words";
    return "";
}

}  // namespace lumiver_search
