// Finding a phrase as the document model counts: whole words or substrings,
// in words or in the characters of the words written together.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "find_traps.h"
#include "host/model/documents.h"
#include "host/model/utf16.h"
#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"
#include "pdf_support.h"
#include "text_pdf.h"

namespace {

using orvhost::PhraseHit;
using orvhost::Selection;
using orvhost::WordMatch;

constexpr auto kWords = Selection::Unit::kWords;
constexpr auto kCharacters = Selection::Unit::kCharacters;

// What the document model selects for a hit: its words joined by a space, or
// its characters as they stand.
std::string HitText(const orvhost::DocumentSource& document, const PhraseHit& hit, Selection::Unit unit) {
    const orvhost::PageLayout& page = document.page(hit.page);
    // A hit too long for its page is cut at the page's end in either unit, so it shows as a wrong
    // text instead of a read past the words. A character position beyond the end makes substr
    // throw.
    if (unit == kWords) {
        std::string text;
        for (std::uint32_t i = hit.position; i < hit.position + hit.length && i < page.words.size(); ++i) {
            text += (text.empty() ? "" : " ") + page.words[i].text;
        }
        return text;
    }
    // The words are joined without a space because character positions do not count the gaps: on a
    // page "ab cd", position 2 with length 2 is "cd". The text is UTF-16 here since positions
    // count its code units.
    std::u16string characters;
    for (const orvhost::WordLayout& word : page.words) characters += orvhost::Utf16FromUtf8(word.text);
    return orvhost::Utf8FromUtf16(characters.substr(hit.position, hit.length));
}

TEST(FindPhrase, FindsWhatEachTrapMustFindAndNothingElse) {
    const std::string pdf = pdf_test::WriteTrapsPdf();
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    for (const pdf_test::Trap& trap : pdf_test::Traps()) {
        SCOPED_TRACE("\"" + trap.phrase + "\"" + (trap.substring ? " --substring" : "") + " in " + trap.units);
        const Selection::Unit unit = trap.units == "words" ? kWords : kCharacters;
        const std::vector<PhraseHit> hits = orvhost::FindPhrase(
            *document, trap.phrase, unit, trap.substring ? WordMatch::kSubstring : WordMatch::kWhole);
        // Page and text are compared in the order the hits came, so a repeated, missing or
        // misplaced hit fails as well as a wrong one.
        std::vector<std::string> found;
        for (const PhraseHit& hit : hits) {
            found.push_back(std::to_string(hit.page) + ": " + HitText(*document, hit, unit));
        }
        std::vector<std::string> expected;
        for (const pdf_test::TrapHit& hit : trap.hits) expected.push_back(std::to_string(hit.page) + ": " + hit.text);
        EXPECT_EQ(found, expected);
        // On one page a hit must begin at or after the end of the one before: after a hit at 0 of
        // length 2 the next may begin at 2 but not at 1. Starting at 1 leaves lists of no hit or
        // one hit with nothing to compare.
        for (std::size_t i = 1; i < hits.size(); ++i) {
            const bool apart = hits[i].page > hits[i - 1].page ||
                               hits[i].position >= hits[i - 1].position + hits[i - 1].length;
            EXPECT_TRUE(apart) << "hit " << i << " overlaps the one before";
        }
    }
}

// Positions and lengths where the page has no punctuation to tell them by:
// occurrences inside one word, and words of more than one UTF-16 unit.
TEST(FindPhrase, CountsPositionsAsTheDocumentModelDoes) {
    const std::unique_ptr<orvhost::DocumentSource> document =
        orvhost::LayOutSynthetic({.pages = {"aaaa b", "x \U0001D400bc ABC", "hitsin hits in"}});
    // In "aaaa" the phrase "aa" is found at 0 and 2 but not at 1, since hits do not overlap; in
    // words both fall in word 0, which counts once. On page 1 "x" is unit 0 and the bold A is
    // units 1 and 2, so the first "abc" is at 1 with length 4 and "ABC" at 5. On page 2 "hitsin"
    // fills units 0 to 5 and is no match for two words, so the hit is at 6, its length 6 without
    // the space.
    const struct {
        const char* phrase;
        WordMatch match;
        Selection::Unit unit;
        std::vector<std::vector<std::uint32_t>> hits;  // page, position, length
    } cases[] = {
        {"aa", WordMatch::kSubstring, kCharacters, {{0, 0, 2}, {0, 2, 2}}},
        {"aa", WordMatch::kSubstring, kWords, {{0, 0, 1}}},
        {"aa", WordMatch::kWhole, kWords, {}},
        // U+1D400 is a bold A, two units, which NFKC with case folding reads as "a".
        {"abc", WordMatch::kWhole, kCharacters, {{1, 1, 4}, {1, 5, 3}}},
        {"bc", WordMatch::kSubstring, kCharacters, {{1, 3, 2}, {1, 6, 2}}},
        {"hits in", WordMatch::kWhole, kCharacters, {{2, 6, 6}}},
        {"hits in", WordMatch::kWhole, kWords, {{2, 1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + (c.unit == kWords ? " in words" : " in characters"));
        std::vector<std::vector<std::uint32_t>> found;
        for (const PhraseHit& hit : orvhost::FindPhrase(*document, c.phrase, c.unit, c.match)) {
            found.push_back({static_cast<std::uint32_t>(hit.page), hit.position, hit.length});
        }
        EXPECT_EQ(found, c.hits);
    }
}

// Spaces outside ASCII count as spaces, so a phrase of nothing else has no words, while
// punctuation alone does make a word: "..." is accepted.
TEST(FindPhrase, RefusesAPhraseWithoutWordsOrNotInUtf8) {
    const std::unique_ptr<orvhost::DocumentSource> document = orvhost::LayOutSynthetic({.pages = {"a b"}});
    const struct {
        std::string phrase;
        const char* problem;
    } cases[] = {
        {"", "the phrase has no words"},
        {" \t\u00A0\u2009\u3000\n", "the phrase has no words"},
        {"\u00AD", "the phrase has no words"},  // a soft hyphen, which normalisation drops
        {"a\xFF", "the phrase is not UTF-8"},
        {"\xED\xA0\x80", "the phrase is not UTF-8"},  // a surrogate
        {"a", ""},
        {"...", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        EXPECT_EQ(orvhost::PhraseProblem(c.phrase), c.problem);
        // A phrase with a problem may still reach FindPhrase, which must then return no hits. The
        // rows without a problem check PhraseProblem alone.
        if (*c.problem != '\0') {
            EXPECT_TRUE(orvhost::FindPhrase(*document, c.phrase, kWords).empty());
        }
    }
}

// Many pages of words drawn from a small vocabulary, punctuation on either
// side, and the occurrences counted from the generated text by regular
// expressions, a rule that shares nothing with the searcher.
TEST(FindPhrase, AgreesWithRegularExpressionsOverTheGeneratedText) {
    // Many of these words hold others: "the" is in "other", "then" and "bathe", "in" is in "into",
    // "point" and "print", and "regime" ends in "ime". Whole-word and substring searches therefore
    // give different counts, and "in to" can be told from "into".
    const std::vector<std::string> vocabulary = {"MIME", "type",  "types", "mimetype", "the",  "other", "into",
                                                 "in",   "to",    "point", "of",       "print", "out",  "total",
                                                 "then", "bathe", "mime",  "Type",     "THE",   "regime"};
    // Repeated entries weight the draw: half of the words get nothing in front, and a third get
    // nothing behind.
    const std::vector<std::string> leading = {"", "", "", "(", "“", "\""};
    const std::vector<std::string> trailing = {"", "", "", "", ".", ",", ";", ":", ")", "”", "?", "!"};
    // The fixed seed gives a build the same pages on every run, so a failure can be repeated.
    std::mt19937 random(20261225);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::vector<std::string> pages;
    for (int page = 0; page < 12; ++page) {
        std::string text;
        for (int word = 0; word < 240; ++word) {
            // Exactly one space separates two words, which the patterns below rely on.
            text += (word == 0 ? "" : " ") + pick(leading) + pick(vocabulary) + pick(trailing);
        }
        pages.push_back(text);
    }
    const std::string pdf = pdf_test::WriteTextPdf("generated.pdf", pages);
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;

    // std::regex works on bytes here, and a curly quote is three bytes in UTF-8. Inside the
    // brackets each of those bytes would match by itself, so the curly quotes are alternatives of
    // their own.
    const std::string punctuation = "(?:[(\".,;:)?!]|“|”)*";
    const std::string before = "(?:^| )" + punctuation;
    // The space after an occurrence is looked at but not taken, because the next occurrence needs
    // it for its own beginning. In "the the" the second match starts with that space; taking it
    // here would lose the second hit.
    const std::string after = punctuation + "(?= |$)";
    // The pattern for words, "[^ ]*the[^ ]*", takes in the whole word around "the", so that word
    // counts once however often it holds the phrase.
    const struct {
        const char* phrase;
        WordMatch match;
        std::string pattern;            // one occurrence, in characters
        std::string wordPattern = "";   // one occurrence in words, when it differs
    } cases[] = {
        {"MIME type", WordMatch::kWhole, before + "mime" + punctuation + " " + punctuation + "type" + after},
        {"into", WordMatch::kWhole, before + "into" + after},
        {"in to", WordMatch::kWhole, before + "in" + punctuation + " " + punctuation + "to" + after},
        {"the", WordMatch::kWhole, before + "the" + after},
        {"the", WordMatch::kSubstring, "the", "[^ ]*the[^ ]*"},
        {"ime typ", WordMatch::kSubstring, "ime" + punctuation + " " + punctuation + "typ"},
    };
    for (const auto& c : cases) {
        for (Selection::Unit unit : {kWords, kCharacters}) {
            SCOPED_TRACE(std::string(c.phrase) + (c.match == WordMatch::kSubstring ? " --substring" : "") +
                         (unit == kWords ? " in words" : " in characters"));
            // The search ignores case, so "Type" and "THE" in the vocabulary must be counted here
            // too.
            const std::regex pattern(unit == kWords && !c.wordPattern.empty() ? c.wordPattern : c.pattern,
                                     std::regex::icase);
            std::vector<std::size_t> expected(pages.size());
            std::size_t total = 0;
            for (std::size_t page = 0; page < pages.size(); ++page) {
                // The default-constructed iterator marks the end, so the distance is the number of
                // matches on the page, none overlapping another.
                expected[page] = static_cast<std::size_t>(
                    std::distance(std::sregex_iterator(pages[page].begin(), pages[page].end(), pattern),
                                  std::sregex_iterator()));
                total += expected[page];
            }
            std::vector<std::size_t> found(pages.size());
            for (const PhraseHit& hit : orvhost::FindPhrase(*document, c.phrase, unit, c.match)) {
                ++found[static_cast<std::size_t>(hit.page)];
            }
            // Only the number of hits on each page is compared; the positions are checked on the
            // synthetic pages above.
            EXPECT_EQ(found, expected);
            EXPECT_GE(total, 5u) << "too few occurrences for the comparison to tell anything";
        }
    }
}

}  // namespace
