// Helpers of the server's suite: libraries of generated PDFs indexed with the
// built lumiver-search, and `lumiver-search serve` started on a free port of
// the loopback address, asked with cpp-httplib's client, and stopped with a
// signal as a user stops it.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf_support.h"

namespace serve_test {

using pdf_test::Run;

Run RunSearch(const std::vector<std::string>& arguments);

// A PDF of the pages' texts at `path` (its folder made).
void WritePdf(const std::string& path, const std::vector<std::string>& pages);

// The id of the indexed document whose file has that name, read from the
// index itself; -1 when there is none.
std::int64_t DocumentId(const std::string& database, const std::string& name);

class Served {
public:
    // Starts `lumiver-search serve DATABASE ARGUMENTS...` (--port 0 unless they
    // name a port; with the environment's NAME=VALUE added) and waits for the
    // address it prints.
    // When it prints none, it is waited for (killed after a minute) and
    // `serving()` is false: `stop` then gives the status it ended with.
    static std::unique_ptr<Served> Start(const std::string& database, const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment = {});
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;
    ~Served();

    bool serving() const { return !address_.empty(); }
    // Standard output's first line.
    const std::string& said() const { return said_; }
    // "http://127.0.0.1:PORT", as printed.
    const std::string& address() const { return address_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    std::unique_ptr<httplib::Client> client() const;
    // GET, failing the test when no response comes.
    httplib::Result get(const std::string& path) const;

    // Sends the signal and waits for the end; the exit status (-1 when it
    // did not exit normally) and everything it wrote on standard error.
    int stop(int signal);
    std::string errors() const;

private:
    Served() = default;
    int pid_ = -1;
    int status_ = -1;
    std::string said_;
    std::string address_, host_;
    int port_ = 0;
    std::string errorsFile_;
};

}  // namespace serve_test
