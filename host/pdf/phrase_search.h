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
//   of a line and the first word of the next line are one word: it matches
//   joined without the hyphen ("co-" / "efficients" is "coefficients") or
//   with it ("well-" / "known" is "well-known"), and neither half matches
//   alone, as a word or as a word of a phrase; a phrase may begin, end or go
//   on through the joined word. The second half begins no other pair. A page
//   ends a line, so nothing joins across pages.
// - Letter-spaced text is not joined: each letter the page has as a word of
//   its own is a word.
// - A hit in words covers its page words whole, punctuation included (both
//   halves of a joined word); a hit in characters covers the matched letters
//   only, from the first to the last (what lies between two matched words of
//   the page is inside it, and so is the hyphen of a joined word).
// - Occurrences do not overlap: the search goes on after the end of each one,
//   counted in the hits' unit.
//
// Options (MatchOptions) change the comparison, the defaults being the rules
// above:
// - matchCase: no case folding ("User" does not find "user"); NFKC and the
//   quotes' folding stay.
// - ignoreDiacritics: both sides are compared without their combining marks,
//   after canonical decomposition ("these" finds "thèse", "cafe" "café");
//   letters that do not decompose (ø, ł) stay as they are.
// - anyWord: each word of the phrase is sought on its own, every occurrence
//   of any of them a hit; where two overlap, the one that begins first (of
//   two that begin together, the longer) is the hit.
// - afterElision: a page word made of one to six letters, an apostrophe and
//   a word (the elided articles and pronouns of French and Italian,
//   "l’option", "dell’arte", "qu’il") also matches as the word after the
//   apostrophe: "option" finds "l’option". In words the hit is the page word
//   whole, as for punctuation; in characters it begins after the apostrophe.
#pragma once

#include <cstddef>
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

// How a phrase is compared with the page, as the comment above says; the
// defaults are the rules without options.
struct MatchOptions {
    WordMatch words = WordMatch::kWhole;
    bool matchCase = false;
    bool ignoreDiacritics = false;
    bool anyWord = false;
    bool afterElision = false;
};

// Why `phrase` cannot be searched for ("the phrase has no words", "the phrase
// is not UTF-8"), or an empty string when it can.
std::string PhraseProblem(const std::string& phrase);
std::string PhraseProblem(const std::string& phrase, const MatchOptions& options);

// The occurrences of `phrase` on every page, in page order and, on a page,
// in reading order, by the rules above. A phrase PhraseProblem refuses finds
// nothing.
std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit, WordMatch match = WordMatch::kWhole);
std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit, const MatchOptions& options);

// Where a word of a phrase stands on the pages in forms the phrase's words
// are not matched with, for telling a user why a word they see is not found.
struct WordForms {
    std::string word;             // as the phrase has it
    std::size_t asOneWord = 0;    // page words (a joined pair being one) it matches, as a phrase of its own
    std::size_t asPageWords = 0;  // runs of two or more page words it is written together as ("L" "A" "TEX")
    std::string pageWords;        // the first such run, its page words with a space between
    std::int32_t pageWordsPage = -1;
    std::size_t afterElision = 0;  // page words it ends after an elision apostrophe, not matched
                                   // (always 0 with afterElision, which matches them)
    std::string elided;            // the first such page word
    std::int32_t elidedPage = -1;
};

struct PhraseFindings {
    std::vector<PhraseHit> hits;   // as FindPhrase gives them
    std::vector<WordForms> words;  // one for each word of the phrase, when asked for
};

// Several phrases, each page read and prepared once for all of them: each
// phrase's own occurrences, in the order of `phrases`. `countForms` asks for
// each phrase word's forms too.
std::vector<PhraseFindings> FindPhrases(const DocumentSource& document, const std::vector<std::string>& phrases,
                                        Selection::Unit unit, const MatchOptions& options = {},
                                        bool countForms = false);

// Whether page word `next` begins a line after the one `word` ends, as the
// hyphenation rule above judges it from the words' characters' boxes. For a
// reader that keeps the words without their boxes (the search index).
bool StartsNewLine(const WordLayout& word, const WordLayout& next);

}  // namespace orvhost
