/*
 * Decides whether an indexed document's file can be sent, and hands back an open descriptor only
 * when it can. The stored path is resolved first, then compared with its folder, then opened, and
 * the last checks read the open descriptor. Each early return after the open closes the
 * descriptor, so a caller owns one only with kServable.
 */
#include "document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace lumiver_serve {
namespace {

// The real path of `path` (every link followed), or "" when it has none.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// A file's modification time as the indexer stores it: nanoseconds of
// std::filesystem's clock (whose epoch is not the system's).
std::int64_t StoredTime(const struct timespec& time) {
    // Seconds and nanoseconds are joined before the clock changes: 5 s and 250 ns become
    // 5,000,000,250 ns.
    const std::chrono::sys_time<std::chrono::nanoseconds> system{
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)};
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::file_clock::from_sys(system).time_since_epoch())
        .count();
}

}  // namespace

CheckedFile CheckDocumentFile(const lumiver_search::DocumentRow& document) {
    CheckedFile out;
    struct stat link {};
    if (lstat(document.path.c_str(), &link) != 0) {
        out.state = FileState::kGone;
        out.why = "the document's file was deleted or moved after it was indexed";
        return out;
    }
    const std::string real = RealPath(document.path);
    const std::string folder = RealPath(std::filesystem::path(document.path).parent_path().string());
    // A link whose target is missing passes lstat but has no real path, so it ends here.
    if (real.empty() || folder.empty()) {
        out.state = FileState::kGone;
        out.why = "the document's file was deleted or moved after it was indexed";
        return out;
    }
    // Compared by path components, not by characters: /a/b/x.pdf in /a/b gives x.pdf, while
    // /a/bc/x.pdf gives ../bc/x.pdf and is refused.
    const std::filesystem::path inside = std::filesystem::path(real).lexically_relative(folder);
    if (inside.empty() || inside.begin()->string() == ".." || inside.is_absolute()) {
        out.state = FileState::kOutside;
        out.why = "no such document";
        return out;
    }
    // The path is already resolved, so O_NOFOLLOW fails only if its last part has become a link
    // since.
    const int descriptor = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        out.state = errno == ENOENT ? FileState::kGone : FileState::kOutside;
        out.why = errno == ENOENT ? "the document's file was deleted or moved after it was indexed"
                                  : "no such document";
        return out;
    }
    struct stat file {};
    if (fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) {
        close(descriptor);
        out.state = FileState::kOutside;
        out.why = "no such document";
        return out;
    }
    // Both must be equal exactly; a time one nanosecond off counts as changed.
    if (static_cast<std::int64_t>(file.st_size) != document.size || StoredTime(file.st_mtim) != document.modified) {
        close(descriptor);
        out.state = FileState::kChanged;
        out.why = "the document's file changed after it was indexed (lumiver-search index reads it again)";
        return out;
    }
    out.state = FileState::kServable;
    out.descriptor = descriptor;
    out.size = static_cast<std::int64_t>(file.st_size);
    return out;
}

}  // namespace lumiver_serve
