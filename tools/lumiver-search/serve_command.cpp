// lumiver-search serve DB: the search page over the index, on the loopback
// address unless told another, until SIGINT or SIGTERM (server/server.h has
// the addresses it answers).
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "open_index.h"
#include "server/server.h"

namespace lumiver_search {
namespace {

namespace fs = std::filesystem;

struct {
    std::string database;
    std::string bind = "127.0.0.1";
    long long port = 8080;
    std::string viewer;
} gOptions;

// lumiver-view beside this program, as the build and an installation lay
// them out; "" when there is none.
std::string ViewerBeside() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "";
    self[length] = '\0';
    const fs::path beside = fs::path(self).parent_path() / "lumiver-view";
    std::error_code failure;
    return fs::exists(beside, failure) ? beside.string() : "";
}

// Whether the index reads through: SQLite's quick check of every page.
bool Sound(Database& db, std::string* why) {
    try {
        Statement check(db.handle(), "PRAGMA quick_check");
        if (check.step() && check.text(0) == "ok") return true;
        // Its first finding: the check writes one a line.
        std::string first = check.text(0);
        if (const std::size_t end = first.find('\n'); end != std::string::npos) first.resize(end);
        *why = "the index is damaged (" + first + "): index the documents again into a new file";
    } catch (const DatabaseError& e) {
        *why = "the index is damaged: " + e.message;
    }
    return false;
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

int Serve() {
    {
        const std::unique_ptr<Database> db = OpenIndex(gOptions.database);
        if (!db) return kExitBadInput;
        std::string why;
        if (!Sound(*db, &why)) {
            Complain(gOptions.database, why);
            return kExitBadInput;
        }
    }
    lumiver_serve::ServerSettings settings;
    settings.database = fs::absolute(gOptions.database).string();
    settings.viewer = gOptions.viewer.empty() ? ViewerBeside() : gOptions.viewer;
    std::error_code failure;
    if (!gOptions.viewer.empty() && !fs::is_regular_file(gOptions.viewer, failure)) {
        Complain("--viewer " + gOptions.viewer, "no such program");
        return kExitBadInput;
    }
    if (settings.viewer.empty()) {
        Complain("serve", "no lumiver-view beside this program (--viewer names one): views are answered 503");
    }
    const fs::path temporary = fs::temp_directory_path(failure);
    std::string folder = (temporary / "lumiver-serve-XXXXXX").string();
    if (failure || mkdtemp(folder.data()) == nullptr) {
        Complain((temporary / "lumiver-serve-*").string(), "cannot make a folder for the views");
        return kExitBadInput;
    }
    settings.viewsFolder = folder;

    // SIGINT and SIGTERM are taken by one thread of ours, which stops the
    // server: every thread starts with them blocked. A write to a closed
    // connection is an error of that write, not the end of the server.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int status = kExitDone;
    {
        lumiver_serve::Server server(settings);
        const int port = server.bind(gOptions.bind, static_cast<int>(gOptions.port));
        if (port < 0) {
            Complain(gOptions.bind + ":" + std::to_string(gOptions.port), "cannot listen there (in use, or not an address of this machine)");
            fs::remove_all(folder, failure);
            return kExitBadInput;
        }
        const std::string host = gOptions.bind.find(':') != std::string::npos ? "[" + gOptions.bind + "]" : gOptions.bind;
        if (!WriteStandardOutput("Serving " + gOptions.database + " at http://" + host + ":" + std::to_string(port) +
                                 "/ (Ctrl-C stops)\n") ||
            std::fflush(stdout) != 0) {
            fs::remove_all(folder, failure);
            return FinishStandardOutput(kExitDone);
        }
        if (!IsLoopback(gOptions.bind)) {
            Complain("--bind " + gOptions.bind, "the page is open to every network this address reaches");
        }
        std::atomic<bool> ended{false};
        std::thread watcher([&] {
            int signal = 0;
            sigwait(&stopping, &signal);
            // A stop asked before the server runs would be lost: asked again
            // until it has ended.
            while (!ended) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        if (!server.run()) {
            Complain(gOptions.bind + ":" + std::to_string(port), "the server stopped listening");
            status = kExitBadInput;
        }
        ended = true;
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    }
    std::fprintf(stderr, "%s: serve: stopped\n", ProgramName());
    return status;
}

}  // namespace

void DeclareServe(CLI::App& command) {
    command.add_option("DB", gOptions.database, "the index file")->required();
    command.add_option("--bind", gOptions.bind, "the address to listen on")->capture_default_str();
    command.add_option("--port", gOptions.port, "the port to listen on (0: a free one, printed)")
        ->check(Between(0, 65535))
        ->capture_default_str();
    command.add_option("--viewer", gOptions.viewer,
                       "the lumiver-view program that makes the views (default: the one beside this program)");
    command.footer(
        "Prints the address it serves at, then serves until SIGINT (Ctrl-C) or SIGTERM:\n"
        "  /                        the search page; /search?q=QUERY[&page=N] its results\n"
        "  /view?doc=ID&q=QUERY     the result as the plug-in shows it (lumiver-view open --html)\n"
        "  /highlights?doc=ID&q=QUERY[&units=characters|words]   the highlight file\n"
        "  /document/ID             the PDF; /api/search?q= and /api/highlights?... in JSON\n"
        "The index may be updated by lumiver-search index meanwhile. docs/search.md tells the rest.\n\n" +
        ExitStatusHelp());
}

int RunServe() { return Serve(); }

}  // namespace lumiver_search
