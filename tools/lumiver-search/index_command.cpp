// lumiver-search index DB PATH...: reads the documents that are new or
// changed since the last run (size and time, then content hash), each once,
// through the reference viewer's document source, and stores each in one
// transaction; with --prune drops those whose file is gone.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "database.h"
#include "host/pdf/document_title.h"
#include "host/pdf/pdf_document.h"
#include "verbs.h"

namespace lumiver_search {
namespace {

namespace fs = std::filesystem;

struct {
    std::string database;
    std::vector<std::string> paths;
    bool prune = false;
    long long jobs = 1;
} gOptions;

// What one file needs: its state on disk, and what the index has of it.
struct Task {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::optional<DocumentRow> stored;
};

struct Outcome {
    ReadDocument document;
    bool sameContent = false;  // as stored: only its size or time changed
};

std::string ContentHash(const std::string& bytes) {
    // FNV-1a, 64 bits: a change detector for files already known by path,
    // not a defence against someone who crafts a file to keep its hash.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

Outcome Read(const Task& task) {
    Outcome out;
    ReadDocument& document = out.document;
    document.path = task.path;
    document.size = task.size;
    document.modified = task.modified;
    std::string bytes;
    {
        std::ifstream in(task.path, std::ios::binary);
        std::ostringstream all;
        if (in) all << in.rdbuf();
        if (!in) {
            document.error = "cannot be read";
            return out;
        }
        bytes = all.str();
    }
    document.hash = ContentHash(bytes);
    if (task.stored && task.stored->hash == document.hash) {
        out.sameContent = true;
        return out;
    }
    try {
        std::string error;
        const std::unique_ptr<orvhost::PdfDocument> pdf = orvhost::PdfDocument::Open(task.path, &error);
        if (!pdf) {
            document.error = error;
            return out;
        }
        if (pdf->pageCount() > kPagesPerDocument) {
            document.error = "more than " + std::to_string(kPagesPerDocument) + " pages, more than an index holds";
            return out;
        }
        for (std::int32_t number = 0; number < pdf->pageCount(); ++number) {
            document.pages.push_back(orvhost::StorePage(pdf->page(number)));
            document.labels.push_back(pdf->pageLabel(number));
            pdf->forgetPage(number);
        }
        document.title = orvhost::PdfDocumentTitle(bytes);
        if (document.title.empty()) document.title = fs::path(task.path).filename().string();
    } catch (const std::exception& e) {
        document.pages.clear();
        document.labels.clear();
        document.error = std::string("cannot be read: ") + e.what();
    }
    return out;
}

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

// Reads the tasks on `jobs` threads, handing each outcome to `write` on the
// calling thread in the tasks' order; a few documents ahead at most.
template <typename Write>
void ReadAll(const std::vector<Task>& tasks, std::size_t jobs, Write write) {
    const std::size_t ahead = jobs * 2;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::size_t, Outcome> done;
    std::size_t next = 0;     // the next task to start
    std::size_t written = 0;  // the tasks handed to `write`
    bool stop = false;
    const auto work = [&] {
        for (;;) {
            std::size_t mine = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || next >= tasks.size() || next < written + ahead; });
                if (stop || next >= tasks.size()) return;
                mine = next++;
            }
            Outcome outcome = Read(tasks[mine]);
            {
                std::lock_guard<std::mutex> lock(mutex);
                done.emplace(mine, std::move(outcome));
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < jobs; ++i) threads.emplace_back(work);
    try {
        for (; written < tasks.size();) {
            Outcome outcome;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return done.count(written) != 0; });
                outcome = std::move(done.at(written));
                done.erase(written);
            }
            write(tasks[written], outcome);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++written;
            }
            changed.notify_all();
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& thread : threads) thread.join();
        throw;
    }
    for (std::thread& thread : threads) thread.join();
}

int Index() {
    const std::optional<std::vector<std::string>> files = Files(gOptions.paths);
    if (!files) return kExitBadInput;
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
        for (const std::string& file : *files) {
            Task task;
            task.path = file;
            std::error_code failure;
            task.size = static_cast<std::int64_t>(fs::file_size(file, failure));
            if (failure) task.size = -1;
            task.modified = ModifiedNanoseconds(file, failure);
            task.stored = db->documentByPath(file);
            if (task.stored && task.stored->size == task.size && task.stored->modified == task.modified) {
                ++unchanged;
                continue;
            }
            tasks.push_back(std::move(task));
        }
        Progress progress("index: reading documents", tasks.size(), "document");
        std::uint64_t count = 0;
        ReadAll(tasks, static_cast<std::size_t>(gOptions.jobs), [&](const Task& task, const Outcome& outcome) {
            progress.advance(++count);
            if (outcome.sameContent) {
                db->touch(task.stored->id, task.size, task.modified);
                ++unchanged;
                return;
            }
            db->store(outcome.document);
            if (!outcome.document.error.empty()) {
                Complain(task.path, outcome.document.error);
                ++failed;
            } else if (task.stored) {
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
    } catch (const DatabaseError& e) {
        Complain(gOptions.database, e.message);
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
