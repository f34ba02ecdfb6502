// The few system calls the command lines' shared parts make, declared once
// and written per platform (system_posix.cpp, system_win.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace lumiver_tools::system {

bool StandardErrorIsTerminal();

int ProcessId();

// A new file at `path`, opened for writing bytes as they are; null when it
// exists already or cannot be made (errno says why).
std::FILE* CreateNewFile(const std::string& path);

// Writes to a pipe whose reader is gone fail with EPIPE instead of ending
// the process, and a standard stream that is closed stays closed for
// writing (EBADF) instead of being taken by the next file opened. Nothing
// to do where the system already behaves so.
void KeepStandardStreamFailuresVisible();

}  // namespace lumiver_tools::system
