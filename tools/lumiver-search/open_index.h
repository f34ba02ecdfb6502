// What the verbs that read the index share: opening it, and the query.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "query.h"
#include "verbs.h"

namespace lumiver_search {

// The index at `path`, or null with the reason reported ("DB: WHY").
inline std::unique_ptr<Database> OpenIndex(const std::string& path) {
    std::error_code failure;
    if (!std::filesystem::exists(path, failure)) {
        Complain(path, "no such index (lumiver-search index makes one)");
        return nullptr;
    }
    try {
        return std::make_unique<Database>(path, false);
    } catch (const DatabaseError& e) {
        Complain(path, e.message);
        return nullptr;
    }
}

// The query's phrases, or nothing with the reason reported.
inline std::optional<std::vector<std::string>> ReadQuery(const std::string& verb, const std::string& query) {
    if (const std::string problem = QueryProblem(query); !problem.empty()) {
        ReportBadInput(verb + ": " + problem);
        return std::nullopt;
    }
    return QueryPhrases(query);
}

// "1 hit", "2 hits".
inline std::string Count(std::size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace lumiver_search
