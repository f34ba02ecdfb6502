// A query run on the index: the full-text index names the pages that can
// match each of its phrases (terms.h), and the phrase search decides on
// those pages' stored words, by the same rules as on the PDF.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "host/pdf/phrase_search.h"

namespace lumiver_search {

struct PageScore {
    std::int32_t page = 0;
    double score = 0;  // higher is better
};

struct Snippet {
    std::int32_t page = 0;
    std::string label;
    std::string text;  // the page's words around the hits, joined by spaces
    std::vector<std::pair<std::size_t, std::size_t>> marks;  // the hits in text: byte from, byte to
};

struct DocumentResult {
    DocumentRow document;
    double score = 0;
    std::size_t hits = 0;              // in words, one a position
    std::vector<std::int32_t> pages;   // with a hit, ascending
    std::vector<PageScore> bestPages;  // best first
    std::vector<Snippet> snippets;
};

class Searcher {
public:
    // `phrases` as QueryPhrases gives them, none refused by PhraseProblem.
    Searcher(Database& db, std::vector<std::string> phrases, orvhost::WordMatch match);

    // The documents where every phrase occurs, best first: by the sum, over
    // the pages with a hit, of the full-text index's bm25 score of each
    // phrase's terms on the page; then by hits, then by path.
    std::vector<DocumentResult> search(std::size_t limit, std::size_t snippets);

    // Every phrase's hits in one document, in the unit, in page and position
    // order, one a position (the longest, where two phrases begin at one).
    std::vector<orvhost::PhraseHit> hitsIn(const DocumentRow& document, orvhost::Selection::Unit unit);

    // Pages whose stored words were read, over every call so far.
    std::size_t pagesRead() const { return pagesRead_; }

private:
    // The pages of a document that can match phrase `k`, with their
    // scores; nothing when its terms narrow nothing (every page can).
    std::optional<std::map<std::int32_t, double>> candidates(std::size_t k, std::int64_t document);
    std::vector<orvhost::PhraseHit> find(const DocumentRow& document, std::size_t k,
                                         const std::optional<std::map<std::int32_t, double>>& pages,
                                         orvhost::Selection::Unit unit);
    const orvhost::StoredPage* stored(std::int64_t document, std::int32_t page);

    Database& db_;
    std::vector<std::string> phrases_;
    std::vector<std::string> expressions_;  // full-text queries, "" for none
    orvhost::WordMatch match_;
    std::int64_t cachedDocument_ = -1;
    std::map<std::int32_t, std::optional<orvhost::StoredPage>> cache_;
    std::size_t pagesRead_ = 0;
};

}  // namespace lumiver_search
