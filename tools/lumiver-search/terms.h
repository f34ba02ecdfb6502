// The index's terms: what the full-text index holds of a page and what a
// query asks it for, to narrow a search to the pages that can match before
// the phrase search (host/pdf/phrase_search.h) decides on the stored words.
//
// A term is coarser than the phrase rules' comparison, never finer: a word's
// term is its letters and digits alone, after Unicode compatibility
// decomposition with case folding and without marks ("Co-Operate’s" and
// "cooperates" are both "cooperates"). Two words the phrase rules take for
// equal therefore have the same term, and a word that begins another has a
// term that begins the other's. Besides each word's term, a page holds the
// term of every word ending in a hyphen joined with the word after it, which
// covers a word hyphenated at a line's end. Terms are letters and digits
// only, so the full-text index's own splitting (at ASCII punctuation and
// white space) keeps each whole, and nothing a user types reaches its query
// syntax: each term is quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/pdf/stored_document.h"

namespace lumiver_search {

// The term of a word, at most kLongestTerm bytes (cut at a character's
// start); "" for a word without letters or digits.
inline constexpr std::size_t kLongestTerm = 120;
std::string WordTerm(std::string_view word);

// The page's terms, separated by spaces, for the full-text index.
std::string PageTerms(const orvhost::StoredPage& page);

// What a query's phrase asks the full-text index for: terms that a page
// must hold, each whole or as the start of one of its terms. A phrase that
// gives none can match on any page.
struct TermNeed {
    std::string term;
    bool prefix = false;
};
std::vector<TermNeed> PhraseNeeds(const std::string& phrase, bool substring);

// `needs` as a full-text query of their own, every term a quoted string
// (doubled quotes inside): "a" AND "b"*. Empty for no needs.
std::string MatchExpression(const std::vector<TermNeed>& needs);

}  // namespace lumiver_search
