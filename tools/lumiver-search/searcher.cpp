/*
 * Runs a query in two stages: SQLite's full-text index proposes candidate pages for each phrase,
 * then FindPhrase decides on the stored words of those pages. A phrase whose full-text expression
 * is empty cannot be narrowed and is tried on every page. Phrases and expressions share one index,
 * and page words pass through a cache that holds one document at a time, so work goes document by
 * document. Scores come from the first stage, hits from the second.
 */
#include "searcher.h"

#include <algorithm>
#include <set>

#include "host/pdf/stored_document.h"
#include "terms.h"

namespace lumiver_search {
namespace {

using Unit = orvhost::Selection::Unit;

// Hits of several phrases in page and position order, one a position.
std::vector<orvhost::PhraseHit> Merged(std::vector<orvhost::PhraseHit> hits) {
    // At the same position the longer hit sorts first, so the loop below, which keeps the first of
    // each position, keeps the longest. Of lengths 1 and 3 at page 2, position 5, the 3 stays.
    std::sort(hits.begin(), hits.end(), [](const orvhost::PhraseHit& a, const orvhost::PhraseHit& b) {
        if (a.page != b.page) return a.page < b.page;
        if (a.position != b.position) return a.position < b.position;
        return a.length > b.length;
    });
    std::vector<orvhost::PhraseHit> out;
    for (const orvhost::PhraseHit& hit : hits) {
        if (!out.empty() && out.back().page == hit.page && out.back().position == hit.position) continue;
        out.push_back(hit);
    }
    return out;
}

constexpr std::size_t kSnippetContext = 8;  // words before the first hit and after the last

// The hits must all be on this page and in position order, as the window is laid around the first
// one. Positions are used as indexes into the page's words, so they must be counted in words.
// Without hits or words, only the page number and label are filled.
Snippet MakeSnippet(const orvhost::StoredPage& page, std::int32_t number, const std::string& label,
                    const std::vector<orvhost::PhraseHit>& hits) {
    Snippet snippet;
    snippet.page = number;
    snippet.label = label;
    if (hits.empty() || page.words.empty()) return snippet;
    const std::size_t first = hits.front().position;
    // A hit of 2 words at word 20 shows words 12 to 29; one at word 5 starts at word 0, where the
    // plain subtraction would wrap below zero.
    const std::size_t begin = first > kSnippetContext ? first - kSnippetContext : 0;
    const std::size_t end = std::min(page.words.size(), first + hits.front().length + kSnippetContext);
    std::vector<std::size_t> starts;
    // Put in before the word offsets are taken, so that they count its bytes too.
    if (begin > 0) snippet.text = "\xE2\x80\xA6 ";  // …
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin) snippet.text += ' ';
        starts.push_back(snippet.text.size());
        snippet.text += page.words[i].text;
    }
    // One entry past the last word, placed as if a space followed it, so that the next word's
    // start less 1 is the end of any word. "red fox" has starts 0, 4 and 8, and a hit on "fox" is
    // marked 4 to 7.
    starts.push_back(snippet.text.size() + 1);
    if (end < page.words.size()) snippet.text += " \xE2\x80\xA6";
    for (const orvhost::PhraseHit& hit : hits) {
        // A hit only partly inside the window gets no mark, since its start or end has no entry in
        // starts.
        if (hit.position < begin || hit.position + hit.length > end) continue;
        snippet.marks.emplace_back(starts[hit.position - begin], starts[hit.position + hit.length - begin] - 1);
    }
    return snippet;
}

}  // namespace

Searcher::Searcher(Database& db, std::vector<std::string> phrases, orvhost::WordMatch match)
    : db_(db), phrases_(std::move(phrases)), match_(match) {
    // Goes over phrases_, as the parameter has been moved from. Each phrase adds one expression,
    // even an empty one, so that index k fits both lists.
    for (const std::string& phrase : phrases_) {
        expressions_.push_back(MatchExpression(PhraseNeeds(phrase, match == orvhost::WordMatch::kSubstring)));
    }
}

// Nothing and an empty map differ: nothing means that every page may match, an empty map that none
// can.
std::optional<std::map<std::int32_t, double>> Searcher::candidates(std::size_t k, std::int64_t document) {
    if (expressions_[k].empty()) return std::nullopt;
    Statement s(db_.handle(),
                "SELECT rowid, bm25(page_terms) FROM page_terms WHERE page_terms MATCH ? AND rowid BETWEEN ? AND ?");
    // A row's id is the document's id times kPagesPerDocument plus the page. BETWEEN includes both
    // ends, hence the 1 taken off: with 100 pages a document, document 3 would have rows 300 to
    // 399.
    s.bind(1, expressions_[k]).bind(2, document * kPagesPerDocument).bind(3, document * kPagesPerDocument + kPagesPerDocument - 1);
    // SQLite's bm25 gives better matches lower numbers, so the sign is turned to make higher
    // better.
    std::map<std::int32_t, double> pages;
    while (s.step()) pages[static_cast<std::int32_t>(s.integer(0) % kPagesPerDocument)] = -s.real(1);
    return pages;
}

// The pointer holds until a call for another document empties the cache; adding pages to a
// std::map does not move those already there.
const orvhost::StoredPage* Searcher::stored(std::int64_t document, std::int32_t page) {
    if (document != cachedDocument_) {
        cache_.clear();
        cachedDocument_ = document;
    }
    auto found = cache_.find(page);
    if (found == cache_.end()) {
        // A page that cannot be had is cached as nothing, so it is asked for and counted just once
        // while its document is cached.
        found = cache_.emplace(page, db_.page(document, page)).first;
        ++pagesRead_;
    }
    return found->second ? &*found->second : nullptr;
}

std::vector<orvhost::PhraseHit> Searcher::find(const DocumentRow& document, std::size_t k,
                                               const std::optional<std::map<std::int32_t, double>>& pages,
                                               Unit unit) {
    const orvhost::StoredDocument source(document.pages, [&](std::int32_t number) -> std::optional<orvhost::StoredPage> {
        // A page that is no candidate is reported as absent without reading it from the database,
        // which is where the narrowing saves work.
        if (pages && pages->count(number) == 0) return std::nullopt;
        const orvhost::StoredPage* page = stored(document.id, number);
        if (page == nullptr) return std::nullopt;
        return *page;
    });
    return orvhost::FindPhrase(source, phrases_[k], unit, match_);
}

// Unlike search, this does not ask that every phrase occur: one without hits adds none, and the
// others' hits are still returned.
std::vector<orvhost::PhraseHit> Searcher::hitsIn(const DocumentRow& document, Unit unit) {
    std::vector<orvhost::PhraseHit> all;
    for (std::size_t k = 0; k < phrases_.size(); ++k) {
        const std::vector<orvhost::PhraseHit> hits = find(document, k, candidates(k, document.id), unit);
        all.insert(all.end(), hits.begin(), hits.end());
    }
    return Merged(std::move(all));
}

std::vector<DocumentResult> Searcher::search(std::size_t limit, std::size_t snippets) {
    // The documents that can hold every phrase: those with a candidate page
    // for each phrase that narrows, or every readable one.
    std::map<std::int64_t, std::vector<std::map<std::int32_t, double>>> narrowed;
    std::vector<bool> narrows(phrases_.size());
    // Unset until a phrase narrows. An empty set means that no document can match, while unset
    // after the loop means that all must be tried.
    std::optional<std::set<std::int64_t>> possible;
    for (std::size_t k = 0; k < phrases_.size(); ++k) {
        if (expressions_[k].empty()) continue;
        narrows[k] = true;
        Statement s(db_.handle(), "SELECT rowid, bm25(page_terms) FROM page_terms WHERE page_terms MATCH ?");
        s.bind(1, expressions_[k]);
        std::set<std::int64_t> documents;
        while (s.step()) {
            const std::int64_t row = s.integer(0);
            const std::int64_t id = row / kPagesPerDocument;
            // Each narrowing phrase keeps only documents that the ones before it left. If the
            // first finds documents 1 and 2 and the second 2 and 3, only 2 remains.
            if (possible && possible->count(id) == 0) continue;
            std::vector<std::map<std::int32_t, double>>& perPhrase = narrowed[id];
            perPhrase.resize(phrases_.size());
            perPhrase[k][static_cast<std::int32_t>(row % kPagesPerDocument)] = -s.real(1);
            documents.insert(id);
        }
        possible = std::move(documents);
    }
    std::vector<DocumentRow> rows;
    if (possible) {
        for (std::int64_t id : *possible) {
            if (std::optional<DocumentRow> row = db_.documentById(id)) rows.push_back(std::move(*row));
        }
    } else {
        for (DocumentRow& row : db_.documents()) rows.push_back(std::move(row));
    }

    std::vector<DocumentResult> results;
    std::map<std::int64_t, std::vector<orvhost::PhraseHit>> hitsOf;
    for (const DocumentRow& row : rows) {
        // A document marked as failed is left out even when no phrase narrows.
        if (row.failed) continue;
        DocumentResult result;
        result.document = row;
        std::map<std::int32_t, double> pageScore;
        std::vector<orvhost::PhraseHit> all;
        bool every = true;
        // Stops at the first phrase without hits, as the document is then out and further pages
        // need not be read.
        for (std::size_t k = 0; k < phrases_.size() && every; ++k) {
            std::optional<std::map<std::int32_t, double>> pages;
            if (narrows[k]) pages = narrowed[row.id].size() > k ? narrowed[row.id][k] : std::map<std::int32_t, double>{};
            const std::vector<orvhost::PhraseHit> hits = find(row, k, pages, Unit::kWords);
            every = !hits.empty();
            // A set, so that a phrase found three times on a page adds its score for that page
            // once.
            std::set<std::int32_t> hitPages;
            for (const orvhost::PhraseHit& hit : hits) hitPages.insert(hit.page);
            // A phrase that narrows nothing scores each page it is on as one
            // term found once would.
            for (std::int32_t page : hitPages) pageScore[page] += pages ? pages->at(page) : 1.0;
            all.insert(all.end(), hits.begin(), hits.end());
        }
        if (!every) continue;
        // Merged before counting, so that two phrases beginning at one position make one hit.
        all = Merged(std::move(all));
        result.hits = all.size();
        // The map goes by page number, which gives pages their ascending order.
        for (const auto& [page, score] : pageScore) {
            result.pages.push_back(page);
            result.bestPages.push_back({page, score});
            result.score += score;
        }
        // Stable, so that pages of equal score stay in page order.
        std::stable_sort(result.bestPages.begin(), result.bestPages.end(),
                         [](const PageScore& a, const PageScore& b) { return a.score > b.score; });
        // Kept by document id, since the sort below moves the results about.
        hitsOf[row.id] = std::move(all);
        results.push_back(std::move(result));
    }
    std::sort(results.begin(), results.end(), [](const DocumentResult& a, const DocumentResult& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.hits != b.hits) return a.hits > b.hits;
        return a.document.path < b.document.path;
    });
    if (results.size() > limit) results.resize(limit);
    // Snippets are made after the cut to the limit, so that no words are read for documents that
    // are not shown.
    for (DocumentResult& result : results) {
        const std::vector<orvhost::PhraseHit>& hits = hitsOf[result.document.id];
        for (std::size_t i = 0; i < result.bestPages.size() && i < snippets; ++i) {
            const std::int32_t page = result.bestPages[i].page;
            std::vector<orvhost::PhraseHit> onPage;
            for (const orvhost::PhraseHit& hit : hits) {
                if (hit.page == page) onPage.push_back(hit);
            }
            const orvhost::StoredPage* words = stored(result.document.id, page);
            // A page without stored words is passed over, so there may be fewer snippets than
            // asked for.
            if (words == nullptr) continue;
            result.snippets.push_back(MakeSnippet(*words, page, db_.pageLabel(result.document.id, page), onPage));
        }
    }
    return results;
}

}  // namespace lumiver_search
