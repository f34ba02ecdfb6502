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

// A hit's position and length count in one of these units: words of the page, or UTF-16 units of
// the page's words written together without spaces.
constexpr auto kWords = Selection::Unit::kWords;
constexpr auto kCharacters = Selection::Unit::kCharacters;

// What the document model selects for a hit: its words joined by a space, or
// its characters as they stand.
std::string HitText(const orvhost::DocumentSource& document, const PhraseHit& hit, Selection::Unit unit) {
    const orvhost::PageLayout& page = document.page(hit.page);
    if (unit == kWords) {
        std::string text;
        // The second bound keeps a hit that runs past the page's last word from reading outside
        // the vector. Its text then comes out short, so a comparison fails instead of the test
        // crashing.
        for (std::uint32_t i = hit.position; i < hit.position + hit.length && i < page.words.size(); ++i) {
            text += (text.empty() ? "" : " ") + page.words[i].text;
        }
        return text;
    }
    // Words are converted to UTF-16 before they are joined, because positions count UTF-16 units
    // and not UTF-8 bytes. No space goes between them: "hitsin hits in" becomes "hitsinhitsin",
    // where position 6 with length 6 reads back as "hitsin".
    std::u16string characters;
    for (const orvhost::WordLayout& word : page.words) characters += orvhost::Utf16FromUtf8(word.text);
    // A length that runs past the end is cut by substr, but a position past the end throws
    // std::out_of_range.
    return orvhost::Utf8FromUtf16(characters.substr(hit.position, hit.length));
}

TEST(FindPhrase, FindsWhatEachTrapMustFindAndNothingElse) {
    const std::string pdf = pdf_test::WriteTrapsPdf();
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    // ASSERT leaves the test here, since everything below dereferences the document. Open's error
    // text is printed with the failure.
    ASSERT_NE(document, nullptr) << error;
    for (const pdf_test::Trap& trap : pdf_test::Traps()) {
        std::string flags;
        orvhost::MatchOptions options;
        options.words = trap.substring ? WordMatch::kSubstring : WordMatch::kWhole;
        for (const std::string& flag : trap.flags) {
            flags += " " + flag;
            // Each flag is or-ed in, so a later flag does not clear what an earlier one set. A
            // flag that is none of these four changes no option and shows up only in the trace.
            options.matchCase |= flag == "--match-case";
            options.ignoreDiacritics |= flag == "--ignore-diacritics";
            options.anyWord |= flag == "--any";
            options.afterElision |= flag == "--after-elision";
        }
        SCOPED_TRACE("\"" + trap.phrase + "\"" + (trap.substring ? " --substring" : "") + flags + " in " + trap.units);
        // Any value of units other than "words" is searched in characters.
        const Selection::Unit unit = trap.units == "words" ? kWords : kCharacters;
        // A trap without flags passes only the WordMatch, one with flags passes the whole
        // MatchOptions, so the table exercises both ways of calling FindPhrase.
        const std::vector<PhraseHit> hits =
            trap.flags.empty() ? orvhost::FindPhrase(*document, trap.phrase, unit, options.words)
                               : orvhost::FindPhrase(*document, trap.phrase, unit, options);
        std::vector<std::string> found;
        for (const PhraseHit& hit : hits) {
            found.push_back(std::to_string(hit.page) + ": " + HitText(*document, hit, unit));
        }
        std::vector<std::string> expected;
        for (const pdf_test::TrapHit& hit : trap.hits) expected.push_back(std::to_string(hit.page) + ": " + hit.text);
        // Comparing the whole lists checks order and number too: an extra hit, a repeated one or
        // two swapped ones fail just as a missing one does.
        EXPECT_EQ(found, expected);
        // Positions start again on each page, so they are compared only when the page is not a
        // later one. Hits may touch: one at 0 with length 2 and the next at 2 are apart, while a
        // next one at 1 would overlap. Starting at 1 keeps i - 1 in range and skips lists of fewer
        // than two hits.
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
    // In characters the three pages read "aaaab", "x", bold A, "bcABC", and "hitsinhitsin". On the
    // second page x is at 0, the bold A fills 1 and 2, b is at 3, c at 4, and ABC starts at 5.
    const std::unique_ptr<orvhost::DocumentSource> document =
        orvhost::LayOutSynthetic({.pages = {"aaaa b", "x \U0001D400bc ABC", "hitsin hits in"}});
    const struct {
        const char* phrase;
        WordMatch match;
        Selection::Unit unit;
        // "aa" in "aaaa" is found at 0 and 2 but not at 1, since hits do not overlap; in words
        // both fall in word 0, which is reported once. "abc" has length 4 at position 1 because
        // the bold A takes two units, and length 3 at position 5. "hits in" skips the single word
        // "hitsin", so it starts at character 6, or at word 1 with a length of two words.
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
            // The page is cast so that page, position and length fit one vector of unsigned
            // numbers, which compares directly with the table's rows.
            found.push_back({static_cast<std::uint32_t>(hit.page), hit.position, hit.length});
        }
        EXPECT_EQ(found, c.hits);
    }
}

TEST(FindPhrase, RefusesAPhraseWithoutWordsOrNotInUtf8) {
    const std::unique_ptr<orvhost::DocumentSource> document = orvhost::LayOutSynthetic({.pages = {"a b"}});
    const struct {
        std::string phrase;
        // An empty string means the phrase is accepted. Punctuation alone is accepted, as "..."
        // shows, while blanks of any of the listed kinds are not. The byte FF occurs in no UTF-8
        // text, and ED A0 80 would encode U+D800.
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
        // A refused phrase is also searched for, and must give no hits. Accepted phrases are left
        // out of this check, since "a" does stand on the page.
        if (*c.problem != '\0') {
            EXPECT_TRUE(orvhost::FindPhrase(*document, c.phrase, kWords).empty());
        }
    }
}

// Many pages of words drawn from a small vocabulary, punctuation on either
// side, and the occurrences counted from the generated text by regular
// expressions, a rule that shares nothing with the searcher.
TEST(FindPhrase, AgreesWithRegularExpressionsOverTheGeneratedText) {
    // Several words contain others or run together into them: "other", "then" and "bathe" hold
    // "the", "mimetype" holds "mime" and "type", and "into" is "in" and "to" without the space.
    // Whole-word and substring searches therefore have to give different counts.
    const std::vector<std::string> vocabulary = {"MIME", "type",  "types", "mimetype", "the",  "other", "into",
                                                 "in",   "to",    "point", "of",       "print", "out",  "total",
                                                 "then", "bathe", "mime",  "Type",     "THE",   "regime"};
    // The repeated empty strings are weights: three of six picks put nothing before a word, and
    // below four of twelve put nothing after it.
    const std::vector<std::string> leading = {"", "", "", "(", "“", "\""};
    const std::vector<std::string> trailing = {"", "", "", "", ".", ",", ";", ":", ")", "”", "?", "!"};
    // The seed is fixed, so a failure comes back when the same build runs again.
    std::mt19937 random(20261225);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::vector<std::string> pages;
    for (int page = 0; page < 12; ++page) {
        std::string text;
        for (int word = 0; word < 240; ++word) {
            // Exactly one space separates two words and none stands at either end of the page. The
            // patterns below depend on this, as they look for a single space or the end of the
            // text.
            text += (word == 0 ? "" : " ") + pick(leading) + pick(vocabulary) + pick(trailing);
        }
        pages.push_back(text);
    }
    const std::string pdf = pdf_test::WriteTextPdf("generated.pdf", pages);
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;

    // The curly quotes are alternatives and not members of the bracket, because std::regex over
    // char matches bytes: in a bracket, each byte of their UTF-8 form would count as a character
    // of its own.
    const std::string punctuation = "(?:[(\".,;:)?!]|“|”)*";
    const std::string before = "(?:^| )" + punctuation;
    // The space after a word is only looked at, not consumed, because the next match needs it for
    // its own start. In "the the" a consumed space would leave the second word without one, and
    // the count would be 1 and not 2.
    const std::string after = punctuation + "(?= |$)";
    const struct {
        const char* phrase;
        WordMatch match;
        std::string pattern;            // one occurrence, in characters
        // A hit in words takes in the whole word, so this pattern swallows everything up to the
        // spaces around it and counts a word once, however often the phrase stands in it. When
        // empty, the character pattern serves both units.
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
            // Case is ignored because a search without options ignores it too: "mime type" has to
            // count "MIME Type".
            const std::regex pattern(unit == kWords && !c.wordPattern.empty() ? c.wordPattern : c.pattern,
                                     std::regex::icase);
            std::vector<std::size_t> expected(pages.size());
            std::size_t total = 0;
            for (std::size_t page = 0; page < pages.size(); ++page) {
                // The iterator steps through matches that do not overlap, as the searcher's hits
                // do not, and a default-constructed one marks the end, so the distance is the
                // number of matches.
                expected[page] = static_cast<std::size_t>(
                    std::distance(std::sregex_iterator(pages[page].begin(), pages[page].end(), pattern),
                                  std::sregex_iterator()));
                total += expected[page];
            }
            std::vector<std::size_t> found(pages.size());
            for (const PhraseHit& hit : orvhost::FindPhrase(*document, c.phrase, unit, c.match)) {
                ++found[static_cast<std::size_t>(hit.page)];
            }
            // Counts are compared page by page, so a hit missed on one page cannot be made up for
            // by a wrong one on another.
            EXPECT_EQ(found, expected);
            EXPECT_GE(total, 5u) << "too few occurrences for the comparison to tell anything";
        }
    }
}

// The texts of a search's hits, as the document model selects them.
std::vector<std::string> HitTexts(const orvhost::DocumentSource& document, const std::vector<PhraseHit>& hits,
                                  Selection::Unit unit) {
    std::vector<std::string> texts;
    for (const PhraseHit& hit : hits) texts.push_back(std::to_string(hit.page) + ": " + HitText(document, hit, unit));
    return texts;
}

// Each option alone and some together, against the rules without options,
// on one page of the words the options are for.
TEST(FindPhrase, MatchesWithAFindBarsOptions) {
    const std::unique_ptr<orvhost::DocumentSource> document = orvhost::LayOutSynthetic(
        {.pages = {"User user USER th\u00e8se these THESE caf\u00e9 cafe\u0301 l\u2019option d'arte "
                   "aujourd\u2019hui option qu\u2019il",
                   "MIME type mimetype"}});
    // As an aggregate it lets a case name just the options it turns on. Designated initialisers
    // must follow the order of declaration, so words is written before anyWord.
    struct Options {
        WordMatch words = WordMatch::kWhole;
        bool matchCase = false;
        bool ignoreDiacritics = false;
        bool anyWord = false;
        bool afterElision = false;
    };
    const struct {
        const char* phrase;
        Options options;
        Selection::Unit unit;
        // In words a hit is the whole page word, so "option" after an elision selects "l’option";
        // in characters it selects only "option". In characters "mimetype" gives the two hits
        // "mime" and "type", in words just one. For "etype mime" the two occurrences in "mimetype"
        // share an e, and "mime" wins because it starts earlier.
        std::vector<std::string> hits;
    } cases[] = {
        {"user", {}, kWords, {"0: User", "0: user", "0: USER"}},
        {"user", {.matchCase = true}, kWords, {"0: user"}},
        {"USER", {.matchCase = true}, kCharacters, {"0: USER"}},
        {"these", {}, kWords, {"0: these", "0: THESE"}},
        {"these", {.ignoreDiacritics = true}, kWords, {"0: th\u00e8se", "0: these", "0: THESE"}},
        {"th\u00e8se", {.ignoreDiacritics = true}, kWords, {"0: th\u00e8se", "0: these", "0: THESE"}},
        {"these", {.matchCase = true, .ignoreDiacritics = true}, kWords, {"0: th\u00e8se", "0: these"}},
        // The mark of a decomposed é is inside the hit, as its letter's.
        {"cafe", {.ignoreDiacritics = true}, kCharacters, {"0: caf\u00e9", "0: cafe\u0301"}},
        {"cafe", {}, kCharacters, {}},
        {"option", {}, kWords, {"0: option"}},
        {"option", {.afterElision = true}, kWords, {"0: l\u2019option", "0: option"}},
        {"option", {.afterElision = true}, kCharacters, {"0: option", "0: option"}},
        {"l'option", {.afterElision = true}, kCharacters, {"0: l\u2019option"}},
        {"arte", {.afterElision = true}, kWords, {"0: d'arte"}},
        {"il", {.afterElision = true}, kWords, {"0: qu\u2019il"}},
        {"hui", {.afterElision = true}, kWords, {}},  // "aujourd" is no elided word
        {"user option", {.anyWord = true}, kWords, {"0: User", "0: user", "0: USER", "0: option"}},
        {"type mime type", {.anyWord = true}, kWords, {"1: MIME", "1: type"}},
        {"mime type", {.words = WordMatch::kSubstring, .anyWord = true}, kWords,
         {"1: MIME", "1: type", "1: mimetype"}},
        {"mime type", {.words = WordMatch::kSubstring, .anyWord = true}, kCharacters,
         {"1: MIME", "1: type", "1: mime", "1: type"}},
        // Overlapping occurrences: the earlier, then the longer, is the hit.
        {"type mimetype", {.words = WordMatch::kSubstring, .anyWord = true}, kCharacters,
         {"1: type", "1: mimetype"}},
        {"etype mime", {.words = WordMatch::kSubstring, .anyWord = true}, kCharacters,
         {"1: MIME", "1: mime"}},
        {"user option", {.matchCase = true, .anyWord = true, .afterElision = true}, kWords,
         {"0: user", "0: l\u2019option", "0: option"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + (c.unit == kWords ? " in words" : " in characters"));
        orvhost::MatchOptions options;
        options.words = c.options.words;
        options.matchCase = c.options.matchCase;
        options.ignoreDiacritics = c.options.ignoreDiacritics;
        options.anyWord = c.options.anyWord;
        options.afterElision = c.options.afterElision;
        // The unit of the search must also be the unit the hits are read back in, since the same
        // numbers mean different text in the other one.
        EXPECT_EQ(HitTexts(*document, orvhost::FindPhrase(*document, c.phrase, c.unit, options), c.unit), c.hits);
    }
    // Marks alone are no word once they are dropped.
    orvhost::MatchOptions ignoring;
    // The same two combining marks are refused with this option and accepted without it, so
    // whether a phrase is usable depends on the options it is checked with.
    ignoring.ignoreDiacritics = true;
    EXPECT_EQ(orvhost::PhraseProblem("\u0301\u0300", ignoring), "the phrase has no words");
    EXPECT_EQ(orvhost::PhraseProblem("\u0301\u0300"), "");
}

// A document that counts the times each page is read.
class CountingSource final : public orvhost::DocumentSource {
public:
    // Only a reference to the document is kept, so the document must outlive this object. Every
    // page's count starts at zero.
    explicit CountingSource(const orvhost::DocumentSource& document)
        : document_(document), reads_(static_cast<std::size_t>(document.pageCount())) {}
    std::int32_t pageCount() const override { return document_.pageCount(); }
    const orvhost::PageLayout& page(std::int32_t number) const override {
        // The page number indexes the counts unchecked, so it must lie between 0 and pageCount() -
        // 1.
        ++reads_[static_cast<std::size_t>(number)];
        return document_.page(number);
    }
    const std::vector<int>& reads() const { return reads_; }

private:
    const orvhost::DocumentSource& document_;
    // Mutable because page() is const in the interface and still has to count.
    mutable std::vector<int> reads_;
};

TEST(FindPhrase, SeveralPhrasesReadEachPageOnceAndFindWhatEachFindsAlone) {
    const std::string pdf = pdf_test::WriteTrapsPdf();
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    // The blank phrase and the repeated one are there on purpose for the indexes: findings must
    // line up with the phrases, with an empty entry for " " and a full one for each "MIME type".
    const std::vector<std::string> phrases = {"MIME type", "coefficients", " ", "the", "s p a c e d", "MIME type"};
    for (Selection::Unit unit : {kWords, kCharacters}) {
        SCOPED_TRACE(unit == kWords ? "in words" : "in characters");
        // A new counter for each unit, so that the expected count is one read per page and not a
        // sum over both searches.
        const CountingSource counting(*document);
        const std::vector<orvhost::PhraseFindings> findings = orvhost::FindPhrases(counting, phrases, unit);
        EXPECT_EQ(counting.reads(), std::vector<int>(static_cast<std::size_t>(document->pageCount()), 1));
        ASSERT_EQ(findings.size(), phrases.size());
        for (std::size_t k = 0; k < phrases.size(); ++k) {
            SCOPED_TRACE(phrases[k]);
            // The single searches run on the document itself and not on the counter, so they do
            // not add to its reads.
            const std::vector<PhraseHit> alone = orvhost::FindPhrase(*document, phrases[k], unit);
            EXPECT_EQ(HitTexts(*document, findings[k].hits, unit), HitTexts(*document, alone, unit));
            EXPECT_EQ(findings[k].hits.empty(), phrases[k] == " ");
            EXPECT_TRUE(findings[k].words.empty()) << "forms counted unasked";
        }
    }
    // Nothing to find reads nothing.
    const CountingSource counting(*document);
    // Refused phrases still get an entry each, which is why the second one can be indexed here.
    EXPECT_TRUE(orvhost::FindPhrases(counting, {"", " "}, kWords)[1].hits.empty());
    EXPECT_EQ(counting.reads(), std::vector<int>(static_cast<std::size_t>(document->pageCount()), 0));
}

// The other forms a word stands in where the page's words split it or elide
// it: the counts a user is told when a visible word is not found as typed.
TEST(FindPhrase, CountsTheFormsAWordStandsInThatItDoesNotMatch) {
    const std::unique_ptr<orvhost::DocumentSource> document = orvhost::LayOutSynthetic(
        {.pages = {"L A TEX and LaTeX, (L A TEX). APT . apt in to into",
                   "the memoir \u2019s class, memoir\u2019s l\u2019option option d\u2019option"}});
    const struct {
        const char* word;
        bool afterElision;
        // Counts what the search matches, so it grows with the options: "option" gives 1, and 3
        // once elided words match as well.
        std::size_t asOneWord;
        // Counts runs of several page words that spell the word when joined. "LaTeX" has two, "L A
        // TEX" and "(L A TEX).", while "APT ." is not such a run, because its first word already
        // matches.
        std::size_t asPageWords;
        // The first such run as the page has it, and below it the page it stands on. Without a run
        // they are an empty string and -1.
        const char* pageWords;
        std::int32_t pageWordsPage;
        // Counts elided words that the search passes over: "l’option" and "d’option" make 2 for
        // "option". With afterElision they are matches, so this falls to 0.
        std::size_t afterElisionCount;
        const char* elided;
        std::int32_t elidedPage;
    } cases[] = {
        {"LaTeX", false, 1, 2, "L A TEX", 0, 0, "", -1},
        {"latex", true, 1, 2, "L A TEX", 0, 0, "", -1},
        {"memoir's", false, 1, 1, "memoir \u2019s", 1, 0, "", -1},
        {"apt", false, 2, 0, "", -1, 0, "", -1},  // "." brings no letters
        {"into", false, 1, 1, "in to", 0, 0, "", -1},
        {"option", false, 1, 0, "", -1, 2, "l\u2019option", 1},
        {"option", true, 3, 0, "", -1, 0, "", -1},
        {"absent", false, 0, 0, "", -1, 0, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.afterElision ? " after elision" : ""));
        orvhost::MatchOptions options;
        options.afterElision = c.afterElision;
        // The space and no-break space added to the word must not count as a second word. The last
        // argument asks for the forms, which are otherwise left empty.
        const std::vector<orvhost::PhraseFindings> findings =
            orvhost::FindPhrases(*document, {std::string(c.word) + " \u00A0"}, kWords, options, true);
        ASSERT_EQ(findings.front().words.size(), 1u);
        const orvhost::WordForms& forms = findings.front().words.front();
        // The word comes back as it was typed, without the added blanks and with its case kept.
        EXPECT_EQ(forms.word, c.word);
        EXPECT_EQ(forms.asOneWord, c.asOneWord);
        EXPECT_EQ(forms.asPageWords, c.asPageWords);
        EXPECT_EQ(forms.pageWords, c.pageWords);
        EXPECT_EQ(forms.pageWordsPage, c.pageWordsPage);
        EXPECT_EQ(forms.afterElision, c.afterElisionCount);
        EXPECT_EQ(forms.elided, c.elided);
        EXPECT_EQ(forms.elidedPage, c.elidedPage);
    }
    // One count for each word of a phrase, in its order.
    const std::vector<orvhost::PhraseFindings> phrase =
        orvhost::FindPhrases(*document, {"LaTeX class"}, kWords, {}, true);
    ASSERT_EQ(phrase.front().words.size(), 2u);
    // Each word is counted by itself. "LaTeX" stands on the first page and "class" on the second,
    // so the phrase occurs nowhere, yet both words have their counts.
    EXPECT_EQ(phrase.front().words[0].asPageWords, 2u);
    EXPECT_EQ(phrase.front().words[1].word, "class");
    EXPECT_EQ(phrase.front().words[1].asOneWord, 1u);
}

// The halves of a word hyphenated at a line's end are no run of page words:
// the joined word is matched already.
TEST(FindPhrase, AJoinedWordIsNotCountedAsAnotherForm) {
    const std::string pdf = pdf_test::WriteTrapsPdf();
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    for (const char* word : {"well-known", "coefficients", "gnuplot"}) {
        SCOPED_TRACE(word);
        // The forms are copied out, because the vector FindPhrases returns is gone at the end of
        // this statement and a reference into it would dangle.
        const orvhost::WordForms forms = orvhost::FindPhrases(*document, {word}, kWords, {}, true).front().words.front();
        EXPECT_EQ(forms.asOneWord, 1u);
        EXPECT_EQ(forms.asPageWords, 0u);
    }
}

}  // namespace
