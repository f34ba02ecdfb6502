// How long work is going, on one line of standard error rewritten in place:
//
//   lumiver-view: find: reading pages: page 1200 of 5000, 3 s
//
// (the tool's own name first, status.h).
//
// Shown only when standard error is a terminal, and only once the work has
// taken about a second, so that quick commands and scripted runs print
// nothing of it; cleared when the work ends or a message is written, so that
// what a command prints stays as it would be without it. One at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace lumiver_tools {

class Progress {
public:
    // `what` says the work ("find: reading pages"); with a `total`, the line
    // counts `unit`s done of it ("page 3 of 12").
    explicit Progress(std::string what, std::uint64_t total = 0, std::string unit = "");
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the total so far.
    void advance(std::uint64_t done);
    // The next stretch of the same work, counted afresh; the time runs on.
    void stage(std::string what, std::uint64_t total = 0, std::string unit = "");

    // Runs `print` with the line taken off the terminal, so that a row written
    // to standard output in between does not run into it.
    template <typename Print>
    void above(Print print) {
        std::lock_guard<std::mutex> lock(mutex_);
        clearLocked();
        print();
    }

    // Takes the line of the progress being shown, if any, off the terminal.
    static void ClearLine();

private:
    void run();
    void drawLocked();
    void clearLocked();

    const bool terminal_;
    const std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::string what_, unit_;
    std::uint64_t total_ = 0, done_ = 0;
    std::size_t shownWidth_ = 0;  // of the line on the terminal, 0 when none
    std::thread drawer_;
};

}  // namespace lumiver_tools
