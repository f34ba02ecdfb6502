// lumiver-view explain, run as a user runs it: what became of each tag of a
// highlight file, from the plug-in's own reader, against a generated PDF of
// known words; and on random files, the hits it explains are the plug-in's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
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

struct Explained {
    int status = -1;
    json out;
    std::string err;
};

// Without --strict nothing goes to standard error; with it, one line when
// the file is not clean.
Explained ExplainJson(const std::string& pdf, const std::string& file, const std::vector<std::string>& more = {}) {
    const std::string path = pdf_test::WriteFile("hits.xml", file);
    std::vector<std::string> arguments = {"explain", pdf, path, "--json"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const pdf_test::Run run = RunView(arguments);
    if (std::find(more.begin(), more.end(), "--strict") == more.end() || run.status == 0) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err.rfind("lumiver-view: " + path + ": --strict: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    return {run.status, json::parse(run.out, nullptr, false), run.err};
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
    const std::string good = "<loc pg=0 pos=0 len=1 />";
    const struct {
        const char* fate;
        std::string file;
        unsigned line;       // of the tag whose fate is told
        const char* detail;  // a part of its detail
        bool shown;
        const char* absent = nullptr;  // what its detail must not say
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
        // Only the value out of range is named.
        {"out-of-range", File("<Body>", good + "\n<loc pg=0 pos=99999 len=2 />"), 5,
         "position 99999 is outside 0 to 65534: no hit", true, "length 2 is"},
        {"out-of-range", File("<Body>", good + "\n<loc pg=0 pos=1 len=70000 />"), 5,
         "length 70000 is outside 0 to 65535: no hit", true, "position 1 is"},
        {"out-of-range", File("<Body>", good + "\n<loc pg=0 pos=-1 len=1 />"), 5, "position -1 is outside", true},
        // Quoted values: the quote is part of the word, which reads as no
        // number, colour or unit.
        {"not-a-number", File("<Body>", "<loc pg='1' pos=2 len=1 />"), 4, "page \"'1'\" read as 0; then hit", true},
        {"not-a-number", File("<Body>", "<loc pg=(1) pos=2 len=1 />"), 4, "page \"(1)\" read as 0", true},
        {"color-invalid", File("<Body color='#00FF00' >", good), 2, "color=\"'#00FF00'\" is not six", true},
        {"units-unknown", File("<Body Units='characters' >", good), 2, "Units=\"'characters'\"", true},
        {"no-header", "'hello there'\n<XML>\n<Body>\n<highlights>\n" + good + "\n</Body>\n", 1,
         "the first word is \"'hello there'\"", false},
        {"not-a-number", File("<Body>", "<loc pg=0 pos='2 3' len=1 />\n<loc pg=0 pos=3 len=1 />"), 4,
         "position \"'2 3'\" read as 0", true},
        // A value written against the tag's end is read as written.
        {"hit", File("<Body>", "<loc pg=0 pos=1 len=2/>"), 4, "page 0, position 1, length 2", true},
        {"not-a-number", File("<Body>", "<loc pg=0 pos=1 len=x/>"), 4, "length \"x\" read as 0", true},
        // Names a tag does not know are named.
        {"unknown-name", File("<Body>", good + "\n<loc pg=0 ps=1 len=1 />"), 5,
         "\"ps\" is no name of a hit tag (page or pg, position or pos, length or len): passed over; then no-position",
         true},
        {"unknown-name", File("<Body>", "<loc pg=0 pos=1 ln=2 foo=bar />"), 4, "\"ln\", \"foo\" are no names", true,
         "\"bar\""},
        {"unknown-name", File("<Body Unit=characters>", good), 2, "\"Unit\" is no name of a body tag", true},
        // Tags the reader does not know, and a second header.
        {"unknown-tag", File("<Body>", good + "\n<lco pg=0 pos=2 len=1 />"), 5, "\"<lco\" is no tag the reader knows (<loc?)",
         true},
        {"unknown-tag", File("<Body>", good + "\n<hit pg=0 pos=2 len=1 />"), 5, "\"<hit\" is no tag the reader knows",
         true},
        {"read", "<?xml version=\"1.0\"?>\n<XML>\n<Body>\n<highlights>\n" + good + "\n</Body>\n", 2,
         "a header again", true},
        // A name left waiting in a hit tag is the hit tag's, not the body
        // tag's before it.
        {"waiting", "<XML>\n<highlights>\n<Body color>\n<loc pos>\n<loc 1 pg=0 len=1 />\n</Body>\n", 4,
         "position got no value in this tag and takes the next hit tag's first word; then no-page", true},
        {"waiting", "<XML>\n<highlights>\n<Body color>\n<loc pos>\n<loc 1 pg=0 len=1 />\n</Body>\n", 3,
         "color got no value in this tag", true, "also"},
        // The unit the reading settles on, the last one read, counts every
        // position: words (page 0 has 5, and 23 characters) ...
        {"past-page-text",
         "<XML>\n<Body Units=characters>\n<highlights>\n<loc pg=0 pos=20 len=1 />\n<Body Units=words>\n</Body>\n", 4,
         "page 0 has 5 words", true},
        // ... or characters.
        {"hit", "<XML>\n<Body Units=words>\n<highlights>\n<loc pg=0 pos=4 len=3 />\n<Body Units=characters>\n</Body>\n",
         4, "page 0, position 4, length 3", true, "clipped"},
        // Lines end at CR as well as LF, and CR LF is one.
        {"page-missing", "<XML>\r<Body>\r<highlights>\r\n" + good + "\r<loc pg=9 pos=0 len=1 />\r</Body>\r", 5,
         "the document has 2 pages", true},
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fate) + " in:\n" + c.file);
        const Explained explained = ExplainJson(pdf, c.file);
        ASSERT_EQ(explained.status, 0);
        ASSERT_FALSE(explained.out.is_discarded());
        const json row = RowAt(explained.out, c.line);
        ASSERT_TRUE(row.is_object()) << explained.out.dump(1);
        EXPECT_EQ(row["fate"], c.fate) << row;
        EXPECT_NE(row["detail"].get<std::string>().find(c.detail), std::string::npos) << row;
        if (c.absent != nullptr) {
            EXPECT_EQ(row["detail"].get<std::string>().find(c.absent), std::string::npos) << row;
        }
        EXPECT_EQ(explained.out["end"]["shown"], c.shown);
        // Every tag has a row, in file order.
        std::size_t brackets = 0;
        for (char ch : c.file) brackets += ch == '<' ? 1 : 0;
        EXPECT_EQ(explained.out["tags"].size(), brackets + (std::string(c.fate) == "no-header" ? 1 : 0))
            << explained.out["tags"].dump(1);
        // --strict finds a fault in every fate but a hit and a read, and
        // says which tag by line.
        const Explained strict = ExplainJson(pdf, c.file, {"--strict"});
        const bool clean = std::string(c.fate) == "hit" || std::string(c.fate) == "read";
        if (clean) {
            EXPECT_EQ(strict.status, 0) << strict.err;
        } else {
            EXPECT_EQ(strict.status, 1);
            if (c.shown) {
                EXPECT_NE(strict.err.find("line " + std::to_string(c.line) + " " + c.fate), std::string::npos)
                    << strict.err;
            }
        }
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

// The format's normal ending and the files our own tools write pass
// --strict; a file that falls short fails it with one line naming the tags.
TEST(ExplainCommand, StrictPassesWellFormedFiles) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", kPages);
    const pdf_test::Run found = RunView({"find", pdf, "two", "--units", "words", "--color", "FFD000", "--mode", "active"});
    ASSERT_EQ(found.status, 0) << found.err;
    ASSERT_NE(found.out.find("</XML>"), std::string::npos) << found.out;
    const std::string good = "<loc pg=0 pos=0 len=1 />";
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"what find writes", found.out},
        {"ended by </XML>", File("<Body Units=words>", good) + "</XML>\n"},
        {"written together", "<XML><Body><highlights>" + good + "</highlights></Body></XML>"},
        {"with an XML declaration", "<?xml version=\"1.0\"?>\n<XML>\n<Body>\n<highlights>\n" + good +
                                        "\n</highlights>\n</Body>\n</XML>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ":\n" + c.file);
        const Explained strict = ExplainJson(pdf, c.file, {"--strict"});
        EXPECT_EQ(strict.status, 0) << strict.err;
        EXPECT_EQ(strict.out["summary"]["faults"], false) << strict.out.dump(1);
    }

    // After the </XML> that ends the file, or a second one, words are not read.
    const struct {
        const char* name;
        std::string file;
        const char* why;
    } faults[] = {
        {"a second </XML>", File("<Body>", good) + "</XML>\n</XML>\n", "1 tag not clean (line 8 not-read)"},
        {"a tag after the end", File("<Body>", good) + "<loc pg=0 pos=1 len=1 />\n</XML>\n",
         "2 tags not clean (line 7 not-read, line 8 not-read)"},
        {"nothing shown", "<XML>\n<Body>\n<highlights>\n" + good + "\n", "nothing shown (no-end)"},
        {"many", File("<Body>", good + "\n<lco>\n<lco>\n<lco>\n<lco>\n<lco>\n<lco>"),
         "6 tags not clean (line 5 unknown-tag, line 6 unknown-tag, line 7 unknown-tag, line 8 unknown-tag, "
         "line 9 unknown-tag, and 1 more)"},
    };
    for (const auto& c : faults) {
        SCOPED_TRACE(c.name);
        const std::string path = pdf_test::WriteFile("strict.xml", c.file);
        const pdf_test::Run run = RunView({"explain", pdf, path, "--strict"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "lumiver-view: " + path + ": --strict: " + c.why + "\n");
        EXPECT_NE(run.out.find("\nsummary: "), std::string::npos) << run.out;
    }
}

// Quoted values once ended explain and open --html with an exception: the
// tokenizer gathers a quoted word apart from the text, and its place was
// reported from there.
TEST(ExplainCommand, QuotedWordsAreFoundInTheText) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", kPages);
    // A quoted word runs on until its closing quote is followed by
    // something that cannot go on a word: here a space.
    const std::string file = "<XML>\n<Body Units='characters' color='#00FF00' >\n<highlights>\n"
                             "<loc pg='1' pos=2 len=1 />\n<loc pg=0 pos=(3) len=1 />\n"
                             "(a quoted run that is long enough to be cut at the tokenizer's longest word, which is "
                             "two hundred and fifty bytes, so that its second piece starts inside the text and "
                             "not at the start of the buffer, <loc pg=0 pos=1 len=1 /> and on)\n"
                             "<loc pg=0 pos=1 len=1 />\n</Body>\n";
    const Explained explained = ExplainJson(pdf, file);
    ASSERT_EQ(explained.status, 0);
    ASSERT_FALSE(explained.out.is_discarded());
    std::vector<std::pair<unsigned, std::string>> rows;
    for (const json& tag : explained.out["tags"]) rows.emplace_back(tag["line"], tag["text"]);
    const std::vector<std::pair<unsigned, std::string>> expected = {
        {1, "<XML>"},
        {2, "<Body Units='characters' color='#00FF00' >"},
        {3, "<highlights>"},
        {4, "<loc pg='1' pos=2 len=1 />"},
        {5, "<loc pg=0 pos=(3) len=1 />"},
        {7, "<loc pg=0 pos=1 len=1 />"},
        {8, "</Body>"},
    };
    EXPECT_EQ(rows, expected) << explained.out["tags"].dump(1);

    const std::string path = pdf_test::WriteFile("quoted.xml", file);
    const std::string folder = pdf_test::TestFolder() + "/quoted-report";
    const pdf_test::Run html = RunView({"open", pdf, path, "--html", folder, "--dpi", "20"});
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/report.html"));
    EXPECT_NE(pdf_test::ReadFile(folder + "/report.html").find("not-a-number"), std::string::npos);
}

// Random files of tags, good and bad, one after another: the hits explain
// says the tags added are the plug-in's list read through its table, and a
// tag is a "hit" exactly when its hit lies inside the document's text.
TEST(ExplainCommand, AgreesWithThePluginOnRandomFiles) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", kPages);
    const int wordsOf[] = {5, 2};
    std::mt19937 random(20261225);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const char* values[] = {"0", "1", "2", "3", "4", "6", "-1", "abc", "2x", "70000", "99999999999", "\"3\"",
                            "'3'", "(1)", "1/"};
    constexpr int kValues = static_cast<int>(sizeof values / sizeof values[0]);
    std::set<std::string> fatesSeen;
    int shownRounds = 0;
    for (int round = 0; round < 25; ++round) {
        std::string file = round % 7 == 6 ? "<XML>\n" : "<XML>\n<Body Units=words>\n<highlights>\n";
        const int lines = 3 + pick(15);
        for (int i = 0; i < lines; ++i) {
            switch (pick(10)) {
            case 0: file += "<loc pg=" + std::string(values[pick(kValues)]) + " pos=" + values[pick(kValues)] + " len=1 />\n"; break;
            case 1: file += "<loc pg=" + std::to_string(pick(3)) + " pos>\n"; break;
            case 2: file += i % 2 == 0 ? "</highlights>\n" : "<highlights>\n"; break;
            case 3: file += "<location page=" + std::to_string(pick(2)) + " position=" + std::to_string(pick(6)) +
                            " length=" + values[pick(kValues)] + ">\n";
                break;
            case 4: file += pick(4) == 0 ? "</Body>\n" : "some words <b>between</b> tags\n"; break;
            default:
                file += "<loc pg=" + std::to_string(pick(3)) + " pos=" + std::to_string(pick(7)) +
                        " len=" + std::to_string(1 + pick(2)) + " />\n";
            }
        }
        file += pick(5) == 0 ? "</XML>\n" : "</highlights>\n</Body>\n";
        SCOPED_TRACE(file);

        const Explained explained = ExplainJson(pdf, file);
        ASSERT_EQ(explained.status, 0);
        const pdf_test::Run opened = RunView({"open", pdf, pdf_test::TestFolder() + "/hits.xml", "--json"});
        ASSERT_EQ(opened.status, 0) << opened.err;
        const json plugin = json::parse(opened.out);

        // The plug-in's list: pages in the order of their first hits, each
        // page's hits in the order they were added; the tags' hits in file
        // order, grouped the same way.
        std::vector<std::tuple<int, int, int>> listed, added;
        for (const json& page : plugin["pages"]) {
            for (const json& hit : page["hits"]) listed.emplace_back(page["page"], hit["position"], hit["length"]);
        }
        std::vector<int> pageOrder;
        std::map<int, std::vector<std::tuple<int, int, int>>> byPage;
        for (const json& tag : explained.out["tags"]) {
            fatesSeen.insert(tag["fate"].get<std::string>());
            const bool hitFate = tag["fate"] == "hit" || tag.value("then", "") == "hit";
            if (!tag["hit"].is_object()) {
                EXPECT_FALSE(hitFate) << tag;
                continue;
            }
            const int page = tag["hit"]["page"], position = tag["hit"]["position"], length = tag["hit"]["length"];
            if (byPage.count(page) == 0) pageOrder.push_back(page);
            byPage[page].emplace_back(page, position, length);
            const bool inText = page >= 0 && page < 2 && position < wordsOf[page] && position + length <= wordsOf[page];
            EXPECT_EQ(hitFate, inText) << tag;
        }
        for (int page : pageOrder) added.insert(added.end(), byPage[page].begin(), byPage[page].end());
        EXPECT_EQ(explained.out["end"]["shown"], plugin["read"]);
        if (plugin["read"] == true) {
            EXPECT_EQ(added, listed);
            ++shownRounds;
        }
    }
    // The files were varied enough to mean something.
    EXPECT_GE(shownRounds, 10);
    for (const char* fate : {"hit", "duplicate", "page-missing", "past-page-text", "not-a-number", "waiting"}) {
        EXPECT_EQ(fatesSeen.count(fate), 1u) << fate;
    }
}

}  // namespace
