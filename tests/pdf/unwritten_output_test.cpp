// Output that cannot be written, as a user meets it: every command with its
// standard output on a full disk (/dev/full) or closed, and the files `open`
// writes refused by the system. Each must say so in one line, end with
// status 2, and leave no file that looks complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "pdf_support.h"

namespace {

std::string Quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Ended {
    int status = -1;
    std::string err;
};

// Runs lumiver-view from a shell: `before` runs first in the same shell (a
// limit, say), standard output goes to `out` (a redirection: ">/dev/full",
// ">&-", ">file"), standard error is kept.
Ended RunWith(const std::string& before, const std::vector<std::string>& arguments, const std::string& out) {
    const std::string err = pdf_test::TestFolder() + "/run.err";
    std::string command = before + Quoted(LUMIVER_VIEW_PATH);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " </dev/null " + out + " 2>" + Quoted(err);
    const int raw = std::system(("sh -c " + Quoted(command)).c_str());
    Ended ended;
    ended.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ended.err = pdf_test::ReadFile(err);
    return ended;
}

// The files in `folder`, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UnwrittenOutput, EveryCommandReportsStandardOutputItCouldNotWrite) {
    const std::string pdf = pdf_test::WriteTextPdf("paper.pdf", {"search hits here", "more search hits"});
    const std::string hits = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body Units=words> <highlights> <loc pg=0 pos=0 len=2 /> </highlights> </Body>");
    const std::vector<std::vector<std::string>> commands = {
        {"find", pdf, "search hits"},
        {"open", pdf, hits},
        {"open", pdf, hits, "--json"},
        {"open", pdf, hits, "--press", "next", "--press", "prev"},
        {"explain", pdf, hits},
        {"explain", pdf, hits, "--json"},
        {"text", pdf},
        {"text", pdf, "--json", "--units", "characters"},
        {"load", LUMIVER_MODULE_PATH},
        {"check", "--timeout", "1", LUMIVER_FAULTY_HANG_ENTRY_PATH},
        {"--help"},
        {"open", "--help"},
    };
    // A pipe whose reader is gone before anything is written, as
    // descriptor 9 of the shell that starts the command.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_EQ(dup2(pipe[1], 9), 9);
    close(pipe[0]);
    close(pipe[1]);
    const struct {
        const char* name;
        const char* redirection;
        const char* why;
    } outputs[] = {
        {"a full disk", ">/dev/full", "No space left on device"},
        {"closed", ">&-", "Bad file descriptor"},
        {"a pipe without a reader", ">&9", "Broken pipe"},
    };
    for (const auto& command : commands) {
        for (const auto& output : outputs) {
            std::string line;
            for (const std::string& argument : command) line += " " + argument;
            SCOPED_TRACE("lumiver-view" + line + ", standard output " + output.name);
            const Ended ended = RunWith("", command, output.redirection);
            EXPECT_EQ(ended.status, 2);
            // One line, and for find no count of what did not get out.
            EXPECT_EQ(ended.err, std::string("lumiver-view: standard output: ") + output.why + "\n");
        }
    }
    close(9);
}

// A picture or the HTML report that the system refuses to take whole (a
// file size limit stands for a full disk), and a folder whose place for the
// report is taken: status 2, the file and why in one line, and nothing of
// this run left in the folder: no cut picture, no temporary, no report.
TEST(UnwrittenOutput, AFileThatCannotBeWrittenWholeIsReportedAndNotLeft) {
    const std::string pdf = pdf_test::WriteTextPdf("paper.pdf", {"search hits here", "more search hits"});
    const std::string hits = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body Units=words> <highlights> <loc pg=0 pos=0 len=2 /> <loc pg=1 pos=1 len=2 /> "
                    "</highlights> </Body>");
    const std::string folder = pdf_test::TestFolder();
    std::filesystem::create_directories(folder + "/blocked/report.html");
    std::filesystem::create_directories(folder + "/blocked-picture/1-next-page-1.png");
    // Limits in blocks of 1024 bytes; the signal the limit raises is ignored
    // so that the write fails instead.
    const std::string limit = "trap '' XFSZ; ulimit -f 2; ";
    const struct {
        const char* name;
        std::string before;
        std::vector<std::string> arguments;
        std::string folder;
        std::string message;            // a regular expression for the line on standard error
        std::vector<std::string> left;  // in the folder afterwards
    } cases[] = {
        {"a picture over the limit", limit, {"open", pdf, hits, "--png", folder + "/pictures", "--press", "next"},
         folder + "/pictures", "lumiver-view: .*/pictures/start-page-0\\.png: File too large\n", {}},
        {"the HTML report over the limit (its pictures are small)", limit,
         {"open", pdf, hits, "--html", folder + "/html", "--dpi", "10"}, folder + "/html",
         "lumiver-view: .*/html/report\\.html: File too large\n", {}},
        {"a folder where the HTML report goes", "", {"open", pdf, hits, "--html", folder + "/blocked", "--dpi", "10"},
         folder + "/blocked", "lumiver-view: .*/blocked/report\\.html: Is a directory\n", {"report.html"}},
        // The first picture was written whole, and is taken out again.
        {"a folder where the second picture goes", "",
         {"open", pdf, hits, "--png", folder + "/blocked-picture", "--dpi", "10", "--press", "next"},
         folder + "/blocked-picture", "lumiver-view: .*/blocked-picture/1-next-page-1\\.png: Is a directory\n",
         {"1-next-page-1.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = RunWith(c.before, c.arguments, ">" + Quoted(folder + "/report.txt"));
        EXPECT_EQ(ended.status, 2);
        EXPECT_TRUE(std::regex_match(ended.err, std::regex(c.message))) << ended.err;
        EXPECT_EQ(FilesIn(c.folder), c.left);
        EXPECT_EQ(pdf_test::ReadFile(folder + "/report.txt"), "") << "no report of files that are not there";
    }

    // The same runs without the limit write everything.
    const Ended whole = RunWith("", {"open", pdf, hits, "--html", folder + "/html", "--dpi", "10"},
                                ">" + Quoted(folder + "/report.txt"));
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(FilesIn(folder + "/html"), (std::vector<std::string>{"report.html", "start-page-0.png"}));
}

}  // namespace
