#include "system.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

namespace lumiver_tools::system {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

int ProcessId() { return _getpid(); }

std::FILE* CreateNewFile(const std::string& path) {
    const int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
}

// A write to a closed pipe fails with an error here, and a closed standard
// stream is not handed to the next file opened.
void KeepStandardStreamFailuresVisible() {}

}  // namespace lumiver_tools::system
