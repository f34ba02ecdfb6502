// lumiver-view explain, run as a user runs it: what became of each tag of a
// highlight file, from the plug-in's own reader, against a generated PDF of
// known words; and on random files, the hits it explains are the plug-in's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <set>
#include <tuple>

#include "pdf_support.h"

namespace {

using nlohmann::json;
using pdf_test::RunView;

// Page 0 has 5 words (23 characters), page 1 has 2.
const std::vector<std::string> kPages = {"one two three four five", "six seven"};

std::string File(const std::string& body, const std::string& hits) {
    return "<XML>\n" + body + "\n<highlights>\n" + hits + "\n</highlights>\n</Body>\n";
}

// Status stays -1 until a run fills it in. When the output was not JSON, out holds a discarded
// value, so check is_discarded() before indexing it.
struct Explained {
    int status = -1;
    json out;
};

// Each call writes its file as hits.xml in the test's folder, replacing the one before. The random
// test relies on that name to open the same bytes afterwards.
Explained ExplainJson(const std::string& pdf, const std::string& file, const std::vector<std::string>& more = {}) {
    const std::string path = pdf_test::WriteFile("hits.xml", file);
    std::vector<std::string> arguments = {"explain", pdf, path, "--json"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const pdf_test::Run run = RunView(arguments);
    // Holds for --strict runs too: a fault found in the file shows in the exit status, not on
    // standard error.
    EXPECT_EQ(run.err, "");
    return {run.status, json::parse(run.out, nullptr, false)};
}

// The row of the tag that begins line `line`.
json RowAt(const json& explained, unsigned line) {
    // One line can hold several tags, so the column must match as well. Both count from 1.
    for (const json& tag : explained["tags"]) {
        if (tag["line"] == line && tag["column"] == 1) return tag;
    }
    // Becomes a JSON null, which the caller must rule out with is_object() before it reads
    // members.
    return nullptr;
}

TEST(ExplainCommand, NamesEachTagsFate) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", kPages);
    // A hit that lies in the text, put beside most of the faulty tags so that the list is not
    // empty and the file is still shown.
    const std::string good = "<loc pg=0 pos=0 len=1 />";
    const struct {
        const char* fate;
        std::string file;
        unsigned line;       // of the tag whose fate is told
        const char* detail;  // a part of its detail
        // Told of the whole file, not of the tag: a faulty tag beside a good hit still leaves this
        // true.
        bool shown;
    } cases[] = {
        {"hit", File("<Body>", "<loc pg=0 pos=1 len=2 />"), 4, "page 0, position 1, length 2", true},
        {"duplicate", File("<Body>", "<loc pg=0 pos=1 len=2 />\n<loc pg=0 pos=1 len=4 />"), 5,
         "the same page and position as line 4", true},
        {"page-missing", File("<Body>", good + "\n<loc pg=17 pos=0 len=1 />"), 5, "the document has 2 pages", true},
        {"past-page-text", File("<Body>", good + "\n<loc pg=1 pos=4 len=1 />"), 5, "page 1 has 2 words", true},
        {"past-page-text", File("<Body Units=characters>", good + "\n<loc pg=1 pos=8 len=1 />"), 5,
         "page 1 has 8 characters", true},
        {"clipped", File("<Body>", "<loc pg=0 pos=3 len=5 />"), 4, "page 0 has 5 words", true},
        {"out-of-range", File("<Body>", good + "\n<loc pg=0 pos=100000 len=1 />"), 5, "0 to 65534", true},
        {"out-of-range", File("<Body>", good + "\n<loc pg=0 pos=1 len=70000 />"), 5, "0 to 65535", true},
        {"not-a-number", File("<Body>", "<loc pg=0 pos=abc len=1 />"), 4, "position \"abc\" read as 0; then hit",
         true},
        {"not-a-number", File("<Body>", "<loc pg=0 pos=5x len=1 />"), 4, "position \"5x\" read as 5; then past-page-text",
         true},
        {"not-a-number", File("<Body>", good + "\n<loc pg=0 pos=99999999999 len=1 />"), 5,
         "read as 2147483647; then out-of-range", true},
        {"no-page", File("<Body>", good + "\n<loc pos=1 len=1 />"), 5, "names no page", true},
        {"no-page", File("<Body>", good + "\n<loc pg=-1 pos=1 len=1 />"), 5, "page -1 reads as no page", true},
        {"no-position", File("<Body>", good + "\n<loc pg=0 len=1 />"), 5, "names no position", true},
        {"waiting", File("<Body>", "<loc pg=0 pos=1 len>\n<loc 2 pg=0 pos=3 />"), 4,
         "length got no value in this tag", true},
        {"outside-section", "<XML>\n<Body>\n<loc pg=0 pos=1 len=1 />\n<highlights>\n" + good + "\n</Body>\n", 3,
         "before any <highlights>", true},
        {"not-read", File("<Body>", good) + "<loc pg=0 pos=2 len=1 />\n", 7, "after the reading ended", true},
        {"units-unknown", File("<Body Units=chars>", good), 2, "counted in words", true},
        {"color-invalid", File("<Body color=#12G>", good), 2, "the default color is used", true},
        {"mode-unknown", File("<Body mode=passive>", good), 2, "not scrolled", true},
        {"version-asked", File("<Body version=7>", good), 6, "version 7; the user was asked and answered Yes", true},
        {"no-header", "hello\n<XML>\n<Body>\n<highlights>\n" + good + "\n</Body>\n", 1, "the first word is \"hello\"",
         false},
        {"no-end", "<XML>\n<Body>\n<highlights>\n" + good + "\n</XML>\n</Body>\n", 5, "1 hit dropped", false},
        {"ignored", "<XML>\n<Body>\n</Body>\n<highlights>\n" + good + "\n</Body>\n", 3, "before the list has hits",
         true},
    };
    // The limits follow from kPages. Page 1, "six seven", has 8 characters because the space is
    // not counted, so position 8 is the first one past its text. On page 0, position 3 with length
    // 5 would end at word 8 of 5 and is clipped, while position 5 already lies past the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fate) + " in:\n" + c.file);
        const Explained explained = ExplainJson(pdf, c.file);
        ASSERT_EQ(explained.status, 0);
        ASSERT_FALSE(explained.out.is_discarded());
        const json row = RowAt(explained.out, c.line);
        ASSERT_TRUE(row.is_object()) << explained.out.dump(1);
        EXPECT_EQ(row["fate"], c.fate) << row;
        EXPECT_NE(row["detail"].get<std::string>().find(c.detail), std::string::npos) << row;
        EXPECT_EQ(explained.out["end"]["shown"], c.shown);
        // --strict finds every fate but a hit a fault.
        const Explained strict = ExplainJson(pdf, c.file, {"--strict"});
        // The fate is made a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(strict.status, std::string(c.fate) == "hit" ? 0 : 1);
        // --strict changes the exit status alone; the report stays the same.
        EXPECT_EQ(strict.out, explained.out);
    }
}

TEST(ExplainCommand, SaysWhyNothingWasShown) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", kPages);
    const std::string good = "<loc pg=0 pos=0 len=1 />";
    std::u16string wide = u"<XML> <Body> <highlights> <loc pg=0 pos=0 len=1 /> </highlights> </Body>";
    std::string utf16 = "\xFF\xFE";
    // Low byte first, as the mark FF FE announces. "<" becomes 3C 00, so the file starts FF FE 3C
    // 00 and its first NUL is byte 3, counted from 0. The braces append both bytes as they are,
    // where a C string would stop at the NUL.
    for (char16_t c : wide) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> options;
        const char* reason;
        const char* detail;
    } cases[] = {
        {"no header", "hits\n", {}, "no-header", "does not begin with the header"},
        {"a 16-bit file", utf16, {}, "no-header", "a NUL byte at byte 3 ends the text"},
        {"no </Body>", "<XML>\n<Body>\n<highlights>\n" + good + "\n", {}, "no-end", "the text ended"},
        {"no hits", File("<Body>", "<loc pg=0>"), {}, "no-hits", "no tag added a hit"},
        {"the question answered No", File("<Body version=7>", good), {"--answer", "no"}, "version-asked",
         "chose not to show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Explained explained = ExplainJson(pdf, c.file, c.options);
        // A file that shows nothing is still explained with success; only --strict turns it into
        // status 1.
        ASSERT_EQ(explained.status, 0);
        ASSERT_FALSE(explained.out.is_discarded());
        EXPECT_EQ(explained.out["end"]["shown"], false);
        EXPECT_EQ(explained.out["end"]["reason"], c.reason);
        EXPECT_NE(explained.out["end"]["detail"].get<std::string>().find(c.detail), std::string::npos)
            << explained.out["end"];
        // The case's own options are kept, or the question in the last case would be answered Yes
        // and the highlights shown.
        std::vector<std::string> strict = c.options;
        strict.push_back("--strict");
        EXPECT_EQ(ExplainJson(pdf, c.file, strict).status, 1);
    }

    // The text form: a row per tag, the summary, the end.
    const std::string path = pdf_test::WriteFile("nothing.xml", "<XML>\n<Body>\n<highlights>\n" + good + "\n</XML>\n");
    const pdf_test::Run text = RunView({"explain", pdf, path});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("     4      1  <loc pg=0 pos=0 len=1 />"), std::string::npos) << text.out;
    // The five tags are <XML>, <Body> and <highlights>, which are read, the hit, and </XML>, which
    // gets no-end. The hit keeps its fate although nothing is shown in the end.
    EXPECT_NE(text.out.find("\nsummary: 5 tags (1 hit, 1 no-end, 3 read);"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nend: nothing shown (no-end): </XML> came before"), std::string::npos) << text.out;
    // Standard input reads the same.
    const pdf_test::Run piped = RunView({"explain", pdf, "-"}, path);
    EXPECT_EQ(piped.out, text.out);

    // Input that cannot be used gives status 2, apart from the 1 of --strict.
    const pdf_test::Run missing = RunView({"explain", pdf, pdf_test::TestFolder() + "/none.xml"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "lumiver-view: " + pdf_test::TestFolder() + "/none.xml: no such file\n");
    const pdf_test::Run notPdf = RunView({"explain", path, path});
    EXPECT_EQ(notPdf.status, 2);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // reason open.
    EXPECT_EQ(notPdf.err.rfind("lumiver-view: " + path + ": ", 0), 0u) << notPdf.err;
}

// Random files of tags, good and bad, one after another: the hits explain
// says the tags added are the plug-in's list read through its table, and a
// tag is a "hit" exactly when its hit lies inside the document's text.
TEST(ExplainCommand, AgreesWithThePluginOnRandomFiles) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", kPages);
    // Must match the word counts of kPages, since it decides below which hits lie inside the text.
    const int wordsOf[] = {5, 2};
    // The seed is fixed so that a failing round comes back on the next run.
    std::mt19937 random(20261225);
    // Gives 0 to below - 1; below must be greater than zero.
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // The pick(12) calls below count on these twelve entries; change both together.
    const char* values[] = {"0", "1", "2", "3", "4", "6", "-1", "abc", "2x", "70000", "99999999999", "\"3\""};
    std::set<std::string> fatesSeen;
    int shownRounds = 0;
    for (int round = 0; round < 25; ++round) {
        // Rounds 6, 13 and 20 leave out the <Body> and <highlights> tags, so the reader also meets
        // files without a proper start.
        std::string file = round % 7 == 6 ? "<XML>\n" : "<XML>\n<Body Units=words>\n<highlights>\n";
        const int lines = 3 + pick(15);
        for (int i = 0; i < lines; ++i) {
            // Cases 0 to 5 come up once in ten each, and the well-formed tags of the default four
            // times in ten, so that enough rounds have hits to compare.
            switch (pick(10)) {
            case 0: file += "<loc pg=" + std::string(values[pick(12)]) + " pos=" + values[pick(12)] + " len=1 />\n"; break;
            case 1: file += "<loc pg=" + std::to_string(pick(3)) + " pos>\n"; break;
            case 2: file += i % 2 == 0 ? "</highlights>\n" : "<highlights>\n"; break;
            case 3: file += "<location page=" + std::to_string(pick(2)) + " position=" + std::to_string(pick(6)) +
                            " length=" + values[pick(12)] + ">\n";
                break;
            case 4: file += pick(4) == 0 ? "</Body>\n" : "some words <b>between</b> tags\n"; break;
            default:
                // Even these can miss: page 2 does not exist, and on page 0 position 4 with length
                // 2 would end at word 6 of 5.
                file += "<loc pg=" + std::to_string(pick(3)) + " pos=" + std::to_string(pick(7)) +
                        " len=" + std::to_string(1 + pick(2)) + " />\n";
            }
        }
        // One file in five ends without this </Body>, so it is dropped unless an earlier </Body>
        // ended the reading.
        file += pick(5) == 0 ? "</XML>\n" : "</highlights>\n</Body>\n";
        SCOPED_TRACE(file);

        const Explained explained = ExplainJson(pdf, file);
        ASSERT_EQ(explained.status, 0);
        // Opens the file ExplainJson has just written, so no other ExplainJson call may come
        // between.
        const pdf_test::Run opened = RunView({"open", pdf, pdf_test::TestFolder() + "/hits.xml", "--json"});
        ASSERT_EQ(opened.status, 0) << opened.err;
        const json plugin = json::parse(opened.out);

        // Sets, because explain goes by the order of tags in the file and the plug-in's report
        // groups hits by page.
        std::set<std::tuple<int, int, int>> listed, added;
        for (const json& page : plugin["pages"]) {
            for (const json& hit : page["hits"]) listed.emplace(page["page"], hit["position"], hit["length"]);
        }
        for (const json& tag : explained.out["tags"]) {
            fatesSeen.insert(tag["fate"].get<std::string>());
            // A tag with a misread number has its own fate first and what became of it under
            // "then": pos=2x is read as 2 and may still be a hit.
            const bool hitFate = tag["fate"] == "hit" || tag.value("then", "") == "hit";
            // A tag that added nothing to the list must not be called a hit in either place.
            if (!tag["hit"].is_object()) {
                EXPECT_FALSE(hitFate) << tag;
                continue;
            }
            const int page = tag["hit"]["page"], position = tag["hit"]["position"], length = tag["hit"]["length"];
            // Hits outside the text are collected too, since the plug-in keeps them in its list.
            added.emplace(page, position, length);
            // The page is tested first because it indexes wordsOf, and a tag may name a page the
            // document lacks.
            const bool inText = page >= 0 && page < 2 && position + length <= wordsOf[page];
            EXPECT_EQ(hitFate, inText) << tag;
        }
        EXPECT_EQ(explained.out["end"]["shown"], plugin["read"]);
        // When the file was not read the plug-in lists no pages, though single tags may still have
        // a hit, so the two sets are compared only for files that were read.
        if (plugin["read"] == true) {
            EXPECT_EQ(added, listed);
            ++shownRounds;
        }
    }
    // The files were varied enough to mean something.
    EXPECT_GE(shownRounds, 10);
    // Guards the generator: if a change to the seed or the cases stops producing one of these
    // fates, the test fails instead of passing on less.
    for (const char* fate : {"hit", "duplicate", "page-missing", "past-page-text", "not-a-number", "waiting"}) {
        EXPECT_EQ(fatesSeen.count(fate), 1u) << fate;
    }
}

}  // namespace
