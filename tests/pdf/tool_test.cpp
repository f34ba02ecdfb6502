// The reference viewer's commands on PDF documents, run as a user runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pdf_support.h"
#include "raw_pdf.h"

namespace {

using pdf_test::RunView;

// The documents a user may hand the commands that are not documents.
struct BadDocument {
    // Names the case in the trace of a failed check.
    const char* name;
    // Handed to the command, and expected back unchanged in its message.
    std::string path;
    const char* message;  // the one line on standard error, after "lumiver-view: <path>: "
};

// Writes the files into the test's folder on each call and pairs each path with its message.
// Nothing is written for "missing", and "folder" is the test folder itself.
std::vector<BadDocument> BadDocuments() {
    const std::string whole = pdf_test::ReadFile(pdf_test::WriteTextPdf("whole.pdf", {"some text"}));
    // The /O and /U entries are filler, 64 hexadecimal digits or 32 bytes each, and not computed
    // from a password. Opening the file without one therefore fails, which leads to the password
    // message and not to the one for damage.
    const std::string encrypted = pdf_test::OnePagePdf(
        300, 200, {{60, 50, "Hello"}}, "",
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" +
            std::string(64, 'A') + "> /P -4 >> /ID [<00112233445566778899AABBCCDDEEFF> "
                                   "<00112233445566778899AABBCCDDEEFF>]");
    // The truncated file keeps the first half of a good one. Its %PDF- header survives, so it gets
    // past the header check and is reported as damaged, unlike the notes, which have no header.
    return {
        {"missing", pdf_test::TestFolder() + "/missing.pdf", "no such file"},
        {"folder", pdf_test::TestFolder(), "a folder, not a PDF file"},
        {"empty", pdf_test::WriteFile("empty.pdf", ""), "an empty file, not a PDF file"},
        {"text", pdf_test::WriteFile("notes.txt", "just some notes\n"), "not a PDF file (no %PDF- header)"},
        {"truncated", pdf_test::WriteFile("truncated.pdf", whole.substr(0, whole.size() / 2)),
         "a damaged PDF file that cannot be read"},
        {"encrypted", pdf_test::WriteFile("encrypted.pdf", encrypted), "an encrypted PDF file that needs a password"},
    };
}

TEST(FindCommand, WritesAHighlightFileOfEveryOccurrence) {
    // "Two" on the second page is there to show that case is ignored by default.
    const std::string pdf = pdf_test::WriteTextPdf("find.pdf", {"one two three two", "Two"});
    const pdf_test::Run run =
        RunView({"find", pdf, "two", "--units", "words", "--color", "#00ff80", "--mode", "active"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole text is compared, so the order of attributes and the line breaks count too. In
    // words, "two" stands at 1 and 3 on page 0 and at 0 on page 1.
    EXPECT_EQ(run.out,
              "<XML>\n<Body Units=words color=#00ff80 mode=active version=2>\n<highlights>\n"
              "<loc pg=0 pos=1 len=1 />\n<loc pg=0 pos=3 len=1 />\n<loc pg=1 pos=0 len=1 />\n"
              "</highlights>\n</Body>\n</XML>\n");
    // The count goes to standard error, which leaves standard output holding nothing but the
    // highlight file.
    EXPECT_EQ(run.err, "3 occurrences on 2 pages\n");

    // Scrolling to the first hits unless told otherwise.
    const pdf_test::Run parameter = RunView({"find", pdf, "three", "--key", "orvakiv"});
    ASSERT_EQ(parameter.status, 0) << parameter.err;
    // Characters are the default unit, and spaces are not counted: "one" and "two" take positions
    // 0 to 5, so "three" starts at 6 with length 5. As an open parameter the file is on one line,
    // with spaces for its line breaks.
    EXPECT_EQ(parameter.out,
              "orvakiv=<XML> <Body Units=characters mode=active version=2> <highlights> <loc pg=0 pos=6 len=5 /> "
              "</highlights> </Body> </XML> \n");
    EXPECT_EQ(parameter.err, "1 occurrence on 1 page\n");
    const pdf_test::Run passive = RunView({"find", pdf, "three", "--mode", "passive", "--key", "orvakiv"});
    ASSERT_EQ(passive.status, 0) << passive.err;
    // Passive is expressed by leaving the mode attribute out, not by writing mode=passive.
    EXPECT_EQ(passive.out,
              "orvakiv=<XML> <Body Units=characters version=2> <highlights> <loc pg=0 pos=6 len=5 /> "
              "</highlights> </Body> </XML> \n");

    // A phrase that begins with "-" comes after "--".
    const std::string dashes = pdf_test::WriteTextPdf("dashes.pdf", {"run -v --verbose, now"});
    // The page's words are "run", "-v", "--verbose," and "now", so the hit is at 2. The comma
    // after the word on the page does not prevent the match.
    const pdf_test::Run option = RunView({"find", dashes, "--units", "words", "--", "--verbose"});
    ASSERT_EQ(option.status, 0) << option.err;
    EXPECT_NE(option.out.find("<loc pg=0 pos=2 len=1 />"), std::string::npos) << option.out;
    EXPECT_EQ(option.err, "1 occurrence on 1 page\n");
    const pdf_test::Run none = RunView({"find", dashes, "absent"});
    // Finding nothing is a result and not an error, so the status stays 0.
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "0 occurrences on 0 pages\n");
}

TEST(FindCommand, RefusesWhatItCannotUseInOneLine) {
    const std::string pdf = pdf_test::WriteTextPdf("find.pdf", {"one"});
    for (const BadDocument& bad : BadDocuments()) {
        SCOPED_TRACE(bad.name);
        const pdf_test::Run run = RunView({"find", bad.path, "one"});
        EXPECT_EQ(run.status, 2);
        // Comparing all of standard error also proves that the refusal is a single line.
        EXPECT_EQ(run.err, "lumiver-view: " + bad.path + ": " + bad.message + "\n");
        EXPECT_EQ(run.out, "");
    }
    // Six characters long, so it is the G that is refused and not the length.
    const pdf_test::Run color = RunView({"find", pdf, "one", "--color", "12345G"});
    EXPECT_EQ(color.status, 2);
    EXPECT_EQ(color.err, "lumiver-view: --color 12345G: not six hexadecimal digits\n");
    // No-break space, thin space and tab are blanks like the plain space, so a phrase made only of
    // them has no words.
    for (const std::string phrase : {"", " ", "\u00A0\u2009\t"}) {
        const pdf_test::Run empty = RunView({"find", pdf, phrase});
        EXPECT_EQ(empty.status, 2);
        EXPECT_EQ(empty.err, "lumiver-view: find: the phrase has no words\n");
        EXPECT_EQ(empty.out, "");
    }
    const pdf_test::Run units = RunView({"find", pdf, "one", "--units", "lines"});
    EXPECT_EQ(units.status, 2);
    // Only the option's name is looked for, which leaves the wording of this message free.
    EXPECT_NE(units.err.find("--units"), std::string::npos) << units.err;
}

// Several phrases: one file, its hits in page and reading order as the
// format wants them, each phrase counted on its own.
TEST(FindCommand, WritesTheOccurrencesOfSeveralPhrasesInOneFile) {
    const std::string pdf = pdf_test::WriteTextPdf("phrases.pdf", {"alpha beta gamma beta", "gamma alpha"});
    const pdf_test::Run run = RunView(
        {"find", pdf, "beta", "--phrase", "gamma", "--phrase", "alpha", "--phrase", "BETA", "--units", "words"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Page 0 has alpha 0, beta 1, gamma 2, beta 3, and page 1 has gamma 0, alpha 1. The hits
    // follow the pages, not the order of the phrases, and "BETA" finds the same places as "beta"
    // without writing them twice.
    EXPECT_EQ(run.out,
              "<XML>\n<Body Units=words mode=active version=2>\n<highlights>\n"
              "<loc pg=0 pos=0 len=1 />\n<loc pg=0 pos=1 len=1 />\n<loc pg=0 pos=2 len=1 />\n"
              "<loc pg=0 pos=3 len=1 />\n<loc pg=1 pos=0 len=1 />\n<loc pg=1 pos=1 len=1 />\n"
              "</highlights>\n</Body>\n</XML>\n");
    // The phrases are listed in the order given. Their counts add up to 8, but the total is 6
    // because a place found by both "beta" and "BETA" counts once.
    EXPECT_EQ(run.err,
              "\"beta\": 2 occurrences on 1 page\n\"gamma\": 2 occurrences on 2 pages\n"
              "\"alpha\": 2 occurrences on 2 pages\n\"BETA\": 2 occurrences on 1 page\n"
              "6 occurrences on 2 pages in all\n");
    // --phrase alone is enough; one that cannot be searched for is named.
    const pdf_test::Run only = RunView({"find", pdf, "--phrase", "gamma"});
    ASSERT_EQ(only.status, 0) << only.err;
    // With a single phrase there is no line per phrase and no "in all", just as when it is given
    // without --phrase.
    EXPECT_EQ(only.err, "2 occurrences on 2 pages\n");
    // One blank phrase refuses the whole run, even beside a good one, and nothing is written for
    // "alpha".
    const pdf_test::Run empty = RunView({"find", pdf, "alpha", "--phrase", " "});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "lumiver-view: find: \" \": the phrase has no words\n");
    EXPECT_EQ(empty.out, "");
    const pdf_test::Run mode = RunView({"find", pdf, "alpha", "--mode", "off"});
    EXPECT_EQ(mode.status, 2);
    EXPECT_EQ(mode.err,
              "lumiver-view: find: --mode off: not one of active, passive (lumiver-view find --help)\n");
}

// The options of a find bar, as the tool takes them: each changes what is
// found (the module's tests say how), counted on the last line.
TEST(FindCommand, TakesAFindBarsOptions) {
    const std::string pdf = pdf_test::WriteTextPdf(
        "options.pdf", {"User user th\u00e8se these l\u2019option option mimetype", "MIME type"});
    // The counts come in groups, the plain search first and then the option's effect. "mime type"
    // as a phrase matches only "MIME type" on page 1. With --any its two words count separately,
    // which makes 2. With --substring both are also found inside "mimetype" on page 0, which makes
    // 4 on 2 pages.
    const struct {
        std::vector<std::string> arguments;
        const char* count;
    } cases[] = {
        {{"user"}, "2 occurrences on 1 page"},
        {{"user", "--match-case"}, "1 occurrence on 1 page"},
        {{"these"}, "1 occurrence on 1 page"},
        {{"these", "--ignore-diacritics"}, "2 occurrences on 1 page"},
        {{"option"}, "1 occurrence on 1 page"},
        {{"option", "--after-elision"}, "2 occurrences on 1 page"},
        {{"mime type"}, "1 occurrence on 1 page"},
        {{"mime type", "--any"}, "2 occurrences on 1 page"},
        {{"mime type", "--any", "--substring"}, "4 occurrences on 2 pages"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"find", pdf};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string line;
        for (const std::string& argument : c.arguments) line += " " + argument;
        SCOPED_TRACE(line);
        const pdf_test::Run run = RunView(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // Other lines may come before the count. Searching back from size - 2 skips the final line
        // break and finds the one before the last line: for "a\nb\n" it starts at 2, finds 1, and
        // the line starts at 2. With one line there is none to find, and the text is taken from 0.
        const std::size_t last = run.err.rfind('\n', run.err.size() - 2);
        EXPECT_EQ(run.err.substr(last == std::string::npos ? 0 : last + 1), std::string(c.count) + "\n") << run.err;
    }
}

TEST(FindCommand, JsonCountsTheOccurrencesByPageAndPhraseAndHoldsTheFile) {
    const std::string pdf = pdf_test::WriteTextPdf("counts.pdf", {"one two two", "three", "two one"});
    const pdf_test::Run file = RunView({"find", pdf, "two", "--phrase", "one", "--phrase", "absent"});
    const pdf_test::Run run = RunView({"find", pdf, "two", "--phrase", "one", "--phrase", "absent", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // --json changes standard output only; the counts on standard error stay as in the plain run.
    EXPECT_EQ(run.err, file.err);
    const nlohmann::json out = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << run.out;
    // "two" has 3 hits and "one" has 2. Page 0 holds three of the five and page 2 the other two.
    EXPECT_EQ(out["occurrences"], 5);
    EXPECT_EQ(out["pages"], 2);
    // A page without hits is left out and not listed with 0, so page 1 does not appear.
    EXPECT_EQ(out["perPage"], nlohmann::json::parse(R"([{"page": 0, "occurrences": 3}, {"page": 2, "occurrences": 2}])"));
    EXPECT_EQ(out["leftOut"], 0);
    // The JSON carries the highlight file exactly as the plain run prints it, line breaks
    // included.
    EXPECT_EQ(out["highlights"], file.out);
    // A phrase that was not found still has its entry, with 0 occurrences and an empty perPage.
    ASSERT_EQ(out["phrases"].size(), 3u);
    const struct {
        const char* phrase;
        int occurrences;
        const char* perPage;
    } phrases[] = {
        {"two", 3, R"([{"page": 0, "occurrences": 2}, {"page": 2, "occurrences": 1}])"},
        {"one", 2, R"([{"page": 0, "occurrences": 1}, {"page": 2, "occurrences": 1}])"},
        {"absent", 0, "[]"},
    };
    for (std::size_t k = 0; k < std::size(phrases); ++k) {
        SCOPED_TRACE(phrases[k].phrase);
        const nlohmann::json& phrase = out["phrases"][k];
        EXPECT_EQ(phrase["phrase"], phrases[k].phrase);
        EXPECT_EQ(phrase["occurrences"], phrases[k].occurrences);
        EXPECT_EQ(phrase["perPage"], nlohmann::json::parse(phrases[k].perPage));
        // Each phrase here is one word that the pages show only in its plain form, so the count of
        // its first word equals the phrase's own count.
        EXPECT_EQ(phrase["words"][0]["asOneWord"], phrases[k].occurrences);
    }
    // With --key the open parameter takes the file's place.
    const pdf_test::Run keyed = RunView({"find", pdf, "two", "--key", "xml", "--json"});
    const nlohmann::json parameter = nlohmann::json::parse(keyed.out, nullptr, false);
    ASSERT_FALSE(parameter.is_discarded()) << keyed.out;
    // A second run without --json supplies the expected text, so the two forms cannot drift apart.
    EXPECT_EQ(parameter["openParameter"], RunView({"find", pdf, "two", "--key", "xml"}).out);
}

// What the pages have instead of a word they show that the phrase did not
// find as typed, on standard error before the count.
TEST(FindCommand, SaysWhereAWordStandsInOtherForms) {
    const std::string pdf = pdf_test::WriteTextPdf(
        "forms.pdf", {"L A TEX and L A TEX, then LaTeX", "avec l\u2019option choisie, memoir \u2019s class"});
    // The notes only inform: the split forms of LaTeX do not raise its count above 1. Once
    // --after-elision finds "option", its note disappears. The straight apostrophe typed in
    // "memoir's" is matched to the curly one on the page. When one word of a phrase earns a note,
    // the others are reported too, as "class" is. With several phrases each note carries its
    // phrase in quotes and stands before that phrase's count.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"LaTeX"}, "LaTeX: 1 as one word; 2 as the page words L A TEX (first on page 0)\n1 occurrence on 1 page\n"},
        {{"option"},
         "option: 0 as one word; 1 after an elision apostrophe, as in l\u2019option (first on page 1; "
         "--after-elision finds them)\n0 occurrences on 0 pages\n"},
        {{"option", "--after-elision"}, "1 occurrence on 1 page\n"},
        {{"memoir's class"},
         "memoir's: 0 as one word; 1 as the page words memoir \u2019s (first on page 1)\n"
         "class: 1 as one word\n0 occurrences on 0 pages\n"},
        // Nothing else to say: as many found as other forms.
        {{"then"}, "1 occurrence on 1 page\n"},
        {{"absent"}, "0 occurrences on 0 pages\n"},
        {{"LaTeX", "--phrase", "then"},
         "\"LaTeX\": LaTeX: 1 as one word; 2 as the page words L A TEX (first on page 0)\n"
         "\"LaTeX\": 1 occurrence on 1 page\n\"then\": 1 occurrence on 1 page\n2 occurrences on 1 page in all\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"find", pdf};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments.front());
        const pdf_test::Run run = RunView(arguments);
        // The status is 0 even where the phrase was not found and only other forms were reported.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
