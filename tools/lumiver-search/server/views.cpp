/*
 * Makes report views on request by running an external program, and keeps the results in a small
 * least-recently-used cache. Views::get looks up the key, claims an entry that is not ready, and
 * drops the lock while make writes the input file and RunTool runs the program; it then publishes
 * the entry or removes it. One mutex guards the map, the recency list and the counters. One
 * condition variable wakes both the requests waiting for a view and those waiting for a free run.
 * A view owns its folder, so the last shared pointer to it deletes the files.
 */
#include "views.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace lumiver_serve {
namespace {

namespace fs = std::filesystem;

// At most this many runs of the tool at a time; more requests wait.
const std::size_t kMostRuns = std::max(2u, std::thread::hardware_concurrency() / 2);
// A run that takes longer is stopped, and the view fails.
constexpr auto kLongestRun = std::chrono::seconds(120);

std::string Hex64(std::uint64_t value) {
    // Room for sixteen digits and the terminating null. The zero padding gives keys one length:
    // 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Without the cast, a byte above 0x7F could be a negative char and sign-extend into the
        // upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    // A missing or empty file gives an empty string, which make reports as a failure for the
    // report and replaces with a general message for the error file.
    all << in.rdbuf();
    return all.str();
}

// The last line the tool wrote on standard error, without its name.
std::string LastLine(const std::string& text) {
    std::string line;
    std::istringstream lines(text);
    for (std::string next; std::getline(lines, next);) {
        // Blank lines are passed over, so a trailing empty line does not hide the message before
        // it.
        if (!next.empty()) line = next;
    }
    const std::string prefix = "lumiver-view: ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}

// Runs the program with the arguments, standard output and error into the
// files; its exit status, or -1 when it could not be run, did not exit or ran
// too long (then it is killed).
int RunTool(const std::vector<std::string>& arguments, const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The server blocks its stopping signals and ignores SIGPIPE; the tool
    // starts with neither.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the set of default signals take effect only through these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers, so argv points into these copies, and the vector
    // must not change while argv is in use. argv[0] is taken as a path; PATH is not searched.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) return -1;
    const auto until = std::chrono::steady_clock::now() + kLongestRun;
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the program still runs, which lets the loop check the deadline
        // between short sleeps.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // Reaps the killed process, which would otherwise remain as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

MadeView::~MadeView() {
    if (removeWithIt.empty()) return;
    std::error_code ignored;
    fs::remove_all(removeWithIt, ignored);
}

Views::Views(std::string viewer, std::string folder, bool removeAtEnd)
    : viewer_(std::move(viewer)), folder_(std::move(folder)), removeAtEnd_(removeAtEnd) {}

Views::~Views() {
    // The cache lets go of its views first, so those nobody else holds remove their own folders
    // even when removeAtEnd_ is false.
    entries_.clear();
    if (removeAtEnd_) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::size_t Views::runs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return runs_;
}

std::shared_ptr<const MadeView> Views::byKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(key);
    // A view still being made counts as absent. A lookup here does not move the view up in
    // recent_.
    if (found == entries_.end() || !found->second.ready) return nullptr;
    return found->second.view;
}

std::shared_ptr<const MadeView> Views::get(const lumiver_search::DocumentRow& d, const std::string& query,
                                           const std::function<ViewSource()>& source,
                                           const std::function<void(const ViewSource&, MadeView&)>& finish,
                                           std::string* error) {
    // The line breaks keep neighbouring numbers apart: id 1 with size 23 would otherwise read like
    // id 12 with size 3. The key below is only a 64-bit hash of this text, so the entry keeps the
    // whole text for comparison.
    const std::string fullKey = std::to_string(d.id) + "\n" + std::to_string(d.size) + "\n" +
                                std::to_string(d.modified) + "\n" + d.hash + "\n" + query;
    const std::string key = Hex64(Fnv1a(fullKey));
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        auto found = entries_.find(key);
        if (found == entries_.end()) break;
        Entry& entry = found->second;
        if (entry.fullKey != fullKey) {
            // Another view under the same key: the newer one takes its place.
            if (!entry.ready) {
                // The run under way finds its entry again by key, so the entry must stay until
                // that run ends. The search then starts over, because the entry may have changed
                // or gone.
                made_.wait(lock);
                continue;
            }
            // The list node goes first, since entry.used dies with the map entry.
            recent_.erase(entry.used);
            entries_.erase(found);
            break;
        }
        if (entry.ready) {
            // splice moves the node to the front without copying it, so the iterator in entry.used
            // stays valid.
            recent_.splice(recent_.begin(), recent_, entry.used);
            return entry.view;
        }
        made_.wait(lock);
    }
    // Claimed before the wait for a free run, so a second request for this view finds the entry
    // and waits for it. References into a std::map survive inserting and erasing other entries.
    Entry& entry = entries_[key];
    entry.fullKey = fullKey;
    recent_.push_front(key);
    entry.used = recent_.begin();
    made_.wait(lock, [&] { return running_ < kMostRuns; });
    ++running_;
    ++runs_;
    lock.unlock();
    std::string why;
    std::shared_ptr<MadeView> view;
    try {
        const ViewSource made = source();
        view = make(d, made, key, &why);
        if (view) finish(made, *view);
    } catch (...) {
        // An exception must give back both the run and the entry, or requests waiting on this key
        // would wait for good. Once woken they find no entry, and one of them makes the view anew.
        lock.lock();
        --running_;
        recent_.erase(entries_.at(key).used);
        entries_.erase(key);
        made_.notify_all();
        throw;
    }
    lock.lock();
    --running_;
    Entry& done = entries_.at(key);
    if (!view) {
        // Failures are not kept: a request that waited for this run looks again and tries a run of
        // its own.
        recent_.erase(done.used);
        entries_.erase(key);
        made_.notify_all();
        *error = why;
        return nullptr;
    }
    done.view = view;
    done.ready = true;
    // With 257 entries, one goes. An entry still being made is not evicted, so the map can exceed
    // the limit for a while. The local view keeps this result alive even if its own entry is
    // dropped.
    while (entries_.size() > kMostViews) {
        const std::string oldest = recent_.back();
        if (!entries_.at(oldest).ready) break;
        recent_.pop_back();
        entries_.erase(oldest);
    }
    made_.notify_all();
    return view;
}

std::shared_ptr<MadeView> Views::make(const lumiver_search::DocumentRow& document, const ViewSource& source,
                                      const std::string& key, std::string* error) {
    const fs::path folder = fs::path(folder_) / key;
    std::error_code failure;
    fs::remove_all(folder, failure);
    fs::create_directories(folder / "report", failure);
    if (failure) {
        *error = folder.string() + ": cannot make the folder: " + failure.message();
        return nullptr;
    }
    auto view = std::make_shared<MadeView>();
    // Set before the steps that can fail, so that an early return destroys the view and its partly
    // written folder with it.
    view->removeWithIt = folder.string();
    view->key = key;
    view->folder = (folder / "report").string();
    const fs::path highlights = folder / "highlights.xml";
    {
        std::ofstream out(highlights, std::ios::binary);
        out << source.highlights;
        // Closing flushes the buffer, so a full disk shows in the check below and the program is
        // not given a truncated file.
        out.close();
        if (!out) {
            *error = highlights.string() + ": cannot be written";
            return nullptr;
        }
    }
    std::vector<std::string> arguments = {viewer_, "open", document.path, highlights.string(), "--html",
                                          view->folder};
    // The first page needs no press: 3 pages with hits give two, and 50 are cut to 40 and give 39.
    // With no hits the loop adds nothing.
    view->pagesShown = std::min(source.hitPages.size(), kMostViewPages);
    for (std::size_t i = 1; i < view->pagesShown; ++i) {
        arguments.push_back("--press");
        arguments.push_back("next");
    }
    const int status = RunTool(arguments, (folder / "report.txt").string(), (folder / "errors.txt").string());
    if (status != 0) {
        // Read before returning, because destroying the view deletes errors.txt.
        const std::string said = LastLine(ReadAll(folder / "errors.txt"));
        *error = said.empty() ? "lumiver-view " + (status < 0 ? std::string("did not finish") : "ended with status " + std::to_string(status))
                              : said;
        return nullptr;
    }
    view->report = ReadAll(fs::path(view->folder) / "report.html");
    for (const fs::directory_entry& file : fs::directory_iterator(view->folder, failure)) {
        if (file.path().extension() == ".png") view->pictures.push_back(file.path().filename().string());
    }
    if (view->report.empty()) {
        *error = "lumiver-view wrote no report";
        return nullptr;
    }
    return view;
}

}  // namespace lumiver_serve
