// Every command of lumiver-view as a user types it, from a folder of their
// own with paths relative to it: the exit status and the first line of
// standard error (statuses 0 done, 1 a fault found, 2 unusable input or
// usage; messages "lumiver-view: WHAT: WHY"); the pictures it refuses, the
// pictures it replaces, the words of its reports, and progress only on a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>

#include "pdf_support.h"
#include "raw_pdf.h"

namespace {

using nlohmann::json;
using pdf_test::RunViewIn;

// Text without a line break comes back whole, since find() then gives npos and substr() takes that
// as "to the end"; empty text stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A folder to stand in, with a document, a highlight file and files that are
// not what the commands want, all named relative to it.
std::string UserFolder() {
    // The tests run the program with this folder as its current one, so the bare names written
    // here are the ones they pass as arguments. The counts and positions they expect come from
    // these texts, so a changed word here changes expectations further down.
    const std::string folder = pdf_test::TestFolder();
    // Counted in words from 0, page 0 has "search" at 0, "hits" at 1 and "-x" at 2; page 1 has
    // "search hits" at 1 and 2. The phrase thus occurs once on each page, and "-x" is there to be
    // searched for as a phrase that looks like an option.
    pdf_test::WriteTextPdf("paper.pdf", {"search hits -x marks the spot", "more search hits"});
    // One hit on each of the two pages, both covering "search hits": words 0 and 1 on page 0,
    // words 1 and 2 on page 1. This is what gives --press next a second page to go to.
    pdf_test::WriteFile("hits.xml", "<XML> <Body Units=words> <highlights> <loc pg=0 pos=0 len=2 /> "
                                    "<loc pg=1 pos=1 len=2 /> </highlights> </Body>");
    pdf_test::WriteFile("notes.txt", "just some notes\n");
    // The second tag names page 7 of a two-page document, which explain --strict has to report as
    // one tag not clean.
    pdf_test::WriteFile("odd.xml", "<XML> <Body Units=words> <highlights> <loc pg=0 pos=0 len=2 /> "
                                   "<loc pg=7 pos=0 len=1 /> </highlights> </Body>");
    std::filesystem::create_directories(folder + "/sub");
    // An executable under a module's name: it gets past the test that turns notes.txt away as no
    // shared object, and fails later, when it is loaded. copy_file without options throws if the
    // target exists, so the folder must not hold one yet.
    std::filesystem::copy_file("/bin/true", folder + "/program.so");
    return folder;
}

TEST(CommandLine, EveryCommandGivesItsStatusAndOneLineFromAnotherFolder) {
    const std::string folder = UserFolder();
    const std::string module = LUMIVER_MODULE_PATH;
    // An empty firstError demands that standard error stay wholly empty, not just that its first
    // line be. The others are regular expressions, hence the escaped parentheses; the reason the
    // system gives for a failed load is matched loosely with ".+".
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string firstError;  // a regular expression for the first line of standard error
    } cases[] = {
        // The command line itself.
        {{}, 2, "lumiver-view: a command is required \\(lumiver-view --help lists them\\)"},
        {{"bogus"}, 2, "lumiver-view: bogus: unknown command \\(lumiver-view --help lists them\\)"},
        {{"--bogus"}, 2, "lumiver-view: --bogus: unknown option \\(lumiver-view --help\\)"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        // find
        // (find counts what it wrote on standard error.)
        {{"find", "paper.pdf", "search hits"}, 0, "2 occurrences on 2 pages"},
        {{"find", "paper.pdf", "--", "-x"}, 0, "1 occurrence on 1 page"},
        {{"find", "paper.pdf", " "}, 2, "lumiver-view: find: the phrase has no words"},
        {{"find", "--help"}, 0, ""},
        {{"find"}, 2, "lumiver-view: find: document: missing \\(lumiver-view find --help\\)"},
        {{"find", "paper.pdf"}, 2, "lumiver-view: find: phrase: missing \\(lumiver-view find --help\\)"},
        {{"find", "paper.pdf", "-x"}, 2, "lumiver-view: find: -x: unknown option \\(lumiver-view find --help\\)"},
        {{"find", "paper.pdf", "a", "b", "c"}, 2, "lumiver-view: find: b c: not expected \\(lumiver-view find --help\\)"},
        {{"find", "paper.pdf", "a", "--units", "lines"}, 2,
         "lumiver-view: find: --units lines: not one of characters, words \\(lumiver-view find --help\\)"},
        {{"find", "paper.pdf", "a", "--color", "12345G"}, 2, "lumiver-view: --color 12345G: not six hexadecimal digits"},
        {{"find", "missing.pdf", "a"}, 2, "lumiver-view: missing.pdf: no such file"},
        {{"find", "sub", "a"}, 2, "lumiver-view: sub: a folder, not a PDF file"},
        // open
        {{"open", "paper.pdf", "hits.xml"}, 0, ""},
        {{"open", "paper.pdf", "hits.xml", "--pres", "next"}, 2,
         "lumiver-view: open: --pres next: unknown option \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--dpi", "700"}, 2,
         "lumiver-view: open: --dpi 700: not between 10 and 600 dots per inch \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--dpi", "many"}, 2,
         "lumiver-view: open: --dpi many: not a number \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--png"}, 2,
         "lumiver-view: open: --png: a value is missing \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--timeout", "1.5"}, 2,
         "lumiver-view: open: --timeout 1.5: not a whole number \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--timeout", "-1"}, 2,
         "lumiver-view: open: --timeout -1: not between 1 and 3600 seconds \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--press", "next", "--press", "up"}, 2,
         "lumiver-view: open: --press up: not one of prev, next \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "missing.xml"}, 2, "lumiver-view: missing.xml: no such file"},
        {{"open", "paper.pdf", "sub"}, 2, "lumiver-view: sub: a folder, not a highlight file"},
        // A device is read once at most: refused, as a module or a PDF file is.
        {{"open", "paper.pdf", "/dev/null"}, 2, "lumiver-view: /dev/null: not a regular file, not a highlight file"},
        {{"open", "paper.pdf", "hits.xml", "--png", "notes.txt"}, 2,
         "lumiver-view: notes.txt: not a folder, so no pictures can be written into it"},
        {{"open", "paper.pdf", "hits.xml", "--module", "missing.so"}, 2, "lumiver-view: missing.so: no such file"},
        {{"open", "paper.pdf", "hits.xml", "--with", "notes.txt"}, 2,
         "lumiver-view: notes.txt: not a plug-in module \\(not a shared object\\)"},
        {{"open", "paper.pdf", "hits.xml", "--with"}, 2,
         "lumiver-view: open: --with: a value is missing \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--param", "sample"}, 2,
         "lumiver-view: open: --param sample: not KEY=FILE \\(lumiver-view open --help\\)"},
        {{"open", "paper.pdf", "hits.xml", "--param", "sample=missing.txt"}, 2, "lumiver-view: missing.txt: no such file"},
        {{"open", "paper.pdf", "hits.xml", "--param", "sample=sub"}, 2,
         "lumiver-view: sub: a folder, not a file for an open parameter"},
        {{"open", "paper.pdf", "hits.xml", "--module", "notes.txt"}, 2,
         "lumiver-view: notes.txt: not a plug-in module \\(not a shared object\\)"},
        // explain
        {{"explain", "paper.pdf", "hits.xml"}, 0, ""},
        {{"explain", "paper.pdf", "odd.xml", "--strict"}, 1,
         "lumiver-view: odd.xml: --strict: 1 tag not clean \\(line 1 page-missing\\)"},
        {{"explain", "paper.pdf", "missing.xml"}, 2, "lumiver-view: missing.xml: no such file"},
        {{"explain", "notes.txt", "hits.xml"}, 2, "lumiver-view: notes.txt: not a PDF file \\(no %PDF- header\\)"},
        {{"explain", "paper.pdf", "hits.xml", "--module", "sub"}, 2, "lumiver-view: sub: a folder, not a plug-in module"},
        {{"explain", "paper.pdf"}, 2, "lumiver-view: explain: highlights: missing \\(lumiver-view explain --help\\)"},
        // text
        {{"text", "paper.pdf"}, 0, ""},
        {{"text", "paper.pdf", "--page", "9"}, 2, "lumiver-view: --page 9: the document has 2 pages \\(0 to 1\\)"},
        {{"text", "missing.pdf"}, 2, "lumiver-view: missing.pdf: no such file"},
        {{"text", "paper.pdf", "--units", "lines"}, 2,
         "lumiver-view: text: --units lines: not one of words, characters \\(lumiver-view text --help\\)"},
        // load
        {{"load", module}, 0, ""},
        {{"load", "missing.so"}, 2, "lumiver-view: missing.so: no such file"},
        {{"load", "sub"}, 2, "lumiver-view: sub: a folder, not a plug-in module"},
        {{"load", "notes.txt"}, 2, "lumiver-view: notes.txt: not a plug-in module \\(not a shared object\\)"},
        {{"load", "program.so"}, 2, "lumiver-view: program.so: cannot be loaded: .+"},
        {{"load"}, 2, "lumiver-view: load: module: missing \\(lumiver-view load --help\\)"},
        {{"load", module, "--with", "sub"}, 2, "lumiver-view: sub: a folder, not a plug-in module"},
        {{"load", module, "--param", "=x"}, 2,
         "lumiver-view: load: --param =x: not KEY=FILE \\(lumiver-view load --help\\)"},
        {{"load", module, "--param", "sample=missing.txt"}, 2, "lumiver-view: missing.txt: no such file"},
        // check
        {{"check", LUMIVER_FAULTY_LEAK_PATH}, 1, ""},
        {{"check", "missing.so"}, 2, "lumiver-view: missing.so: no such file"},
        {{"check", "sub"}, 2, "lumiver-view: sub: a folder, not a plug-in module"},
        {{"check", "notes.txt"}, 2, "lumiver-view: notes.txt: not a plug-in module \\(not a shared object\\)"},
        {{"check", "program.so"}, 2, "lumiver-view: program.so: cannot be loaded: .+"},
        {{"check", "--timeout", "0", module}, 2,
         "lumiver-view: check: --timeout 0: not between 1 and 3600 seconds \\(lumiver-view check --help\\)"},
    };
    for (const auto& c : cases) {
        std::string line;
        // For the trace only. The program gets the arguments as separate strings, so the phrase "
        // " reaches it intact and is refused for having no words, not for being missing.
        for (const std::string& argument : c.arguments) line += " " + argument;
        SCOPED_TRACE("lumiver-view" + line);
        const pdf_test::Run run = RunViewIn(folder, c.arguments);
        // Not fatal, so one run of the test reports every row that is off, each under its own
        // trace.
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.firstError.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            // regex_match covers the whole line, so words added at its end fail too. It is also
            // what catches silence: with empty text, the comparison below has npos on both sides
            // and would pass.
            EXPECT_TRUE(std::regex_match(FirstLine(run.err), std::regex(c.firstError))) << run.err;
            // One line, and nothing on standard output when refused.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            // Asked only of refusals. A successful find has its count on standard error and the
            // highlight file on standard output, so text on both is right there.
            if (c.status == 2) {
                EXPECT_EQ(run.out, "");
            }
        }
    }
}

TEST(CommandLine, HelpShowsTheStatusesAndWhereDashDashGoes) {
    // The general help and that of each of the six commands. The name in the trace is the first
    // argument, which is the command where there is one.
    for (const std::vector<std::string>& help : std::vector<std::vector<std::string>>{
             {"--help"}, {"find", "--help"}, {"open", "--help"}, {"explain", "--help"}, {"text", "--help"},
             {"load", "--help"}, {"check", "--help"}}) {
        SCOPED_TRACE(help.front());
        const pdf_test::Run run = pdf_test::RunView(help);
        ASSERT_EQ(run.status, 0);
        // One string across the lines, so the order, the indentation and the wording of the three
        // statuses are fixed together.
        EXPECT_NE(run.out.find("Exit status:\n  0  done\n  1  a check or --strict found a fault\n"
                               "  2  unusable input or usage"),
                  std::string::npos)
            << run.out;
        // Two arguments mean a command's own help. The general help takes no operands of a
        // command, so the place of "--" is not looked for there.
        if (help.size() == 2) {
            EXPECT_NE(run.out.find("[OPTIONS] [--] "), std::string::npos) << run.out;
        }
    }
    const pdf_test::Run version = pdf_test::RunView({"--version"});
    // Two lines, the program's and the plug-in's, each with a version of three numbers. The
    // numbers are left open, so a new release does not break the test.
    EXPECT_TRUE(std::regex_search(version.out, std::regex("^lumiver-view [0-9]+\\.[0-9]+\\.[0-9]+ .*\n"
                                                          "plug-in: Lumiver [0-9]+\\.[0-9]+\\.[0-9]+")))
        << version.out;
}

TEST(CommandLine, RelativePathsAreTheUsersAndDashDashTakesAPhraseBeginningWithDash) {
    const std::string folder = UserFolder();
    // Without the "--", the same "-x" ends with status 2 as an unknown option, as a row of the
    // table above shows.
    const pdf_test::Run found = RunViewIn(folder, {"find", "paper.pdf", "--units", "words", "--", "-x"});
    ASSERT_EQ(found.status, 0) << found.err;
    // The third word of page 0, counted from 0, and one word long.
    EXPECT_NE(found.out.find("<loc pg=0 pos=2 len=1 />"), std::string::npos) << found.out;

    // The picture folder does not exist yet and is made by the run. A low resolution within the
    // allowed 10 to 600 keeps the pictures small and the test quick.
    const pdf_test::Run opened = RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--png", "pictures", "--dpi", "20"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    // The file is looked for under the folder the program ran in, while the report has to name it
    // by the relative path that was typed.
    EXPECT_TRUE(std::filesystem::exists(folder + "/pictures/start-page-0.png"));
    EXPECT_NE(opened.out.find("picture: pictures/start-page-0.png"), std::string::npos) << opened.out;
}

// With --png and --html together, each picture is drawn once and written
// into both folders under the same name.
TEST(CommandLine, PngAndHtmlTogetherGetTheSamePictures) {
    const std::string folder = UserFolder();
    const pdf_test::Run run = RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--press", "next", "--png", "pictures",
                                                 "--html", "report", "--dpi", "20", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With exceptions turned off, text that is not JSON gives a discarded value, so the assertion
    // below can fail with the output printed.
    const json report = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    // The picture at the start, then one for each press with its number, the button and the page
    // shown. The first hit is on page 0 and next leads to the one on page 1.
    const std::vector<std::string> names = {"start-page-0.png", "1-next-page-1.png"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string png = pdf_test::ReadFile(folder + "/pictures/" + name);
        // Checked on its own, because two empty files would satisfy the comparison below.
        EXPECT_FALSE(png.empty());
        EXPECT_EQ(pdf_test::ReadFile(folder + "/report/" + name), png);
    }
    // The paths are those of the --png folder, in the order the pictures were taken.
    EXPECT_EQ(report["pictures"], json::array({"pictures/" + names[0], "pictures/" + names[1]})) << run.out;
    const std::string html = pdf_test::ReadFile(folder + "/report/report.html");
    // Bare names, since report.html lies in the same folder as its pictures and must work wherever
    // that folder is moved.
    for (const std::string& name : names) EXPECT_NE(html.find("src=\"" + name + "\""), std::string::npos) << name;
}

TEST(CommandLine, AnOversizedPictureIsRefusedAndNothingIsWritten) {
    const std::string folder = pdf_test::TestFolder();
    // A point is 1/72 inch, so a side of 3000 pt is 3000 / 72 * 600 = 25000 pixels at 600 dpi. At
    // 556 dpi, the most the message allows, it is about 23167.
    pdf_test::WriteFile("poster.pdf", pdf_test::OnePagePdf(3000, 3000, {{60, 50, "Hello"}}));
    pdf_test::WriteFile("hits.xml", "<XML> <Body> <highlights> <loc pg=0 pos=0 len=1 /> </highlights> </Body>");
    const pdf_test::Run run = RunViewIn(folder, {"open", "poster.pdf", "hits.xml", "--png", "pictures", "--dpi", "600"});
    EXPECT_EQ(run.status, 2);
    // Compared whole, line break included: the message has to name the option, the page, its size
    // and a value that would work.
    EXPECT_EQ(run.err, "lumiver-view: --dpi 600: page 0 is 3000 x 3000 pt, too large for a picture at this "
                       "resolution (at most 556 dpi fits)\n");
    EXPECT_EQ(run.out, "");
    // The folder itself must be absent, so the size has to be checked before the folder is made
    // and not when the first picture is drawn.
    EXPECT_FALSE(std::filesystem::exists(folder + "/pictures"));
}

TEST(CommandLine, PngReplacesOnlyThePicturesOfItsOwnEarlierRun) {
    const std::string folder = UserFolder();
    std::filesystem::create_directories(folder + "/pictures");
    // Names close to a picture's but not one: another stem, a further ending after .png, and an
    // ending in capitals. A removal that went by "*.png" or by the beginning of the name would
    // take one of them.
    for (const char* other : {"notes.png", "start-page-0.png.bak", "cover.PNG"}) {
        std::ofstream(folder + "/pictures/" + other) << "keep";
    }
    // The press gives this run a second picture, which the next run does not write again.
    const pdf_test::Run first =
        RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--png", "pictures", "--dpi", "20", "--press", "next"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The line break straight after the folder shows that no removal was reported, though other
    // files were already there.
    EXPECT_NE(first.out.find("pictures: into pictures\n"), std::string::npos) << first.out;

    // Without a press, only the start picture is written. The old one of that name and
    // 1-next-page-1.png both count as removed, hence the 2 in the report.
    const pdf_test::Run second = RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--png", "pictures", "--dpi", "20"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("pictures: into pictures, where 2 pictures of an earlier run were removed first\n"),
              std::string::npos)
        << second.out;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/pictures")) {
        left.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    // 1-next-page-1.png is gone and start-page-0.png is there anew. Without the removal, a picture
    // of a press that this run never made would stay beside its own.
    EXPECT_EQ(left, (std::vector<std::string>{"cover.PNG", "notes.png", "start-page-0.png", "start-page-0.png.bak"}));
}

TEST(CommandLine, ReportWordsCountsLabelsAndNoAddresses) {
    const std::string folder = pdf_test::TestFolder();
    // Two pages labelled "iv" and "v": roman numerals from 4.
    const std::string content = "BT /F1 12 Tf 60 50 Td (Hello there) Tj ET\n";
    // Both pages use the same object, and its references go by position in the list below: 2 is
    // the page tree, 5 the content and 6 the font. An object put in between would shift them.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 6 0 R "
                             ">> >> /Contents 5 0 R >>";
    // The label rule starts at page 0 with lower-case roman numerals from 4, so page 0 is "iv" and
    // page 1 is "v". /Length is taken from the content, so its text can change without a number
    // going stale.
    pdf_test::WriteFile("labelled.pdf",
                        pdf_test::RawPdf({"<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r /St 4 >>] >> >>",
                                          "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page,
                                          "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                              "endstream",
                                          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    pdf_test::WriteFile("one.xml", "<XML> <Body Units=words> <highlights> <loc pg=1 pos=0 len=1 /> </highlights> </Body>");
    const pdf_test::Run text = RunViewIn(folder, {"open", "labelled.pdf", "one.xml"});
    ASSERT_EQ(text.status, 0) << text.err;
    // One of each, so both nouns must be singular; the table above has the plural for find.
    EXPECT_NE(text.out.find(": 1 hit on 1 page\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\ncolor: red "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\npage 1 (label \"v\"):\n"), std::string::npos) << text.out;
    const json report = json::parse(RunViewIn(folder, {"open", "labelled.pdf", "one.xml", "--json"}).out, nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    // The list holds pages with hits, not all pages: entry 0 is page 1 of the document, whose
    // label is "v" and not "iv".
    EXPECT_EQ(report["pages"][0]["label"], "v");
    EXPECT_EQ(report["start"]["pageShownLabel"], "v");

    // Without labels, none is shown.
    pdf_test::WriteTextPdf("plain.pdf", {"one two", "three"});
    const json plain = json::parse(RunViewIn(folder, {"open", "plain.pdf", "one.xml", "--json"}).out, nullptr, false);
    ASSERT_FALSE(plain.is_discarded());
    // Null rather than an empty string, so a reader of the report can tell a page without a label.
    EXPECT_TRUE(plain["pages"][0]["label"].is_null());

    // The load report is the same from run to run; addresses only with --verbose.
    const pdf_test::Run load = RunViewIn(folder, {"load", LUMIVER_MODULE_PATH});
    ASSERT_EQ(load.status, 0) << load.err;
    // Two separate processes must print the same text, which addresses would spoil as they can
    // differ from run to run.
    EXPECT_EQ(RunViewIn(folder, {"load", LUMIVER_MODULE_PATH}).out, load.out);
    // Nine digits or more, so that eight-digit values such as the version 0x00020000 in this
    // report are not taken for addresses.
    EXPECT_FALSE(std::regex_search(load.out, std::regex("0x[0-9a-f]{9,}"))) << load.out;
    EXPECT_NE(load.out.find("procedure wrapped for extension"), std::string::npos) << load.out;
    const pdf_test::Run verbose = RunViewIn(folder, {"load", "--verbose", LUMIVER_MODULE_PATH});
    EXPECT_TRUE(std::regex_search(verbose.out, std::regex("procedure 0x[0-9a-f]+, wrapped for extension"))) << verbose.out;
}

// Standard error on a terminal (a pseudo-terminal), standard output to a file.
std::string RunOnTerminal(const std::vector<std::string>& arguments, const std::string& out) {
    int terminal = -1;
    // The child gets the pseudo-terminal as its standard input, output and error; the parent gets
    // the other end in terminal.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Takes standard output off the terminal again, so what the parent reads from it is
        // standard error and the report lands in the file.
        dup2(file, STDOUT_FILENO);
        // execv wants pointers to non-const characters. They point into the strings of arguments,
        // which stay alive until the call, and the list must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(LUMIVER_VIEW_PATH)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(LUMIVER_VIEW_PATH, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child copied from the test program, which would otherwise run or appear twice.
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    // Ends on -1 as well as on 0, because on Linux the read fails once the last user of the
    // terminal side has closed it. Reading comes before waitpid: a child that filled the
    // terminal's buffer with nobody reading would block and never exit.
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return shown;
}

TEST(CommandLine, ProgressOnlyOnATerminalAndNeverInTheOutput) {
    // A check whose cold load hangs for its time limit takes more than the
    // second after which progress is shown.
    const std::vector<std::string> check = {"check", "--timeout", "2", LUMIVER_FAULTY_HANG_ENTRY_PATH};
    const std::string out = pdf_test::TestFolder() + "/terminal.out";
    const std::string shown = RunOnTerminal(check, out);
    // The carriage return brings the cursor back to the start of the line, so each new count
    // overwrites the last. With a limit of 2 seconds, the count of 1 s is sure to fall within the
    // hang.
    EXPECT_NE(shown.find("\rlumiver-view: check: load.cold, 1 s"), std::string::npos) << shown;
    // The line is taken off again: the terminal ends with it blanked.
    EXPECT_EQ(shown.back(), '\r') << shown;

    // The same check with no terminal behind standard error. The hang counts as a fault of the
    // module, hence status 1, and is told in the report, so standard error stays empty.
    const pdf_test::Run plain = pdf_test::RunView(check);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, "");
    // Standard output is the same in both runs, so no progress text got into it and the report
    // itself does not vary.
    EXPECT_EQ(pdf_test::ReadFile(out), plain.out);
}

}  // namespace

namespace {

// Further modules beside the plug-in and open parameters of any key: each
// module loaded in the viewer's order, each parameter handed in the order
// given to the handler its module registered, on the document view the
// highlight file opened, and the report saying what each did.
TEST(CommandLine, OpenRunsFurtherModulesAndParametersInOrder) {
    const std::string folder = UserFolder();
    // Asks for the position before and after a step, so the answer shows the move, then sets a
    // mode for the third parameter to find.
    pdf_test::WriteFile("step.txt", "position\nstep 0\nposition\nmode 1\n");
    pdf_test::WriteFile("mode.txt", "mode\n");
    // The parameter nobody handles stands between two that are handled, which shows that it does
    // not stop the rest.
    const pdf_test::Run run =
        RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--with", LUMIVER_SAMPLE_PATH, "--param", "sample=step.txt",
                           "--param", "nobody=mode.txt", "--param", "sample=mode.txt", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json report = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    // The plug-in itself comes first, though only the sample was named on the command line.
    ASSERT_EQ(report["modules"].size(), 2u);
    EXPECT_EQ(report["modules"][0]["path"], LUMIVER_MODULE_PATH);
    EXPECT_EQ(report["modules"][0]["load"], "started");
    // Looked up in the list, as the plug-in may register more than this. The sample's entry below
    // is compared whole instead, so a second registration there would fail.
    EXPECT_NE(std::find(report["modules"][0]["registered"].begin(), report["modules"][0]["registered"].end(),
                        "table server \"OrvaKIV\""),
              report["modules"][0]["registered"].end());
    EXPECT_EQ(report["modules"][1], json({{"path", LUMIVER_SAMPLE_PATH},
                                          {"name", "LumiverSample"},
                                          {"load", "started"},
                                          {"registered", {"open-parameter key \"sample\""}}}));
    const json& parameters = report["parameters"];
    ASSERT_EQ(parameters.size(), 3u);
    // The sample stepped Lumiver's highlighting on the highlight file's view.
    EXPECT_EQ(parameters[0]["module"], LUMIVER_SAMPLE_PATH);
    // The handler's own return value, apart from the text it showed.
    EXPECT_EQ(parameters[0]["result"], 1);
    EXPECT_EQ(parameters[0]["alerts"],
              json::array({"position: entry 0, hit 0\nstep 0:\nposition: entry 1, hit 0\nmode 1: set\n"}));
    // Brought into a map by name, so the order of the calls does not matter; an entry that was not
    // called reads as 0 and fails below.
    std::map<std::string, int> calls;
    for (const json& call : parameters[0]["calls"]) calls[call["entry"]] = call["count"];
    // The four answers of the script arrive in a single alert, as one string. Going to a page is
    // asked for at least once, because the step leads from the hit on page 0 to the one on page 1.
    EXPECT_EQ(calls["ViewerShowAlert"], 1) << parameters[0]["calls"];
    EXPECT_GE(calls["ViewerPageViewGoToPage"], 1) << parameters[0]["calls"];
    // A key no module registered reaches no handler; the next one comes after
    // the first, on the same view: the mode the first set is there.
    EXPECT_EQ(parameters[1]["handlerCalled"], false);
    EXPECT_TRUE(parameters[1]["module"].is_null());
    // Had the third parameter been given a fresh view, the mode set by the first would not be
    // there.
    EXPECT_EQ(parameters[2]["alerts"], json::array({"mode: 1\n"}));
    // What is shown is read after every parameter was handled.
    EXPECT_EQ(report["start"]["current"]["entry"], 1) << report["start"];

    const pdf_test::Run text =
        RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--with", LUMIVER_SAMPLE_PATH, "--param", "nobody=mode.txt"});
    ASSERT_EQ(text.status, 0) << text.err;
    // One string across several lines, which fixes the order: the modules and what they
    // registered, then the parameters, then the highlights.
    EXPECT_NE(text.out.find("\nmodule 2: " + std::string(LUMIVER_SAMPLE_PATH) +
                            " (\"LumiverSample\"): started\n  registered open-parameter key \"sample\"\n"
                            "open parameter \"nobody\" (mode.txt): no handler registered\nhighlights: "),
              std::string::npos)
        << text.out;
    // Without them the report is as it was.
    const pdf_test::Run plain = RunViewIn(folder, {"open", "paper.pdf", "hits.xml"});
    // Looks for the bare word, so not even a heading for modules may appear when none was added.
    EXPECT_EQ(plain.out.find("module"), std::string::npos) << plain.out;
}

TEST(CommandLine, LoadRunsEveryModulesStepsInTheViewersOrder) {
    const std::string folder = UserFolder();
    pdf_test::WriteFile("script.txt", "position\n");
    const std::string lumiver = LUMIVER_MODULE_PATH;
    const std::string sample = LUMIVER_SAMPLE_PATH;
    const pdf_test::Run run =
        RunViewIn(folder, {"load", lumiver, "--with", sample, "--param", "sample=script.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each through its handshake, then the export phases, then the
    // initialization phases, then the unload phases, in load order.
    std::vector<std::string> order;
    std::string module;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // Remembers whose section the following lines belong to; "module: " is 8 characters long,
        // and the rest is the path as given. rfind with position 0 is a test for "begins with".
        if (line.rfind("module: ", 0) == 0) module = line.substr(8) == lumiver ? "lumiver" : "sample";
        for (const char* step : {"handshake:", "export phase:", "initialization phase:", "unload phase:"}) {
            if (line.rfind(step, 0) == 0) order.push_back(module + " " + step);
        }
    }
    // The steps go round by phase and not by module: both handshakes are done before the first
    // export phase, and so on. A module can therefore count on the others having finished the
    // phase before.
    EXPECT_EQ(order, (std::vector<std::string>{"lumiver handshake:", "sample handshake:", "lumiver export phase:",
                                               "sample export phase:", "lumiver initialization phase:",
                                               "sample initialization phase:", "lumiver unload phase:",
                                               "sample unload phase:"}))
        << run.out;
    // The sample's set-up asked for its one table, not Lumiver's again.
    EXPECT_NE(run.out.find("module: " + sample + "\nPlugInMain: viewer version 0x00020000, agreed 0x00020000, result 1\n"
                           "set-up: result 1\ntables asked for, in order:\n  Viewer "),
              std::string::npos)
        << run.out;
    // The sample document's view carries Lumiver's hits when the script runs.
    EXPECT_NE(run.out.find("open parameter \"sample\" (script.txt): handler of " + sample +
                           ", result 1\n  alert: position: entry 0, hit 0\n"),
              std::string::npos)
        << run.out;

    // A module that crashes beside the plug-in is named with its step.
    const pdf_test::Run crashed = RunViewIn(folder, {"load", lumiver, "--with", LUMIVER_FAULTY_CRASH_INIT_PATH});
    // A crash is a fault found, not unusable input, hence 1 and not 2. The test program goes on,
    // so the crash must not take lumiver-view down without a report.
    EXPECT_EQ(crashed.status, 1);
    // The signal number is left open. The "$" makes this the last line of the report, so nothing
    // may be claimed about the steps after the crash.
    EXPECT_TRUE(std::regex_search(crashed.out, std::regex("\nload ended: crashed \\(signal [0-9]+\\) in the "
                                                          "initialization phase of " +
                                                          std::string(LUMIVER_FAULTY_CRASH_INIT_PATH) + "\n$")))
        << crashed.out;
    const pdf_test::Run opened =
        RunViewIn(folder, {"open", "paper.pdf", "hits.xml", "--with", LUMIVER_FAULTY_CRASH_INIT_PATH});
    EXPECT_EQ(opened.status, 1);
    // open tells the same on standard error, under its own name, where load has it in its report.
    // The beginning "(^|\n)" allows lines before it, but none may follow.
    EXPECT_TRUE(std::regex_search(opened.err, std::regex("(^|\n)lumiver-view: open: crashed \\(signal [0-9]+\\) in the "
                                                         "initialization phase of " +
                                                         std::string(LUMIVER_FAULTY_CRASH_INIT_PATH) + "\n$")))
        << opened.err;
}

}  // namespace
