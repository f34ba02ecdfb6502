// lumiver-search index DB PATH...: reads the documents that are new or
// changed since the last run (size and time, then content hash), each once,
// through the reference viewer's document source, and stores each in one
// transaction; with --prune drops those whose file is gone. With --jobs N,
// N reader processes read the documents and this one writes them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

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

// An outcome as bytes, for a reader in another process, and back.
void Put(std::string& out, std::string_view bytes) {
    const std::uint64_t size = bytes.size();
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(bytes);
}

void PutNumber(std::string& out, std::int64_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Serialised(const Outcome& outcome) {
    const ReadDocument& d = outcome.document;
    std::string body;
    PutNumber(body, outcome.sameContent ? 1 : 0);
    Put(body, d.hash);
    Put(body, d.error);
    Put(body, d.title);
    PutNumber(body, static_cast<std::int64_t>(d.pages.size()));
    for (std::size_t i = 0; i < d.pages.size(); ++i) {
        Put(body, d.labels[i]);
        Put(body, orvhost::EncodeStoredPage(d.pages[i]));
    }
    std::string out;
    Put(out, body);
    return out;
}

// Reads exactly `size` bytes; false at the end of the stream or on failure.
bool ReadExactly(int fd, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, at, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::string bytes) : bytes_(std::move(bytes)) {}
    std::int64_t number() {
        std::int64_t value = 0;
        take(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }
    std::string text() {
        std::uint64_t size = 0;
        take(reinterpret_cast<char*>(&size), sizeof size);
        if (size > bytes_.size() - at_) throw std::runtime_error("a reader's outcome is cut short");
        std::string out = bytes_.substr(at_, static_cast<std::size_t>(size));
        at_ += static_cast<std::size_t>(size);
        return out;
    }

private:
    void take(char* into, std::size_t size) {
        if (size > bytes_.size() - at_) throw std::runtime_error("a reader's outcome is cut short");
        std::memcpy(into, bytes_.data() + at_, size);
        at_ += size;
    }
    std::string bytes_;
    std::size_t at_ = 0;
};

// The next outcome from a reader's pipe; nothing when the reader is gone.
std::optional<Outcome> Receive(int fd, const Task& task) {
    std::uint64_t size = 0;
    if (!ReadExactly(fd, reinterpret_cast<char*>(&size), sizeof size)) return std::nullopt;
    std::string body(static_cast<std::size_t>(size), '\0');
    if (!ReadExactly(fd, body.data(), body.size())) return std::nullopt;
    Parser in(std::move(body));
    Outcome outcome;
    outcome.sameContent = in.number() != 0;
    ReadDocument& d = outcome.document;
    d.path = task.path;
    d.size = task.size;
    d.modified = task.modified;
    d.hash = in.text();
    d.error = in.text();
    d.title = in.text();
    const std::int64_t pages = in.number();
    for (std::int64_t i = 0; i < pages; ++i) {
        d.labels.push_back(in.text());
        std::optional<orvhost::StoredPage> page = orvhost::DecodeStoredPage(in.text());
        if (!page) throw std::runtime_error("a reader's outcome is damaged");
        d.pages.push_back(std::move(*page));
    }
    return outcome;
}

// A reader process: reads the tasks first, first + step, ... and sends
// each outcome down its pipe.
struct Reader {
    pid_t pid = -1;
    int fd = -1;
};

Reader StartReader(const std::vector<Task>& tasks, std::size_t first, std::size_t step) {
    int ends[2];
    if (::pipe(ends) != 0) throw DatabaseError{std::string("cannot start a reader: ") + std::strerror(errno)};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw DatabaseError{std::string("cannot start a reader: ") + std::strerror(errno)};
    if (pid == 0) {
        ::close(ends[0]);
        std::signal(SIGINT, SIG_DFL);
        for (std::size_t i = first; i < tasks.size(); i += step) {
            if (!WriteAll(ends[1], Serialised(Read(tasks[i])))) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    return {pid, ends[0]};
}

// Why the reader stopped, once it has.
std::string ReaderEnd(Reader& reader) {
    ::close(reader.fd);
    int status = 0;
    ::waitpid(reader.pid, &status, 0);
    reader.fd = -1;
    if (WIFSIGNALED(status)) return std::string("reading it crashed (") + strsignal(WTERMSIG(status)) + ")";
    return "reading it stopped (status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Reads the tasks, in this process for one job, else in `jobs` reader
// processes (a crash in one costs the document it was reading, recorded as
// failed, and the rest go on in a new one), handing each outcome to `write`
// in this thread in the tasks' order.
template <typename Write>
void ReadAll(const std::vector<Task>& tasks, std::size_t jobs, Write write) {
    if (jobs <= 1 || tasks.size() <= 1) {
        for (const Task& task : tasks) write(task, Read(task));
        return;
    }
    jobs = std::min(jobs, tasks.size());
    std::vector<Reader> readers;
    for (std::size_t k = 0; k < jobs; ++k) readers.push_back(StartReader(tasks, k, jobs));
    const auto stopAll = [&] {
        for (Reader& reader : readers) {
            if (reader.fd < 0) continue;
            ::kill(reader.pid, SIGKILL);
            ReaderEnd(reader);
        }
    };
    try {
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            Reader& reader = readers[i % jobs];
            std::optional<Outcome> outcome = Receive(reader.fd, tasks[i]);
            if (!outcome) {
                outcome = Outcome{};
                outcome->document.path = tasks[i].path;
                outcome->document.size = tasks[i].size;
                outcome->document.modified = tasks[i].modified;
                outcome->document.error = ReaderEnd(reader);
                if (i + jobs < tasks.size()) reader = StartReader(tasks, i + jobs, jobs);
            }
            write(tasks[i], *outcome);
        }
    } catch (...) {
        stopAll();
        throw;
    }
    stopAll();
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
