// lumiver-view open with a module that crashes, ends the process or hangs in
// its start-up, run as a user runs it with the output redirected: one line
// that says how and in which step the run ended, status 1. (`load` on the
// same modules is tested by tests/check_load_fault.cmake, on every build.)
#include <gtest/gtest.h>

#include <regex>

#include "pdf_support.h"

namespace {

TEST(FaultyModule, OpenSaysHowAndWhereTheModuleEndedTheRun) {
    const std::string pdf = pdf_test::WriteTextPdf("paper.pdf", {"search hits here"});
    const std::string hits = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body Units=words> <highlights> <loc pg=0 pos=0 len=2 /> </highlights> </Body>");
    const struct {
        const char* module;
        std::string message;  // a regular expression for standard error
    } cases[] = {
        {LUMIVER_FAULTY_CRASH_INIT_PATH,
         "lumiver-view: open: crashed \\(signal [0-9]+\\) in the initialization phase\n"},
        {LUMIVER_FAULTY_EXIT_INIT_PATH, "lumiver-view: open: exited \\(status 0\\) in the initialization phase\n"},
        {LUMIVER_FAULTY_HANG_INIT_PATH,
         "lumiver-view: open: timed out after 2 s in the initialization phase\n"},
        {LUMIVER_FAULTY_HANG_ENTRY_PATH, "lumiver-view: open: timed out after 2 s in PlugInMain\n"},
    };
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.module) + (json ? " --json" : ""));
            std::vector<std::string> arguments = {"open", pdf, hits, "--module", c.module, "--timeout", "2"};
            if (json) arguments.push_back("--json");
            const pdf_test::Run run = pdf_test::RunView(arguments);
            EXPECT_EQ(run.status, 1);
            // Last, after what a sanitizer said of the crash in a sanitized build.
            EXPECT_TRUE(std::regex_search(run.err, std::regex("(^|\n)" + c.message + "$"))) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    // The same run with a sound module is not judged otherwise.
    const pdf_test::Run sound = pdf_test::RunView({"open", pdf, hits, "--timeout", "60"});
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_EQ(sound.err, "");
    EXPECT_NE(sound.out.find("highlights: set from open parameter \"xml\": 1 hit on 1 page"), std::string::npos)
        << sound.out;
}

}  // namespace
