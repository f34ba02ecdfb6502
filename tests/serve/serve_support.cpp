/*
 * Runs the built search tool for the server's tests, either to its end or as a child process that
 * serves until it is stopped. Start forks the child, reads its standard output through a pipe up
 * to the first line break, and takes host and port from the address in that line; client, get and
 * stop then work on that address and process id. Standard error goes to a temporary file, readable
 * while the child runs and after it ends, until the destructor removes it. Once the child has been
 * waited for, pid_ is -1, so stop and the destructor signal no process twice.
 */
#include "serve_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "text_pdf.h"

namespace serve_test {

Run RunSearch(const std::vector<std::string>& arguments) {
    return pdf_test::RunProgram(LUMIVER_SEARCH_PATH, arguments);
}

std::int64_t DocumentId(const std::string& database, const std::string& name) {
    sqlite3* db = nullptr;
    std::int64_t id = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // The slash before the name ties it to the last part of the path: "a.pdf" finds
        // "/x/lib/a.pdf" but not "/x/lib/beta.pdf".
        if (sqlite3_prepare_v2(db, "SELECT id FROM documents WHERE path LIKE '%/' || ?", -1, &statement, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) id = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    // SQLite hands out a handle even when the open fails, so the close stands outside the check.
    sqlite3_close(db);
    EXPECT_GE(id, 0) << name << " is not in " << database;
    return id;
}

void WritePdf(const std::string& path, const std::vector<std::string>& pages) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    lumiver_tools::TextPdf document;
    document.pages = pages;
    std::string error;
    ASSERT_TRUE(lumiver_tools::WriteTextPdf(document, path, &error)) << error;
}

std::unique_ptr<Served> Served::Start(const std::string& database, const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& environment) {
    std::unique_ptr<Served> served(new Served);
    std::string errors = ::testing::TempDir() + "/lumiver-serve-errors-XXXXXX";
    const int made = mkstemp(errors.data());
    EXPECT_GE(made, 0);
    close(made);
    served->errorsFile_ = errors;
    int out[2];
    if (pipe(out) != 0) return nullptr;
    std::vector<std::string> argv = {LUMIVER_SEARCH_PATH, "serve", database};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Port 0 lets the system pick a free port, so servers running side by side do not collide; the
    // real one is read from the printed line.
    if (std::find(arguments.begin(), arguments.end(), "--port") == arguments.end()) {
        argv.push_back("--port");
        argv.push_back("0");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        const int err = open(served->errorsFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        close(out[0]);
        close(out[1]);
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        execv(pointers[0], pointers.data());
        // _exit leaves the test process's exit handlers and buffered output, copied by the fork,
        // alone.
        _exit(127);
    }
    // While the parent held the write end, a child that died early would not show as end of file
    // on the pipe.
    close(out[1]);
    served->pid_ = pid;
    // The first line: "Serving DB at http://HOST:PORT/ (Ctrl-C stops)".
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) continue;
        char buffer[512];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    served->said_ = line;
    static const std::regex kAddress("http://(\\[[^\\]]+\\]|[^:/]+):([0-9]+)/");
    std::smatch found;
    if (!std::regex_search(line, found, kAddress)) {
        int status = 0;
        // Up to 600 waits of 100 ms, a minute in all; the last round kills the child and collects
        // it, so status is set when the loop ends.
        for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (i == 599) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        served->pid_ = -1;
        served->status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return served;
    }
    served->host_ = found[1].str();
    served->port_ = std::stoi(found[2].str());
    served->address_ = "http://" + served->host_ + ":" + found[2].str();
    return served;
}

Served::~Served() {
    if (pid_ > 0) stop(SIGKILL);
    std::error_code ignored;
    std::filesystem::remove(errorsFile_, ignored);
}

std::unique_ptr<httplib::Client> Served::client() const {
    auto client = std::make_unique<httplib::Client>(address_);
    client->set_read_timeout(120, 0);
    // The paths are sent as the tests write them, encoded or not.
    client->set_url_encode(false);
    return client;
}

httplib::Result Served::get(const std::string& path) const {
    // The expectation does not end the test, so callers check the result before they use it.
    httplib::Result result = client()->Get(path.c_str());
    EXPECT_TRUE(result) << path << ": no response (" << httplib::to_string(result.error()) << ")";
    return result;
}

int Served::stop(int signal) {
    // A child already collected, here or in Start, gives its kept status and gets no signal.
    if (pid_ <= 0) return status_;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

std::string Served::errors() const { return pdf_test::ReadFile(errorsFile_); }

}  // namespace serve_test
