/*
 * Builds the results as one nlohmann JSON value, document by document with its snippets and their
 * marks, and writes it as indented text.
 */
#include "results_json.h"

#include <nlohmann/json.hpp>

namespace lumiver_search {

std::string SearchResultsJson(const std::string& query, bool substring, const std::vector<DocumentResult>& results) {
    nlohmann::json out;
    out["query"] = query;
    out["substring"] = substring;
    // Set as an array at once, so that a search without results writes [] and not null.
    out["results"] = nlohmann::json::array();
    for (const DocumentResult& r : results) {
        nlohmann::json snippets = nlohmann::json::array();
        for (const Snippet& s : r.snippets) {
            nlohmann::json marks = nlohmann::json::array();
            // Two numbers become an array such as [4, 7]; the pairs below, each led by a string,
            // become an object.
            for (const auto& [from, to] : s.marks) marks.push_back({from, to});
            snippets.push_back({{"page", s.page}, {"label", s.label}, {"text", s.text}, {"marks", marks}});
        }
        out["results"].push_back({{"id", r.document.id},
                                  {"path", r.document.path},
                                  {"title", r.document.title},
                                  {"score", r.score},
                                  {"hits", r.hits},
                                  {"pages", r.pages},
                                  {"pageCount", r.document.pages},
                                  {"snippets", snippets}});
    }
    // The default error handler would throw on text that is not UTF-8.
    return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace lumiver_search
