/*
 * Writes standard output and files so that a failure is noticed late rather than lost. The
 * standard output functions share the globals below: the first error is remembered until
 * FinishStandardOutput reports it and settles the status. An OutputFile goes through open, write
 * and commit in that order, and its first failure blocks the later steps.
 */
#include "output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "status.h"
#include "system.h"

namespace lumiver_tools {
namespace {

int gFirstError = 0;      // errno of the first write that failed, 0 when none
bool gFinished = false;   // FinishStandardOutput has closed standard output
int gFinishedError = 0;   // and what it found

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// A file of this process's own beside `path`, opened for writing; nothing
// when it cannot be made (errno says why).
std::FILE* CreateBeside(const std::string& path, std::string* temporary) {
    // The process id keeps processes apart and the counter keeps files of one process apart:
    // process 812 first tries "a.xml.partial-812-0" for "a.xml".
    static std::atomic<unsigned> counter{0};
    const int pid = system::ProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = path + ".partial-" + std::to_string(pid) + "-" + std::to_string(counter++);
        if (std::FILE* file = system::CreateNewFile(*temporary)) return file;
        // Only a name already taken is worth another try; other errors would most likely meet the
        // next name too.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

void GuardStandardStreams() { system::KeepStandardStreamFailuresVisible(); }

bool WriteStandardOutput(std::string_view text) {
    if (text.empty()) return true;
    // Cleared first because stdio need not set errno on failure; ErrnoOr then falls back to EIO
    // instead of reporting a stale error.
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
        // An error from an earlier write wins over those found while closing, as it is nearer the
        // cause.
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
    // The worse status is kept: 0 and 1 become 2, while 3 or a negative status stays.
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
        // No file was made under this name, so discard must not remove one that may belong to
        // somebody else.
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
    // Cleared even when fclose failed, since the stream is gone either way and discard would close
    // it again.
    file_ = nullptr;
    if (closed != 0) fail(std::strerror(ErrnoOr(EIO)));
    if (why_.empty()) {
        std::error_code failure;
        // Renamed only after a clean close, when the bytes have been handed over in full.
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
