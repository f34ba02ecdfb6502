// Helpers of the search suite: the built tools run as a user runs them, the
// index file read with SQLite directly, and documents of generated text with
// the words a full-text index splits otherwise than the document model.
#pragma once

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "pdf_support.h"

namespace search_test {

using pdf_test::Run;

Run RunSearch(const std::vector<std::string>& arguments);
Run RunFind(const std::vector<std::string>& arguments);

// The rows of a query on the SQLite file (made when missing), each column as
// text ("NULL" for none), after the statements `first` on the same
// connection; fails the test when the query fails.
std::vector<std::vector<std::string>> Rows(const std::string& database, const std::string& sql,
                                           const std::string& first = "");

// Everything the index holds, in one text: the documents, the pages and the
// full-text index's every term instance; equal for equal indexes.
std::string IndexDump(const std::string& database);

// search --json's results, by path.
nlohmann::json SearchJson(const std::string& database, const std::string& query, bool substring = false);
std::vector<std::string> ResultPaths(const nlohmann::json& results);

// Words that full-text indexes split, join or fold otherwise than the
// phrase rules: hyphens, apostrophes, ligatures, accents composed and not,
// punctuation inside and around words, letters beyond ASCII.
const std::vector<std::string>& TrickyWords();

// Pages of words drawn from the tricky words and plain ones, with line
// breaks, some of them after a word ending in a hyphen.
std::vector<std::string> GeneratedPages(std::mt19937& random, int pages, int words);

// A query of the phrases: one-word phrases as they stand, longer ones in
// double quotes.
std::string QueryOf(const std::vector<std::string>& phrases);

}  // namespace search_test
