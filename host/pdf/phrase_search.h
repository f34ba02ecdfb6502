// Finding a phrase in a document, counted as the document model counts: in
// words (the page's words in reading order) or in characters (the UTF-16 code
// units of the page's words one after another, nothing between them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/model/documents.h"

namespace orvhost {

struct PhraseHit {
    std::int32_t page;
    std::uint32_t position;  // first word or character
    std::uint32_t length;    // words or characters
};

// The occurrences of `phrase` on every page, in page order and, on a page,
// from the first, without overlapping one another. Case does not count
// (letters are compared in lower case, code unit by code unit). The phrase
// is taken as its words (split at white space):
// - in words, an occurrence is as many consecutive words of the page, each
//   equal to its word of the phrase;
// - in characters, it is the phrase's words written together, found anywhere
//   in the page's text, where the places between two words of the phrase lie
//   between two words of the page. So "hits in" finds "hits" followed by the
//   word "in", or by "in" at the start of a longer word, but not "hitsin".
// A phrase without words finds nothing.
std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit);

}  // namespace orvhost
