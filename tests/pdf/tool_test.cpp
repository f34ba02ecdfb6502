// The reference viewer's commands on PDF documents, run as a user runs them.
#include <gtest/gtest.h>

#include "pdf_support.h"
#include "raw_pdf.h"

namespace {

using pdf_test::RunView;

// The documents a user may hand the commands that are not documents.
struct BadDocument {
    const char* name;
    std::string path;
    const char* message;  // the one line on standard error, after "lumiver-view: <path>: "
};

std::vector<BadDocument> BadDocuments() {
    const std::string whole = pdf_test::ReadFile(pdf_test::WriteTextPdf("whole.pdf", {"some text"}));
    const std::string encrypted = pdf_test::OnePagePdf(
        300, 200, {{60, 50, "Hello"}}, "",
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" +
            std::string(64, 'A') + "> /P -4 >> /ID [<00112233445566778899AABBCCDDEEFF> "
                                   "<00112233445566778899AABBCCDDEEFF>]");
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
    const std::string pdf = pdf_test::WriteTextPdf("find.pdf", {"one two three two", "Two"});
    const pdf_test::Run run =
        RunView({"find", pdf, "two", "--units", "words", "--color", "#00ff80", "--mode", "active"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "<XML>\n<Body Units=words color=#00ff80 mode=active version=2>\n<highlights>\n"
              "<loc pg=0 pos=1 len=1 />\n<loc pg=0 pos=3 len=1 />\n<loc pg=1 pos=0 len=1 />\n"
              "</highlights>\n</Body>\n</XML>\n");
    EXPECT_EQ(run.err, "3 occurrences on 2 pages\n");

    // Scrolling to the first hits unless told otherwise.
    const pdf_test::Run parameter = RunView({"find", pdf, "three", "--key", "orvakiv"});
    ASSERT_EQ(parameter.status, 0) << parameter.err;
    EXPECT_EQ(parameter.out,
              "orvakiv=<XML> <Body Units=characters mode=active version=2> <highlights> <loc pg=0 pos=6 len=5 /> "
              "</highlights> </Body> </XML> \n");
    EXPECT_EQ(parameter.err, "1 occurrence on 1 page\n");
    const pdf_test::Run passive = RunView({"find", pdf, "three", "--mode", "passive", "--key", "orvakiv"});
    ASSERT_EQ(passive.status, 0) << passive.err;
    EXPECT_EQ(passive.out,
              "orvakiv=<XML> <Body Units=characters version=2> <highlights> <loc pg=0 pos=6 len=5 /> "
              "</highlights> </Body> </XML> \n");

    // A phrase that begins with "-" comes after "--".
    const std::string dashes = pdf_test::WriteTextPdf("dashes.pdf", {"run -v --verbose, now"});
    const pdf_test::Run option = RunView({"find", dashes, "--units", "words", "--", "--verbose"});
    ASSERT_EQ(option.status, 0) << option.err;
    EXPECT_NE(option.out.find("<loc pg=0 pos=2 len=1 />"), std::string::npos) << option.out;
    EXPECT_EQ(option.err, "1 occurrence on 1 page\n");
    const pdf_test::Run none = RunView({"find", dashes, "absent"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "0 occurrences on 0 pages\n");
}

TEST(FindCommand, RefusesWhatItCannotUseInOneLine) {
    const std::string pdf = pdf_test::WriteTextPdf("find.pdf", {"one"});
    for (const BadDocument& bad : BadDocuments()) {
        SCOPED_TRACE(bad.name);
        const pdf_test::Run run = RunView({"find", bad.path, "one"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumiver-view: " + bad.path + ": " + bad.message + "\n");
        EXPECT_EQ(run.out, "");
    }
    const pdf_test::Run color = RunView({"find", pdf, "one", "--color", "12345G"});
    EXPECT_EQ(color.status, 2);
    EXPECT_EQ(color.err, "lumiver-view: --color 12345G: not six hexadecimal digits\n");
    for (const std::string phrase : {"", " ", "\u00A0\u2009\t"}) {
        const pdf_test::Run empty = RunView({"find", pdf, phrase});
        EXPECT_EQ(empty.status, 2);
        EXPECT_EQ(empty.err, "lumiver-view: find: the phrase has no words\n");
        EXPECT_EQ(empty.out, "");
    }
    const pdf_test::Run units = RunView({"find", pdf, "one", "--units", "lines"});
    EXPECT_EQ(units.status, 2);
    EXPECT_NE(units.err.find("--units"), std::string::npos) << units.err;
}

}  // namespace
