// Runs a program as a child process with a time limit and collects what it
// writes (standard output and error together), so that a case that crashes
// or hangs is that case's failure and not the caller's.
#pragma once

#include <cstdint>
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
    std::string output;
    std::string error;           // why it could not be started
};

// args[0] is the program. The child is killed when it runs longer than
// timeoutSeconds.
ChildResult RunChild(const std::vector<std::string>& args, unsigned timeoutSeconds);

// This program's own path, to start it again as a child.
std::string SelfPath();

// In a child: a crash ends the process at once with its exception code
// instead of starting a debugger (Windows); nothing elsewhere.
void EndOnCrash();

}  // namespace lumiver_view
