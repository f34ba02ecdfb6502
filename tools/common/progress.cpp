/*
 * Keeps a status line on the terminal from a thread of its own. The caller only changes the
 * counters under mutex_, and the thread wakes at intervals to draw them. Without a terminal no
 * thread starts and the calls return at once.
 */
#include "progress.h"

#include <cstdio>

#include "status.h"
#include "system.h"

namespace lumiver_tools {
namespace {

// After how long the line appears, and how often it is redrawn.
constexpr std::chrono::milliseconds kShownAfter{1000};
constexpr std::chrono::milliseconds kRedrawEvery{200};

// Guards gActive. Where both locks are held, this one is taken before the object's mutex_; the
// reverse order could deadlock.
std::mutex gActiveMutex;
Progress* gActive = nullptr;

}  // namespace

Progress::Progress(std::string what, std::uint64_t total, std::string unit)
    : terminal_(system::StandardErrorIsTerminal()),
      start_(std::chrono::steady_clock::now()),
      what_(std::move(what)),
      unit_(std::move(unit)),
      total_(total) {
    if (!terminal_) return;
    {
        std::lock_guard<std::mutex> lock(gActiveMutex);
        gActive = this;
    }
    drawer_ = std::thread([this] { run(); });
}

Progress::~Progress() {
    if (!terminal_) return;
    {
        std::lock_guard<std::mutex> lock(gActiveMutex);
        // Done first, so that ClearLine can no longer reach an object being destroyed. A later
        // Progress may have taken the place, and is then left there.
        if (gActive == this) gActive = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        clearLocked();
    }
    wake_.notify_all();
    // Joined with mutex_ released, because run needs it to see ending_ and leave.
    drawer_.join();
}

void Progress::advance(std::uint64_t done) {
    if (!terminal_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = done;
}

void Progress::stage(std::string what, std::uint64_t total, std::string unit) {
    if (!terminal_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = std::move(what);
    total_ = total;
    unit_ = std::move(unit);
    done_ = 0;
}

void Progress::ClearLine() {
    std::lock_guard<std::mutex> lock(gActiveMutex);
    if (gActive == nullptr) return;
    std::lock_guard<std::mutex> own(gActive->mutex_);
    gActive->clearLocked();
}

void Progress::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        // Gives up the lock while waiting, so advance and stage can get in between drawings.
        wake_.wait_for(lock, kRedrawEvery);
        if (ending_) break;
        if (std::chrono::steady_clock::now() - start_ >= kShownAfter) drawLocked();
    }
}

void Progress::drawLocked() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    std::string line = std::string(ProgramName()) + ": " + what_;
    if (total_ != 0) {
        line += ": " + unit_ + (unit_.empty() ? "" : " ") + std::to_string(done_) + " of " +
                std::to_string(total_);
    }
    line += ", " + std::to_string(seconds.count()) + " s";
    // Spaces over what is left of a longer line before it.
    const std::size_t width = line.size();
    // After a line of 40 characters, one of 37 gets three spaces.
    if (width < shownWidth_) line.append(shownWidth_ - width, ' ');
    std::fprintf(stderr, "\r%s\r", line.c_str());
    std::fflush(stderr);
    shownWidth_ = width;
}

void Progress::clearLocked() {
    if (shownWidth_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(shownWidth_, ' ').c_str());
    std::fflush(stderr);
    shownWidth_ = 0;
}

}  // namespace lumiver_tools
