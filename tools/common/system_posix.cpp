#include "system.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace lumiver_tools::system {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

int ProcessId() { return static_cast<int>(getpid()); }

std::FILE* CreateNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

void KeepStandardStreamFailuresVisible() {
    // A pipe closed by its reader makes a write fail (EPIPE), reported as any
    // other failure, instead of ending the process silently.
    signal(SIGPIPE, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Read-only: writing to it fails with EBADF, as writing to the
        // closed descriptor would have.
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            ::close(held);
        }
    }
}

}  // namespace lumiver_tools::system
