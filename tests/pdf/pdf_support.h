// Helpers of the PDF suites: a folder of this process's own for the files a
// test writes, PDF files of known text, and running the built tools.
#pragma once

#include <string>
#include <vector>

namespace pdf_test {

// A fresh folder for this test's files (made empty on first use per test).
std::string TestFolder();

// Writes `text` as the file `name` of the test folder; returns its path.
std::string WriteFile(const std::string& name, const std::string& bytes);

// Writes a PDF of the pages' texts with the text writer; returns its path.
std::string WriteTextPdf(const std::string& name, const std::vector<std::string>& pages);

std::string ReadFile(const std::string& path);

struct Run {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (each passed as one argument), standard
// input from `input` (a path, or empty for none), in the folder `in` (or
// where the tests run, when empty).
Run RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& input = "", const std::string& in = "");
Run RunView(const std::vector<std::string>& arguments, const std::string& input = "");
// The same, run from the folder `in`, as a user standing there runs it.
Run RunViewIn(const std::string& in, const std::vector<std::string>& arguments);

}  // namespace pdf_test
