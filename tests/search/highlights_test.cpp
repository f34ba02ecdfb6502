// `highlights` from the index against `lumiver-view find` on the PDF: the same
// bytes for one phrase, in both units, whole words and substrings, whatever
// find's options; every occurrence of each phrase for several.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <regex>
#include <tuple>

#include "find_traps.h"
#include "host/pdf/pdf_document.h"
#include "search_support.h"

namespace {

using search_test::RunFind;
using search_test::RunSearch;

// One set of options for a comparison. The strings in extra reach find and highlights unchanged,
// so each has to be an option that both commands take.
struct Options {
    std::string units;
    bool substring;
    std::vector<std::string> extra;  // --color and the like, given to both
};

// Builds the run of options that both command lines share. The caller puts the document in front
// of it and "--" with the phrase behind it, so nothing positional belongs in here.
std::vector<std::string> Arguments(const Options& o) {
    std::vector<std::string> out = {"--units", o.units};
    if (o.substring) out.push_back("--substring");
    out.insert(out.end(), o.extra.begin(), o.extra.end());
    return out;
}

// find on the PDF and highlights from the index, for one phrase.
void ExpectSameAsFind(const std::string& db, const std::string& pdf, const std::string& phrase, const Options& o) {
    SCOPED_TRACE("phrase \"" + phrase + "\" --units " + o.units + (o.substring ? " --substring" : ""));
    std::vector<std::string> find = Arguments(o);
    find.insert(find.begin(), pdf);
    // The "--" keeps a phrase that begins with a hyphen from being read as an option.
    // RandomPhrases can make one: "e-mail" cut at both ends is "-mai".
    find.insert(find.end(), {"--", phrase});
    std::vector<std::string> highlights = Arguments(o);
    highlights.insert(highlights.begin(), {"highlights", db, pdf});
    // find takes the phrase as it is, while highlights takes a query, in which a phrase of several
    // words has to be quoted to stay one phrase. QueryOf adds those quotes.
    highlights.insert(highlights.end(), {"--", search_test::QueryOf({phrase})});
    const search_test::Run expected = RunFind(find);
    const search_test::Run got = RunSearch(highlights);
    // If find itself fails there is nothing to compare with. The ASSERT leaves only this function,
    // so the caller's loop goes on to its next phrase.
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(got.status, expected.status) << got.err;
    EXPECT_EQ(got.out, expected.out);
    // find says first, where a word stands in forms the phrase does not
    // match, what the page has instead; its count is the last line.
    const std::size_t countAt = expected.err.rfind('\n', expected.err.size() - 2);
    // Starting the search at size - 2 steps over the newline that ends the text. With
    // "note\ncount\n" it finds the newline at 4 and compares "count\n"; with a single line it
    // finds none and compares the whole text.
    EXPECT_EQ(got.err, countAt == std::string::npos ? expected.err : expected.err.substr(countAt + 1));
}

// Indexes the given documents into index.db in the test's folder and returns its path. Status 0 is
// expected, so every document passed in has to be readable. A failure is recorded but the path is
// still returned.
std::string Index(const std::vector<std::string>& paths) {
    const std::string db = pdf_test::TestFolder() + "/index.db";
    std::vector<std::string> arguments = {"index", db};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    const search_test::Run run = RunSearch(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return db;
}

// All traps sit in one PDF that is indexed once. Each trap brings its own phrase, units and
// substring setting, and no extra options.
TEST(Highlights, GiveWhatFindGivesForEveryTrap) {
    const std::string pdf = pdf_test::WriteTrapsPdf();
    const std::string db = Index({pdf});
    for (const pdf_test::Trap& trap : pdf_test::Traps()) {
        ExpectSameAsFind(db, pdf, trap.phrase, {trap.units, trap.substring, {}});
    }
}

// Phrases made of runs of the page's own words, changed as users type them:
// in capitals, without their punctuation, cut inside their first and last
// words, a hyphenated word typed whole.
std::vector<std::string> RandomPhrases(const orvhost::PdfDocument& document, std::mt19937& random, int count) {
    std::vector<std::string> phrases;
    // Only a kept phrase counts towards the total; a draw that is passed over is made again. The
    // loop can therefore end only if the document has a page with usable words.
    while (static_cast<int>(phrases.size()) < count) {
        const orvhost::PageLayout& page = document.page(static_cast<std::int32_t>(random() % document.pageCount()));
        if (page.words.empty()) continue;
        const std::size_t length = 1 + random() % 3;
        const std::size_t at = random() % page.words.size();
        std::vector<std::string> words;
        // The run stops at the end of the page, so it can be shorter than length: on a page of 10
        // words, at 9 with length 3 gives one word.
        for (std::size_t i = at; i < page.words.size() && i < at + length; ++i) words.push_back(page.words[i].text);
        std::string phrase;
        for (const std::string& word : words) phrase += (phrase.empty() ? "" : " ") + word;
        switch (random() % 5) {
            case 0:
                // The cast is needed because toupper is undefined for negative values, which the
                // bytes of non-ASCII UTF-8 letters are where char is signed.
                for (char& c : phrase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                break;
            case 1:
                // Takes the marks out without putting a space in their place: "(quoted)" becomes
                // "quoted" and "x.y" becomes "xy".
                phrase.erase(std::remove_if(phrase.begin(), phrase.end(),
                                            [](char c) { return c == '(' || c == ')' || c == '.' || c == '-'; }),
                             phrase.end());
                break;
            case 2:
                // One byte goes from each end, so both end characters must be one byte long. In
                // UTF-8 an ASCII second byte shows that of the first character, and an ASCII last
                // but one byte shows it of the last. "search hits" becomes "earch hit". The length
                // test leaves at least three bytes.
                if (phrase.size() > 4 && static_cast<unsigned char>(phrase[1]) < 0x80 &&
                    static_cast<unsigned char>(phrase[phrase.size() - 2]) < 0x80) {
                    phrase = phrase.substr(1, phrase.size() - 2);
                }
                break;
            case 3:
                // Joined with the next line's first word, as hyphenation reads.
                if (words.size() == 1 && !words[0].empty() && words[0].back() == '-' && at + 1 < page.words.size()) {
                    // The word "co-" followed by "operate" gives "cooperate". The phrase then
                    // spans two of the page's words although it is typed as one.
                    phrase = words[0].substr(0, words[0].size() - 1) + page.words[at + 1].text;
                }
                break;
            default:
                break;
        }
        // A phrase of nothing but spaces, brackets, dots and hyphens has nothing to look for. One
        // with a quotation mark is passed over because QueryOf puts quotes around phrases without
        // escaping those inside.
        if (phrase.find_first_not_of(" ()-.") == std::string::npos || phrase.find('"') != std::string::npos) continue;
        phrases.push_back(phrase);
    }
    return phrases;
}

TEST(Highlights, GiveWhatFindGivesForRandomPhrasesInBothUnitsWholeAndInside) {
    // The seed is fixed, so every run tests the same pages and phrases. The one engine first makes
    // the pages and then picks the phrases, so a change in how many numbers GeneratedPages draws
    // changes the phrases too.
    std::mt19937 random(20261231);
    const std::string pdf = pdf_test::WriteTextPdf("generated.pdf", search_test::GeneratedPages(random, 3, 90));
    const std::string db = Index({pdf});
    std::string error;
    // The PDF is also opened in this process, because RandomPhrases needs the words as the page
    // layout splits them, not as they were written into the file.
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    const std::vector<std::vector<std::string>> extras = {
        {}, {"--color", "#FFD000", "--mode", "active"}, {"--key", "xml"}, {"--color", "00ff00", "--key", "orvakiv"}};
    int n = 0;
    for (const std::string& phrase : RandomPhrases(*document, random, 24)) {
        for (const char* units : {"words", "characters"}) {
            for (bool substring : {false, true}) {
                // n runs on across all phrases: 24 phrases in 2 units and 2 modes make 96
                // comparisons, and each of the four sets of extras serves 24 of them.
                ExpectSameAsFind(db, pdf, phrase, {units, substring, extras[static_cast<std::size_t>(n++) % extras.size()]});
            }
        }
    }
}

using Loc = std::tuple<int, int, int>;  // page, position, length

// Reads the hits out of a highlights file in the order they stand there. The pattern is strict
// about attribute order and spacing, so an element written in another way is left out of the
// result. Without a match the result is empty.
std::vector<Loc> Locs(const std::string& file) {
    static const std::regex loc("<loc pg=([0-9]+) pos=([0-9]+) len=([0-9]+) />");
    std::vector<Loc> out;
    for (auto it = std::sregex_iterator(file.begin(), file.end(), loc); it != std::sregex_iterator(); ++it) {
        out.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]));
    }
    return out;
}

// The expected hits are put together from one run of find for each phrase, then compared with a
// single run of highlights for all of them.
TEST(Highlights, GiveEveryOccurrenceOfEachPhraseOnceAPositionForSeveral) {
    const std::string pdf = pdf_test::WriteTextPdf(
        "several.pdf", {"search hits and search engines: hits of a search.\nThe search hits page", "no hits here, search"});
    const std::string db = Index({pdf});
    const struct {
        std::vector<std::string> phrases;
        const char* units;
    } cases[] = {
        {{"search", "hits"}, "words"},
        {{"search hits", "search"}, "words"},        // both begin at one position: the longer is kept
        {{"search hits", "search"}, "characters"},
        {{"hits", "engines", "page"}, "characters"},
        {{"search", "absent"}, "words"},             // hits of each, though one has none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(search_test::QueryOf(c.phrases) + " in " + c.units);
        // Keyed by page and then position, so walking the map yields the hits in the order
        // highlights has to give them.
        std::map<std::pair<int, int>, int> longest;
        for (const std::string& phrase : c.phrases) {
            const search_test::Run found = RunFind({pdf, phrase, "--units", c.units});
            // This holds for "absent" as well: find has to end with status 0 when it finds
            // nothing, and the phrase then adds nothing to the map.
            ASSERT_EQ(found.status, 0) << found.err;
            for (const auto& [page, position, length] : Locs(found.out)) {
                // A position not seen before starts at 0, so its first length is taken. In
                // characters "search hits" gives 10 and "search" gives 6 at the start of the first
                // page; 10 stays, whichever phrase comes first.
                int& kept = longest[{page, position}];
                kept = std::max(kept, length);
            }
        }
        std::vector<Loc> expected;
        for (const auto& [at, length] : longest) expected.emplace_back(at.first, at.second, length);
        const search_test::Run got =
            RunSearch({"highlights", db, pdf, search_test::QueryOf(c.phrases), "--units", c.units});
        ASSERT_EQ(got.status, 0) << got.err;
        // Comparing the whole lists also checks the order and that no position comes twice.
        EXPECT_EQ(Locs(got.out), expected);
        EXPECT_NE(got.out.find(std::string("<Body Units=") + c.units), std::string::npos) << got.out;
    }
}

TEST(Highlights, NameTheDocumentByPathOrIdAndRefuseOthers) {
    const std::string pdf = pdf_test::WriteTextPdf("named.pdf", {"a page of search hits"});
    // This file has a header and an end mark but no content between them. It cannot be read, so
    // the index run below ends with status 1 while named.pdf is still indexed.
    const std::string broken = pdf_test::WriteFile("broken.pdf", "%PDF-1.4\n%%EOF\n");
    const std::string db = pdf_test::TestFolder() + "/index.db";
    ASSERT_EQ(RunSearch({"index", db, pdf, broken}).status, 1);
    const nlohmann::json results = search_test::SearchJson(db, "hits");
    ASSERT_EQ(results["results"].size(), 1u);
    // The id is taken from a search result, since the test should not rely on how the index
    // numbers its documents.
    const std::string id = std::to_string(results["results"][0]["id"].get<long long>());
    const search_test::Run byPath = RunSearch({"highlights", db, pdf, "\"search hits\""});
    const search_test::Run byId = RunSearch({"highlights", db, id, "\"search hits\""});
    // Run with the test's folder as working folder, so the bare file name has to lead to the
    // document that was indexed by its full path.
    const search_test::Run relative = pdf_test::RunProgram(
        LUMIVER_SEARCH_PATH, {"highlights", db, "named.pdf", "\"search hits\""}, "", pdf_test::TestFolder());
    EXPECT_EQ(byPath.status, 0) << byPath.err;
    // Spaces are not counted: "a", "page" and "of" put 1 + 4 + 2 = 7 characters before the phrase,
    // and "search" with "hits" is 6 + 4 = 10 long.
    EXPECT_EQ(Locs(byPath.out), (std::vector<Loc>{{0, 7, 10}}));
    EXPECT_EQ(byId.out, byPath.out);
    EXPECT_EQ(relative.out, byPath.out);

    // Each message is the full text after the program's name. A document that is in the index but
    // failed to be read gets its own message, with the reason kept from indexing.
    const struct {
        std::string document;
        std::string query;
        std::string message;
    } refused[] = {
        {pdf_test::TestFolder() + "/other.pdf", "hits", pdf_test::TestFolder() + "/other.pdf: not in the index"},
        {"999", "hits", "999: not in the index"},
        {broken, "hits", broken + ": could not be indexed: a damaged PDF file that cannot be read"},
        {pdf, "\"\"", "highlights: the query has no words"},
        {pdf, " ", "highlights: the query has no words"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.document + " " + r.query);
        const search_test::Run run = RunSearch({"highlights", db, r.document, r.query});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "lumiver-search: " + r.message + "\n");
    }
}

}  // namespace
