// Finding a phrase as the document model counts: words, or the characters of
// the words written together.
#include <gtest/gtest.h>

#include "host/model/documents.h"
#include "host/pdf/phrase_search.h"

namespace {

using orvhost::PhraseHit;
using orvhost::Selection;

struct Expected {
    std::int32_t page;
    std::uint32_t position, length;
};

std::vector<Expected> Found(const orvhost::DocumentSource& document, const std::string& phrase,
                            Selection::Unit unit) {
    std::vector<Expected> out;
    for (const PhraseHit& hit : orvhost::FindPhrase(document, phrase, unit)) {
        out.push_back({hit.page, hit.position, hit.length});
    }
    return out;
}

bool operator==(const Expected& a, const Expected& b) {
    return a.page == b.page && a.position == b.position && a.length == b.length;
}

void PrintTo(const Expected& e, std::ostream* out) {
    *out << "{page " << e.page << ", " << e.position << ", " << e.length << "}";
}

TEST(FindPhrase, CountsAsTheDocumentModelDoes) {
    const std::unique_ptr<orvhost::DocumentSource> document = orvhost::LayOutSynthetic(
        {.pages = {"Search hits in PDF, hits inside", "no match here", "aaaa HITS In", "hitsin"}});
    constexpr auto kWords = Selection::Unit::kWords;
    constexpr auto kCharacters = Selection::Unit::kCharacters;
    const struct {
        const char* phrase;
        Selection::Unit unit;
        std::vector<Expected> hits;
    } cases[] = {
        // Case does not count; words must be whole.
        {"hits", kWords, {{0, 1, 1}, {0, 4, 1}, {2, 1, 1}}},
        {"hits in", kWords, {{0, 1, 2}, {2, 1, 2}}},
        {"PDF", kWords, {}},  // the word is "PDF,"
        {"missing", kWords, {}},
        // Characters: "Searchhitsin PDF,hitsinside": positions in the page's
        // text without spaces. A break between the phrase's words must fall
        // between two words of the page, so "hitsin" on page 3 is no match
        // for "hits in" but is one for "hitsin".
        {"hits", kCharacters, {{0, 6, 4}, {0, 16, 4}, {2, 4, 4}, {3, 0, 4}}},
        {"hits in", kCharacters, {{0, 6, 6}, {0, 16, 6}, {2, 4, 6}}},
        {"HITSIN", kCharacters, {{0, 6, 6}, {0, 16, 6}, {2, 4, 6}, {3, 0, 6}}},
        // Occurrences do not overlap.
        {"aa", kCharacters, {{2, 0, 2}, {2, 2, 2}}},
        {"   ", kCharacters, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + (c.unit == kWords ? " in words" : " in characters"));
        EXPECT_EQ(Found(*document, c.phrase, c.unit), c.hits);
    }
}

}  // namespace
