// Finding a phrase in a document, counted as the document model counts: in
// words (the page's words in reading order) or in characters (the UTF-16 code
// units of the page's words one after another, nothing between them).
//
// The rules, which `lumiver-view find --help` repeats for its users:
// - The phrase is a sequence of words: it is split at every run of Unicode
//   white space (space, tab, line breaks, no-break space, thin space and the
//   other spaces).
// - Both sides are normalised before they are compared: Unicode NFKC with
//   case folding (utf8proc), and the typographic apostrophes and quotation
//   marks folded to ' and ". So "User's" finds "user’s", a precomposed é a
//   decomposed one, "fine" the ligature "ﬁne".
// - A page word is compared without the punctuation that leads or trails it:
//   quotes, brackets, full stops, commas, colons, semicolons, question and
//   exclamation marks, ellipses and dashes. The phrase's words are trimmed
//   alike. A word that is punctuation only is compared as it stands.
// - Whole words (WordMatch::kWhole): each phrase word equals a page word.
//   Substrings (WordMatch::kSubstring): the first phrase word may end a page
//   word, the last may begin one, and a phrase of one word may lie anywhere
//   inside one; the words between are whole. Either way a match never
//   crosses the gap between two page words where the phrase has no white
//   space, and never joins two page words where it has.
// - A page word that ends in a hyphen (-, U+2010 or a soft hyphen) at the end
//   of a line, followed by the first word of the next line, also matches as
//   the two joined: without the hyphen ("co-" / "efficients" is
//   "coefficients"), and with it ("well-" / "known" is "well-known"). A page
//   ends a line, so nothing joins across pages.
// - Letter-spaced text is not joined: each letter the page has as a word of
//   its own is a word.
// - A hit in words covers its page words whole, punctuation included; a hit
//   in characters covers the matched letters only, from the first to the
//   last (what lies between two matched words of the page is inside it).
// - Occurrences do not overlap: the search goes on after the end of each one,
//   counted in the hits' unit.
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

enum class WordMatch { kWhole, kSubstring };

// Why `phrase` cannot be searched for ("the phrase has no words", "the phrase
// is not UTF-8"), or an empty string when it can.
std::string PhraseProblem(const std::string& phrase);

// The occurrences of `phrase` on every page, in page order and, on a page,
// in reading order, by the rules above. A phrase PhraseProblem refuses finds
// nothing.
std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit, WordMatch match = WordMatch::kWhole);

// Whether page word `next` begins a line after the one `word` ends, as the
// hyphenation rule above judges it from the words' characters' boxes. For a
// reader that keeps the words without their boxes (the search index).
bool StartsNewLine(const WordLayout& word, const WordLayout& next);

}  // namespace orvhost
