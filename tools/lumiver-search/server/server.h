// The search page over an index, served over HTTP (cpp-httplib): the
// addresses below, each a thin layer over the same queries as the command
// line's verbs (searcher.h), read from a connection lent for the request.
//
//   /                          the search page
//   /search?q=Q[&page=N]       its results, 20 a page
//   /view?doc=ID&q=Q           the result as the plug-in shows it (views.h)
//   /view/KEY/NAME.png         a view's pictures
//   /highlights?doc=ID&q=Q[&units=characters|words]
//                              the highlight file, as `highlights` writes it
//   /document/ID               the PDF, while it is the file indexed
//   /api/search?q=Q[&limit=N]  search --json
//   /api/highlights?doc=ID&q=Q[&units=..]
//                              highlights --json
//   /style.css                 the pages' style sheet
//
// Everything else is 404. Every response carries Content-Type,
// X-Content-Type-Options: nosniff and a Content-Security-Policy that allows
// nothing from elsewhere (pages.h).
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "connections.h"
#include "views.h"

namespace lumiver_serve {

// The longest query taken, in bytes.
inline constexpr std::size_t kLongestQuery = 4096;

struct ServerSettings {
    std::string database;
    std::string viewer;       // lumiver-view, for the views; "" serves them as 503
    std::string viewsFolder;  // where the views are kept, removed at the end
};

class Server {
public:
    explicit Server(const ServerSettings& settings);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the address; the port bound (a free one for 0), or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when the listening failed.
    bool run();
    // Safe from any thread; ends run() once it is running.
    void stop();
    bool running() const;

private:
    void route();

    ServerSettings settings_;
    Connections connections_;
    Views views_;
    httplib::Server http_;
};

}  // namespace lumiver_serve
