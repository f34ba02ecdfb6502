// Output, every write checked: standard output and the files a command
// writes. A command that writes its data with these ends with
// FinishStandardOutput(), which flushes and closes standard output: a full
// disk or a closed pipe is then "TOOL: standard output: WHY" and status 2,
// never a success that left an empty or cut file. A file is written beside
// its place under another name and put in place only once it got out whole,
// so that a failure never leaves a file that looks complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lumiver_tools {

// Called first in main: a standard stream the tool was started without
// (closed by the caller) is held by a descriptor that refuses writing, so
// that no file the tool opens takes its place, and writing to a closed
// standard output fails as it should instead of landing in that file. A
// write into a pipe whose reader is gone fails too ("Broken pipe") instead
// of ending the process by its signal.
void GuardStandardStreams();

// Writes `text` to standard output; false (and the failure remembered for
// FinishStandardOutput) when it could not be written whole.
bool WriteStandardOutput(std::string_view text);

// Hands what standard output holds on now (the failure remembered for
// FinishStandardOutput); false when it could not be written.
bool FlushStandardOutput();

// Flushes and closes standard output: `status` when everything written got
// out, else the failure reported and kExitBadInput. Whatever was written
// with printf or std::cout is judged too. A second call only gives back
// what the first decided, worse status first.
int FinishStandardOutput(int status);

// A file being written: the bytes go to a temporary file beside `path`,
// which commit() puts in place. A file that is not committed (a failed
// write, an early return) is removed, and the one at `path`, if any, is
// left as it was.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // False when the temporary could not be made; error() says why.
    bool open();
    // False when the bytes could not be written whole (and every write
    // after the first failure is refused).
    bool write(std::string_view bytes);
    // Flushes and closes the temporary and renames it to the path; false
    // when any of it failed, the temporary removed.
    bool commit();

    const std::string& path() const { return path_; }
    // "PATH: WHY" of the first failure, for Complain's form; empty when none.
    std::string error() const;

private:
    void fail(const std::string& why);
    void discard();

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    std::string why_;  // of the first failure
    bool committed_ = false;
};

// Writes `bytes` as the file at `path` through an OutputFile; false with
// "PATH: WHY" in `error` when it cannot be written whole.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace lumiver_tools
