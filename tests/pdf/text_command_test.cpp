// lumiver-view text, run as a user runs it: a page's words and characters
// with the indices the viewer counts them by, on generated pages of known
// text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pdf_support.h"

namespace {

using nlohmann::json;
using pdf_test::RunView;

// Wraps the caller's arguments between the command name and --json. The checks here are EXPECT, so
// a failed run still returns its parse result and the calling test goes on.
json TextJson(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"text"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("--json");
    const pdf_test::Run run = RunView(all);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // With exceptions off, output that is not JSON comes back as a discarded value. Check
    // is_discarded() before indexing into it.
    return json::parse(run.out, nullptr, false);
}

TEST(TextCommand, ListsAPagesWordsInReadingOrderWithTheirBoxes) {
    const std::string pdf = pdf_test::WriteTextPdf("words.pdf", {"first page", "alpha beta gamma\ndelta epsilon"});
    // Pages count from 0, so --page 1 picks the second string and pageCount is 2.
    const json page = TextJson({pdf, "--page", "1"});
    ASSERT_FALSE(page.is_discarded());
    EXPECT_EQ(page["page"], 1);
    EXPECT_EQ(page["pageCount"], 2);
    EXPECT_EQ(page["units"], "words");
    const std::vector<std::string> expected = {"alpha", "beta", "gamma", "delta", "epsilon"};
    // Fatal on purpose: the loop below indexes as many words as are expected.
    ASSERT_EQ(page["words"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        const json& word = page["words"][i];
        EXPECT_EQ(word["index"], i);
        EXPECT_EQ(word["text"], expected[i]);
        // A box is left, top, right, bottom in a space whose y grows upwards, so top is the larger
        // number.
        const double left = word["box"][0], top = word["box"][1], right = word["box"][2], bottom = word["box"][3];
        EXPECT_LT(left, right);
        EXPECT_GT(top, bottom);
        EXPECT_GE(left, 0);
        EXPECT_LE(top, page["height"].get<double>());
    }
    // Left to right on a line, and the line break starts a lower line.
    EXPECT_LT(page["words"][0]["box"][2], page["words"][1]["box"][0]);
    // The top of "delta" lies under the bottom of "alpha", so the two lines do not overlap.
    EXPECT_LT(page["words"][3]["box"][1], page["words"][0]["box"][3]);
    EXPECT_EQ(page["words"][3]["box"][0], page["words"][0]["box"][0]);

    // The text form: one row per word, the index first and the text last.
    const pdf_test::Run text = RunView({"text", pdf, "--page", "1"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The number shown is the one asked for, counted from 0: the last page of two reads "page 1 of
    // 2".
    EXPECT_NE(text.out.find("page 1 of 2"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(": 5 words\n"), std::string::npos) << text.out;
    // Word indices run on across the line break: "epsilon", second on its line, is the fifth word
    // and has index 4.
    EXPECT_NE(text.out.find("      4 "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  epsilon\n"), std::string::npos) << text.out;
}

TEST(TextCommand, CountsCharactersAsCodeUnitsAcrossTheWords) {
    // "é" is one code unit of its own.
    const std::string pdf = pdf_test::WriteTextPdf("characters.pdf", {"ab \xc3\xa9t\xc3\xa9 z"});
    const json page = TextJson({pdf, "--units", "characters"});
    ASSERT_FALSE(page.is_discarded());
    // Spaces get no entry but still part the words: the first "é" follows "a" and "b" at index 2
    // and belongs to word 1. It takes two bytes in UTF-8 and still counts once.
    const struct {
        int word;
        const char* text;
    } expected[] = {{0, "a"}, {0, "b"}, {1, "\xc3\xa9"}, {1, "t"}, {1, "\xc3\xa9"}, {2, "z"}};
    ASSERT_EQ(page["characters"].size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page["characters"][i]["index"], i);
        EXPECT_EQ(page["characters"][i]["word"], expected[i].word);
        EXPECT_EQ(page["characters"][i]["text"], expected[i].text);
        // Boxes are compared only inside a word. The i > 0 test must come first, as it keeps
        // expected[i - 1] in bounds.
        if (i > 0 && expected[i].word == expected[i - 1].word) {
            EXPECT_LE(page["characters"][i - 1]["box"][2], page["characters"][i]["box"][0]);
        }
    }
}

TEST(TextCommand, RefusesAPageTheDocumentLacks) {
    const std::string pdf = pdf_test::WriteTextPdf("two.pdf", {"one", "two"});
    // There are two kinds of refusal. A whole decimal number outside the document, negative or
    // huge, gets the valid range; anything else gets the second message. So "-1" is out of range,
    // while "-" is no number.
    const std::string range = ": the document has 2 pages (0 to 1)\n";
    const std::string notDecimal = ": not a decimal number (pages are counted from 0)\n";
    const struct {
        const char* page;
        std::string err;
    } cases[] = {
        {"2", "lumiver-view: --page 2" + range},
        {"-1", "lumiver-view: --page -1" + range},
        {"99999999999", "lumiver-view: --page 99999999999" + range},
        {"4294967296", "lumiver-view: --page 4294967296" + range},  // 2^32, which wraps to 0
        {"", "lumiver-view: --page \"\"" + notDecimal},
        {"0x1", "lumiver-view: --page 0x1" + notDecimal},
        {"1e0", "lumiver-view: --page 1e0" + notDecimal},
        {"+1", "lumiver-view: --page +1" + notDecimal},
        {" 1", "lumiver-view: --page  1" + notDecimal},
        {"1.0", "lumiver-view: --page 1.0" + notDecimal},
        {"-", "lumiver-view: --page -" + notDecimal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--page \"") + c.page + "\"");
        const pdf_test::Run run = RunView({"text", pdf, "--page", c.page});
        EXPECT_EQ(run.status, 2);
        // The message repeats the argument as typed, so " 1" shows two spaces after --page, and an
        // empty one is shown as a pair of quotes.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // Leading zeros are still the decimal number.
    const json second = TextJson({pdf, "--page", "01"});
    EXPECT_EQ(second["page"], 1);
    EXPECT_EQ(second["words"][0]["text"], "two");
    const pdf_test::Run missing = RunView({"text", pdf_test::TestFolder() + "/none.pdf"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "lumiver-view: " + pdf_test::TestFolder() + "/none.pdf: no such file\n");
}

}  // namespace
