// What the platform files of child_process.h share with the part common to
// both: the variable that names the channel, the time limit's test, and the
// write to the channel each platform makes its own way.
#pragma once

#include <chrono>
#include <string>

namespace lumiver_view {

// The variable that hands a child started with ChildOutput::kPassedOn its
// channel: a descriptor (POSIX) or a handle (Windows), in decimal.
inline constexpr char kChannelVariable[] = "LUMIVER_VIEW_TELL";

using Clock = std::chrono::steady_clock;

inline bool Expired(Clock::time_point start, unsigned seconds) {
    return Clock::now() - start > std::chrono::seconds(seconds);
}

// Writes `line` and a line break to the channel, whole.
void WriteToChannel(const std::string& line);

}  // namespace lumiver_view
