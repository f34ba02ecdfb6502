// Runs a program as a child process with a time limit, so that a case that
// crashes or hangs is that case's failure and not the caller's. The child's
// output is either collected (standard output and error together) or left
// to the child, which then writes to this process's standard output and
// error itself and tells its parent on a channel of its own what it begins,
// step by step, and the status it ends with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumiver_view {

struct ChildResult {
    bool started = false;
    bool timedOut = false;
    bool exited = false;         // ended by itself, with exitCode
    int exitCode = 0;
    int signal = 0;              // POSIX: the signal that ended it
    std::uint32_t exception = 0; // Windows: the exception code that ended it
    std::string output;          // what it wrote, or with kPassedOn what it told
    std::string error;           // why it could not be started
};

enum class ChildOutput {
    kCollected,  // standard output and error together, into ChildResult::output
    kPassedOn,   // the child's own to write; ChildResult::output gets what it told (TellParent)
};

// args[0] is the program. The child is killed when it runs longer than
// timeoutSeconds.
ChildResult RunChild(const std::vector<std::string>& args, unsigned timeoutSeconds,
                     ChildOutput output = ChildOutput::kCollected);

// Whether this process was started with ChildOutput::kPassedOn.
bool StartedToTell();

// In a child started with ChildOutput::kPassedOn: tells the parent the
// step it begins now, in words that follow "crashed (signal 11)", such as
// "in the initialization phase". What it wrote so far is flushed first, so
// that it is out when the step crashes. Nothing in any other process.
void TellStep(const std::string& step);

// In such a child: flushes and closes standard output (FinishStandardOutput),
// tells the parent the status it ends with, and returns it.
int EndTelling(int status);

// How a child started with ChildOutput::kPassedOn ended.
struct ToldEnd {
    bool asTold = false;  // it ended with the status it told
    int status = 0;       // that status, when asTold
    // Otherwise how it ended and where: "crashed (signal 11) in the
    // initialization phase", "exited (status 0) in the export phase",
    // "timed out after 5 s in set-up".
    std::string what;
};

// Runs this program again with `arguments` (its own command line, without
// the program) as such a child, and judges how it ended.
ToldEnd RunSelfTelling(const std::vector<std::string>& arguments, unsigned timeoutSeconds);

// This program's own path, to start it again as a child.
std::string SelfPath();

// In a child: a crash ends the process at once with its exception code
// instead of starting a debugger (Windows); nothing elsewhere.
void EndOnCrash();

}  // namespace lumiver_view
