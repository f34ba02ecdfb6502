/*
 * Gives each test a folder of its own inside one folder per process in the system's temporary
 * directory, and runs programs through the shell with their output caught in files there.
 * WriteFile, WriteTextPdf and RunProgram place their files through TestFolder, so they work only
 * while a test is running. RunProgram builds one command line, redirects the three standard
 * streams and reads the two output files back. The folder of the process goes when the whole run
 * ends.
 */
#include "pdf_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lumiver_test.h"
#include "text_pdf.h"

namespace pdf_test {
namespace {

// Inside single quotes the shell reads nothing specially, so only the quote itself needs care: it
// closes the string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string Quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::filesystem::path ProcessFolder() {
    return std::filesystem::temp_directory_path() / ("lumiver-pdf-" + std::to_string(lumiver_test::ProcessId()));
}

// The files of a run are gone when it ends.
class RemoveFilesAtEnd : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(ProcessFolder()); }
};
// GoogleTest owns and deletes the environment; the pointer is there so that registering it happens
// during static initialization, before the tests start.
const ::testing::Environment* const kRemoveFilesAtEnd =
    ::testing::AddGlobalTestEnvironment(new RemoveFilesAtEnd);

}  // namespace

std::string TestFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would otherwise make nested folders.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const std::filesystem::path folder = ProcessFolder() / name;
    // Remembers the folder made last, so further calls in one test keep the files already written
    // there.
    static std::string made;
    if (made != folder.string()) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        made = folder.string();
    }
    return folder.string();
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = TestFolder() + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string WriteTextPdf(const std::string& name, const std::vector<std::string>& pages) {
    const std::string path = TestFolder() + "/" + name;
    lumiver_tools::TextPdf document;
    document.pages = pages;
    std::string error;
    EXPECT_TRUE(lumiver_tools::WriteTextPdf(document, path, &error)) << error;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Run RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& input, const std::string& in) {
    const std::string out = TestFolder() + "/run.out";
    const std::string err = TestFolder() + "/run.err";
    std::string command;
    // The cd happens in the shell that runs the command, so the folder of the test process stays
    // as it is.
    if (!in.empty()) {
        command += "cd ";
        command += Quoted(in);
        command += " && ";
    }
    command += Quoted(program);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about a literal added in front of a string.
    for (const std::string& argument : arguments) {
        command += ' ';
        command += Quoted(argument);
    }
    command += " <";
    command += input.empty() ? std::string("/dev/null") : Quoted(input);
    command += " >";
    command += Quoted(out);
    command += " 2>";
    command += Quoted(err);
    const int raw = std::system(command.c_str());
    Run run;
    // system gives a wait status, not an exit code: on Linux an exit with 2 arrives as 512, from
    // which WEXITSTATUS takes the 2.
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

Run RunView(const std::vector<std::string>& arguments, const std::string& input) {
    return RunProgram(LUMIVER_VIEW_PATH, arguments, input);
}

Run RunViewIn(const std::string& in, const std::vector<std::string>& arguments) {
    return RunProgram(LUMIVER_VIEW_PATH, arguments, "", in);
}

}  // namespace pdf_test
