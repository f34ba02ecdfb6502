#include "output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "status.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace lumiver_tools {
namespace {

int gFirstError = 0;      // errno of the first write that failed, 0 when none
bool gFinished = false;   // FinishStandardOutput has closed standard output
int gFinishedError = 0;   // and what it found

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// A file of this process's own beside `path`, opened for writing; nothing
// when it cannot be made (errno says why).
std::FILE* CreateBeside(const std::string& path, std::string* temporary) {
    static std::atomic<unsigned> counter{0};
#if defined(_WIN32)
    const int pid = _getpid();
#else
    const int pid = static_cast<int>(getpid());
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = path + ".partial-" + std::to_string(pid) + "-" + std::to_string(counter++);
#if defined(_WIN32)
        const int fd = _open(temporary->c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) return _fdopen(fd, "wb");
#else
        const int fd = ::open(temporary->c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::FILE* file = fdopen(fd, "wb");
            if (file == nullptr) ::close(fd);
            return file;
        }
#endif
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

void GuardStandardStreams() {
#if !defined(_WIN32)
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
#endif
}

bool WriteStandardOutput(std::string_view text) {
    if (text.empty()) return true;
    errno = 0;
    if (!gFinished && std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
    if (gFirstError == 0) gFirstError = gFinished ? EBADF : ErrnoOr(EIO);
    return false;
}

bool FlushStandardOutput() {
    if (gFinished) return gFinishedError == 0;
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    if (gFirstError == 0) gFirstError = ErrnoOr(EIO);
    return false;
}

int FinishStandardOutput(int status) {
    if (!gFinished) {
        gFinished = true;
        int error = gFirstError;
        errno = 0;
        if (std::fflush(stdout) != 0 && error == 0) error = ErrnoOr(EIO);
        if (std::ferror(stdout) && error == 0) error = EIO;
        errno = 0;
        if (std::fclose(stdout) != 0 && error == 0) error = ErrnoOr(EIO);
        gFinishedError = error;
        if (error != 0) Complain("standard output", std::strerror(error));
    }
    if (gFinishedError == 0) return status;
    return status > kExitBadInput || status < 0 ? status : kExitBadInput;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (!committed_) discard();
}

bool OutputFile::open() {
    errno = 0;
    file_ = CreateBeside(path_, &temporary_);
    if (file_ == nullptr) {
        fail(std::strerror(ErrnoOr(EIO)));
        temporary_.clear();
        return false;
    }
    return true;
}

bool OutputFile::write(std::string_view bytes) {
    if (file_ == nullptr || !why_.empty()) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
    fail(std::strerror(ErrnoOr(EIO)));
    return false;
}

bool OutputFile::commit() {
    if (file_ == nullptr || !why_.empty()) {
        discard();
        return false;
    }
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail(std::strerror(ErrnoOr(EIO)));
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) fail(std::strerror(ErrnoOr(EIO)));
    if (why_.empty()) {
        std::error_code failure;
        std::filesystem::rename(temporary_, path_, failure);
        if (failure) fail(failure.message());
    }
    if (!why_.empty()) {
        discard();
        return false;
    }
    committed_ = true;
    return true;
}

std::string OutputFile::error() const {
    return why_.empty() ? std::string() : path_ + ": " + why_;
}

void OutputFile::fail(const std::string& why) {
    if (why_.empty()) why_ = why;
}

void OutputFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
    OutputFile file(path);
    if (file.open() && file.write(bytes) && file.commit()) return true;
    *error = file.error();
    return false;
}

}  // namespace lumiver_tools
