// lumiver-search index DB PATH...: reads the documents that are new or
// changed since the last run (size and time, then content hash), each once,
// through the reference viewer's document source, and stores each in one
// transaction; with --prune drops those whose file is gone. The documents
// are read by reader processes (reading.h), N with --jobs N, and written by
// this one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "database.h"
#include "reading.h"
#include "verbs.h"

extern char** environ;

namespace lumiver_search {
namespace {

namespace fs = std::filesystem;

struct {
    std::string database;
    std::vector<std::string> paths;
    bool prune = false;
    long long jobs = 1;
} gOptions;

bool IsPdfName(const fs::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".pdf";
}

std::string Absolute(const fs::path& path) { return fs::absolute(path).lexically_normal().string(); }

// The files the paths name: each file as given, and the *.pdf files in each
// folder and its subfolders; sorted, each once. Nothing, with the reason
// reported, when a path names nothing.
std::optional<std::vector<std::string>> Files(const std::vector<std::string>& paths) {
    std::set<std::string> files;
    for (const std::string& path : paths) {
        std::error_code failure;
        const fs::file_status status = fs::status(path, failure);
        if (!fs::exists(status)) {
            Complain(path, "no such file or folder");
            return std::nullopt;
        }
        if (!fs::is_directory(status)) {
            files.insert(Absolute(path));
            continue;
        }
        fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied, failure);
        if (failure) {
            Complain(path, "cannot be read: " + failure.message());
            return std::nullopt;
        }
        for (const fs::recursive_directory_iterator end; walk != end; walk.increment(failure)) {
            if (failure) break;
            std::error_code ignored;
            if (IsPdfName(walk->path()) && walk->is_regular_file(ignored)) files.insert(Absolute(walk->path()));
        }
        if (failure) {
            Complain(path, "cannot be read: " + failure.message());
            return std::nullopt;
        }
    }
    return std::vector<std::string>(files.begin(), files.end());
}

std::int64_t ModifiedNanoseconds(const fs::path& path, std::error_code& failure) {
    const fs::file_time_type time = fs::last_write_time(path, failure);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// A reader process (lumiver-search-reader): tasks go up `in`, outcomes
// come down `out`.
struct Reader {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

// The reader program, beside this one.
std::string ReaderProgram() {
    std::error_code failure;
    const fs::path self = fs::read_symlink("/proc/self/exe", failure);
    return (failure ? fs::path() : self.parent_path()) / "lumiver-search-reader";
}

// Starts a reader; it reads the tasks it is sent one at a time.
Reader StartReader() {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw DatabaseError{std::string("cannot start a reader: ") + std::strerror(errno)};
    }
    const std::string program = ReaderProgram();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // This process ignores SIGPIPE (a reader may be gone); the reader need not.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipe);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw DatabaseError{"cannot start " + program + ": " + std::strerror(spawned)};
    }
    return {pid, in[1], out[0]};
}

// Why the reader stopped, once it has.
std::string ReaderEnd(Reader& reader) {
    if (reader.in >= 0) ::close(reader.in);
    ::close(reader.out);
    int status = 0;
    ::waitpid(reader.pid, &status, 0);
    reader.in = reader.out = -1;
    if (WIFSIGNALED(status)) return std::string("reading it crashed (") + strsignal(WTERMSIG(status)) + ")";
    return "reading it stopped (status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Reads the tasks in `jobs` reader processes, each given the next task as
// soon as it is done with one, and hands each outcome to `write` (with its
// task's index) in this thread in the tasks' order, keeping those read ahead
// until their turn (up to a bound on their size). A reader that crashes costs the document it was
// reading, recorded as failed; a new one takes its place.
template <typename Write>
void ReadAll(const std::vector<Task>& tasks, std::size_t jobs, Write write) {
    if (tasks.empty()) return;
    constexpr std::size_t kIdle = static_cast<std::size_t>(-1);
    // What the readers may read ahead of the document the index waits for,
    // at most, in bytes of their outcomes.
    constexpr std::size_t kAheadBytes = std::size_t{256} << 20;
    std::size_t held = 0;
    jobs = std::min(jobs, tasks.size());
    std::vector<Reader> readers;
    std::vector<std::size_t> reading;  // each reader's task, or kIdle
    std::map<std::size_t, std::pair<Outcome, std::size_t>> done;  // with its size
    std::size_t next = 0, written = 0;
    const auto assign = [&](std::size_t r) {
        reading[r] = kIdle;
        if (next >= tasks.size() || (next > written && held >= kAheadBytes)) return;
        if (!WriteAll(readers[r].in, Message(TasksAsBytes({tasks[next]})))) {
            throw DatabaseError{"cannot hand a document to a reader: " + std::string(std::strerror(errno))};
        }
        reading[r] = next++;
    };
    const auto stopAll = [&] {
        for (Reader& reader : readers) {
            if (reader.out < 0) continue;
            ::kill(reader.pid, SIGKILL);
            ReaderEnd(reader);
        }
    };
    try {
        for (std::size_t r = 0; r < jobs; ++r) {
            readers.push_back(StartReader());
            reading.push_back(kIdle);
            assign(r);
        }
        while (written < tasks.size()) {
            for (auto found = done.find(written); found != done.end(); found = done.find(written)) {
                write(written, found->second.first);
                held -= found->second.second;
                done.erase(found);
                ++written;
            }
            for (std::size_t r = 0; r < readers.size(); ++r) {
                if (reading[r] == kIdle) assign(r);
            }
            if (written >= tasks.size()) break;
            std::vector<pollfd> busy;
            std::vector<std::size_t> which;
            for (std::size_t r = 0; r < readers.size(); ++r) {
                if (reading[r] == kIdle) continue;
                busy.push_back({readers[r].out, POLLIN, 0});
                which.push_back(r);
            }
            if (::poll(busy.data(), busy.size(), -1) < 0) {
                if (errno == EINTR) continue;
                throw DatabaseError{std::string("cannot wait for the readers: ") + std::strerror(errno)};
            }
            for (std::size_t k = 0; k < busy.size(); ++k) {
                if (busy[k].revents == 0) continue;
                const std::size_t r = which[k];
                const Task& task = tasks[reading[r]];
                std::size_t size = 0;
                std::optional<Outcome> outcome = ReceiveOutcome(readers[r].out, task, &size);
                if (!outcome) {
                    outcome = Outcome{};
                    outcome->document.path = task.path;
                    outcome->document.size = task.size;
                    outcome->document.modified = task.modified;
                    outcome->document.error = ReaderEnd(readers[r]);
                    readers[r] = StartReader();
                }
                done.emplace(reading[r], std::make_pair(std::move(*outcome), size));
                held += size;
                reading[r] = kIdle;
            }
        }
        for (Reader& reader : readers) {
            ::close(reader.in);
            reader.in = -1;
            ReaderEnd(reader);
        }
    } catch (...) {
        stopAll();
        throw;
    }
}

int Index() {
    const std::optional<std::vector<std::string>> files = Files(gOptions.paths);
    if (!files) return kExitBadInput;
    // A reader that is gone makes writing to it fail, not this process end.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(gOptions.database, true);
    } catch (const DatabaseError& e) {
        Complain(gOptions.database, e.message);
        return kExitBadInput;
    }
    std::size_t added = 0, updated = 0, unchanged = 0, removed = 0, failed = 0;
    try {
        std::vector<Task> tasks;
        std::vector<std::optional<DocumentRow>> stored;  // the index's row of each task's path
        for (const std::string& file : *files) {
            Task task;
            task.path = file;
            std::error_code failure;
            task.size = static_cast<std::int64_t>(fs::file_size(file, failure));
            if (failure) task.size = -1;
            task.modified = ModifiedNanoseconds(file, failure);
            std::optional<DocumentRow> row = db->documentByPath(file);
            if (row && row->size == task.size && row->modified == task.modified) {
                ++unchanged;
                continue;
            }
            if (row) task.storedHash = row->hash;
            tasks.push_back(std::move(task));
            stored.push_back(std::move(row));
        }
        // The largest first, so that the readers end together rather than
        // one of them with a long document after the others are done.
        std::vector<std::size_t> order(tasks.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return tasks[a].size > tasks[b].size; });
        {
            std::vector<Task> sortedTasks;
            std::vector<std::optional<DocumentRow>> sortedStored;
            for (std::size_t i : order) {
                sortedTasks.push_back(std::move(tasks[i]));
                sortedStored.push_back(std::move(stored[i]));
            }
            tasks = std::move(sortedTasks);
            stored = std::move(sortedStored);
        }
        Progress progress("index: reading documents", tasks.size(), "document");
        std::uint64_t count = 0;
        ReadAll(tasks, static_cast<std::size_t>(gOptions.jobs), [&](std::size_t i, const Outcome& outcome) {
            progress.advance(++count);
            const Task& task = tasks[i];
            if (outcome.sameContent) {
                db->touch(stored[i]->id, task.size, task.modified);
                ++unchanged;
                return;
            }
            db->store(outcome.document);
            if (!outcome.document.error.empty()) {
                Complain(task.path, outcome.document.error);
                ++failed;
            } else if (stored[i]) {
                ++updated;
            } else {
                ++added;
            }
        });
        if (gOptions.prune) {
            for (const DocumentRow& row : db->documents()) {
                std::error_code failure;
                if (fs::exists(row.path, failure) || failure) continue;
                db->remove(row.id);
                ++removed;
            }
        }
        // What the run wrote, moved from the write-ahead log into the file.
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const DatabaseError& e) {
        Complain(gOptions.database, e.message);
        return kExitBadInput;
    } catch (const std::exception& e) {
        Complain(gOptions.database, e.what());
        return kExitBadInput;
    }
    WriteStandardOutput(std::to_string(added) + " added, " + std::to_string(updated) + " updated, " +
                        std::to_string(unchanged) + " unchanged, " + std::to_string(removed) + " removed, " +
                        std::to_string(failed) + " failed\n");
    return FinishStandardOutput(failed == 0 ? kExitDone : kExitFault);
}

}  // namespace

void DeclareIndex(CLI::App& command) {
    command.add_option("DB", gOptions.database, "the index file (made when it does not exist)")->required();
    command.add_option("PATH", gOptions.paths, "PDF files, and folders to search for *.pdf files (whatever the case)")
        ->required();
    command.add_flag("--prune", gOptions.prune, "drop the documents whose files are gone");
    command.add_option("--jobs", gOptions.jobs, "read this many documents at a time")
        ->check(Between(1, 64))
        ->capture_default_str();
    command.footer(
        "Prints what it did: N added, N updated, N unchanged, N removed, N failed. A document that cannot be\n"
        "read is reported with its path and why, kept in the index as failed (and not read again until it\n"
        "changes), and the others are indexed: the status is then 1.\n\n" +
        ExitStatusHelp());
}

int RunIndex() { return Index(); }

}  // namespace lumiver_search
