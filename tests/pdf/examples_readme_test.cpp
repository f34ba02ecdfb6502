// examples/README.md as a plug-in author follows it: every command line of
// its sh blocks run in a folder that holds copies of include/ and examples/
// alone, the modules they build loaded beside Lumiver with the README's
// script, and the Linux build's word on a Windows DLL followed to the letter.
// The Windows lines (mingw-w64, Wine) run when the machine has the toolchain
// and the Windows build of lumiver-view; the test says which it left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_set.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/open_document.h"
#include "markdown_blocks.h"
#include "pdf_support.h"

namespace {

namespace fs = std::filesystem;

std::string Readme() { return pdf_test::ReadFile(std::string(LUMIVER_SOURCE_DIR) + "/examples/README.md"); }

bool OnPath(const std::string& program) {
    return pdf_test::RunProgram("/bin/sh", {"-c", "command -v " + program}).status == 0;
}

std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The Windows build of lumiver-view and its Wine prefix, as the windows-i686
// preset leaves them beside this build; empty when that build is not there.
fs::path WindowsView() {
    const fs::path build = fs::path(LUMIVER_SOURCE_DIR) / "build" / "windows-i686";
    const fs::path view = build / "tools" / "lumiver-view.exe";
    if (!fs::is_regular_file(view) || !fs::is_directory(build / "wineprefix") || !OnPath("wine")) return {};
    return view;
}

void UseWine() {
    const fs::path prefix = fs::path(LUMIVER_SOURCE_DIR) / "build" / "windows-i686" / "wineprefix";
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
}

// A fresh folder with copies of include/ and examples/, and nothing else of
// the project; the built lumiver-view on the PATH, as an author has it.
std::string AuthorsFolder() {
    const fs::path folder = fs::path(pdf_test::TestFolder()) / "author";
    fs::create_directories(folder);
    for (const char* part : {"include", "examples"}) {
        fs::copy(fs::path(LUMIVER_SOURCE_DIR) / part, folder / part, fs::copy_options::recursive);
    }
    const std::string path = fs::path(LUMIVER_VIEW_PATH).parent_path().string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    return folder.string();
}

// The script's transcript from the module at path, loaded beside Lumiver,
// on a document of eight pages.
std::string Transcript(const std::string& path, const std::string& script) {
    orvhost::Host host;
    orvhost::PluginSet plugins(host);
    orvhost::PluginModule* lumiver = plugins.load(LUMIVER_MODULE_PATH);
    orvhost::PluginModule* sample = plugins.load(path);
    if (lumiver == nullptr || sample == nullptr) return "(not loaded: " + host.loadError() + ")";
    std::string transcript = "(no alert)";
    bool started = true;
    for (const auto& phase : plugins.start()) started &= phase.result == std::optional<orvanne::Bool16>(orvanne::kTrue);
    if (started) {
        orvhost::SyntheticDocument pages;
        for (int page = 0; page < 8; ++page) pages.pages.push_back(orvhost::NumberedWords(40));
        const orvanne::Document document = host.documents().open(pages);
        const orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host, document, "sample", script);
        EXPECT_EQ(opened.result, std::optional<orvanne::Bool16>(orvanne::kTrue));
        if (!host.alerts().shown().empty()) transcript = host.alerts().shown().back().message;
    } else {
        transcript = "(did not start up)";
    }
    plugins.unload();
    host.closeModule(sample);
    host.closeModule(lumiver);
    return transcript;
}

TEST(ExamplesReadme, ItsLinesBuildAndCheckTheSamplesFromIncludeAlone) {
    const std::string readme = Readme();
    const std::string folder = AuthorsFolder();
    const fs::path windowsView = WindowsView();
    const bool mingw = OnPath("i686-w64-mingw32-gcc") && OnPath("i686-w64-mingw32-g++");
    if (!windowsView.empty()) {
        UseWine();
        fs::copy_file(windowsView, fs::path(folder) / "lumiver-view.exe");
    }

    std::vector<std::string> programs;
    std::vector<std::string> leftOut;
    for (const pdf_test::FencedBlock& block : pdf_test::FencedBlocks(readme, "sh")) {
        for (const std::string& line : pdf_test::Lines(block.body)) {
            if (line.empty() || line[0] == '#') continue;
            const std::string program = FirstWord(line);
            programs.push_back(program);
            const bool windows = StartsWith(program, "i686-w64-mingw32-") || program == "wine";
            if (windows && (!mingw || (program == "wine" && windowsView.empty()))) {
                leftOut.push_back(line);
                continue;
            }
            SCOPED_TRACE(line);
            const pdf_test::Run run = pdf_test::RunProgram("/bin/sh", {"-c", line}, "", folder);
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            if (program == "lumiver-view" || program == "wine") {
                if (StartsWith(line.substr(program.size()), " check")) {
                    EXPECT_NE(run.out.find(" passed, 0 failed"), std::string::npos) << run.out;
                }
            }
        }
    }
    // The README keeps a line of each kind it promises.
    for (const char* promised : {"gcc", "g++", "i686-w64-mingw32-gcc", "i686-w64-mingw32-g++", "lumiver-view", "wine"}) {
        EXPECT_NE(std::find(programs.begin(), programs.end(), promised), programs.end()) << promised;
    }
    for (const std::string& line : leftOut) std::cout << "left out (no toolchain or Windows build): " << line << "\n";

    // The modules the lines built, loaded beside Lumiver, answer the
    // README's script with its transcript.
    const std::vector<pdf_test::FencedBlock> scripts = pdf_test::FencedBlocks(readme, "sample-script");
    const std::vector<pdf_test::FencedBlock> transcripts = pdf_test::FencedBlocks(readme, "transcript");
    ASSERT_EQ(scripts.size(), 1u);
    ASSERT_EQ(transcripts.size(), 1u);
    for (const char* module : {"lumiver-sample-c.so", "lumiver-sample.so"}) {
        SCOPED_TRACE(module);
        const std::string path = folder + "/" + module;
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(Transcript(path, scripts[0].body), transcripts[0].body);
    }
    if (!mingw) return;

    // The Linux build refuses a DLL with the command that checks it, and
    // that command, run as given, checks it.
    for (const char* module : {"lumiver-sample-c.dll", "lumiver-sample.dll"}) {
        SCOPED_TRACE(module);
        const pdf_test::Run refused = pdf_test::RunViewIn(folder, {"check", module});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        const std::string command = std::string("wine lumiver-view.exe check ") + module;
        EXPECT_EQ(refused.err, std::string("lumiver-view: ") + module +
                                   ": a Windows DLL, which this Linux build cannot load; check it with the Windows "
                                   "build of this tool under Wine: " + command + "\n");
        EXPECT_NE(readme.find(command), std::string::npos) << "the README runs the command the message gives";
    }
}

// The command the Linux build gives for a DLL names the file as the Windows
// build under Wine reaches it, whatever the path looks like.
TEST(ExamplesReadme, TheCommandForADllReachesItUnderWine) {
    const std::string folder = pdf_test::TestFolder();
    const fs::path windowsView = WindowsView();
    const std::string built = folder + "/built.dll";
    const bool real = OnPath("i686-w64-mingw32-gcc") &&
                      pdf_test::RunProgram("i686-w64-mingw32-gcc",
                                           {"-std=c99", "-shared", "-static-libgcc",
                                            "-I" + std::string(LUMIVER_SOURCE_DIR) + "/include",
                                            std::string(LUMIVER_SOURCE_DIR) + "/examples/client-c/client.c",
                                            std::string(LUMIVER_SOURCE_DIR) + "/examples/client-c/client.def", "-o",
                                            built})
                              .status == 0;
    if (!real) pdf_test::WriteFile("built.dll", "MZ, and no more of a DLL than that");
    if (!windowsView.empty()) {
        UseWine();
        fs::copy_file(windowsView, fs::path(folder) / "lumiver-view.exe");
    }
    struct Case {
        std::vector<std::string> arguments;  // after "check"
        std::string name;                    // the file, in the folder
        std::string shown;                   // how the command names it
    };
    const Case cases[] = {
        {{"plain.dll"}, "plain.dll", "plain.dll"},
        {{folder + "/absolute.dll"}, "absolute.dll", "Z:" + folder + "/absolute.dll"},
        {{"with space.dll"}, "with space.dll", "'with space.dll'"},
        {{"it's.dll"}, "it's.dll", "'it'\\''s.dll'"},
        {{"--", "-dash.dll"}, "-dash.dll", "./-dash.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(built, fs::path(folder) / c.name, fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments = {"check"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const pdf_test::Run refused = pdf_test::RunViewIn(folder, arguments);
        EXPECT_EQ(refused.status, 2);
        const std::string marker = "under Wine: ";
        const std::size_t at = refused.err.find(marker);
        ASSERT_NE(at, std::string::npos) << refused.err;
        const std::string command = refused.err.substr(at + marker.size(), refused.err.size() - at - marker.size() - 1);
        EXPECT_EQ(command, "wine lumiver-view.exe check " + c.shown);
        if (windowsView.empty()) continue;
        const pdf_test::Run checked = pdf_test::RunProgram("/bin/sh", {"-c", command}, "", folder);
        if (real) {
            EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
            EXPECT_NE(checked.out.find(" passed, 0 failed"), std::string::npos) << checked.out;
        } else {
            // Found, and refused as what it is: no DLL the loader takes.
            EXPECT_EQ(checked.status, 2);
            EXPECT_NE(checked.err.find("cannot be loaded"), std::string::npos) << checked.err;
        }
    }
    if (windowsView.empty()) std::cout << "the commands were not run: no Windows build of lumiver-view beside this one\n";
}

}  // namespace
