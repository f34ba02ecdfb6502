// A PDF document of the traps a phrase search falls into on real text, and
// what each phrase must find there: words that a match across the gap
// between two words would join, punctuation on both sides of words, ’ and ',
// no-break and thin spaces, decomposed and precomposed accents, ligatures,
// hyphens at line ends and in the middle of a line, letter-spaced text, and
// words inside longer words, with and without substrings; and what a find
// bar's options change there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdf_test {

struct TrapHit {
    std::int32_t page;
    std::string text;  // as the document model selects the hit: words joined by a space, characters as they stand
};

struct Trap {
    std::string phrase;
    bool substring;     // --substring
    std::string units;  // "words" or "characters"
    std::vector<TrapHit> hits;
    std::vector<std::string> flags = {};  // find's matching options: --match-case, --ignore-diacritics, --any, --after-elision
};

// Writes the document into the test's folder; returns its path.
std::string WriteTrapsPdf();

const std::vector<Trap>& Traps();

}  // namespace pdf_test
