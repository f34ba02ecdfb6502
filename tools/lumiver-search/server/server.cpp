/*
 * Answers the HTTP requests of the search server: pages for readers, JSON under /api/, PDFs,
 * highlight files and views. A typical handler checks the parameters, borrows a connection,
 * searches, and hands the gathered data to a page builder; anything wrong with the request turns
 * into a Refusal on the way. Nearly all handlers run inside Guarded, which turns an exception into
 * a 500 answer. Handlers run on several threads and share the connections and the views through
 * the Server object, which must outlive them. A caller binds first and then runs.
 */
#include "server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <variant>

#include "../query.h"
#include "../results_json.h"
#include "../searcher.h"
#include "common/highlight_writer.h"
#include "common/status.h"
#include "document_file.h"
#include "pages.h"
#include "web_text.h"

namespace lumiver_serve {
namespace {

using lumiver_search::DatabaseError;
using lumiver_search::DocumentResult;
using lumiver_search::DocumentRow;
using lumiver_search::Searcher;

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kJson[] = "application/json";
// Given to the search both for the results page and for /api/search.
constexpr std::size_t kSnippets = 3;
// The most pages named on a result (the rest are counted).
constexpr std::size_t kMostPagesNamed = 30;
// The longest document link: beyond, the result links the PDF without its
// hits (the highlight file is linked beside it).
constexpr std::size_t kLongestLink = 32768;
// The highest limit that /api/search accepts; a larger one is refused, not lowered.
constexpr std::size_t kMostApiResults = 1000;

// A refusal: the status and what the reader is told.
struct Refusal {
    int status;
    // Shown on pages only; a JSON answer carries just the reason, which is why some refusals leave
    // this empty.
    std::string title;
    std::string why;
};

void Refuse(httplib::Response& res, const Refusal& refusal, const std::string& query, bool json) {
    res.status = refusal.status;
    if (json) {
        // Bytes that are not UTF-8 are replaced instead of making dump throw. That matters here,
        // because Guarded calls this from outside its try block, where nothing would catch a
        // second exception.
        res.set_content(nlohmann::json({{"error", refusal.why}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                        kJson);
    } else {
        res.set_content(RefusalPage(refusal.status, refusal.title, refusal.why, query), kHtml);
    }
}

// One answer for a malformed id, an unknown id, a document that failed to index and a file outside
// its folder, so a reader cannot tell these apart.
const Refusal kNoSuchDocument{404, "No such document",
                              "There is no such document in the index: documents are served by their id."};

// A parameter of the request's address ("" when it is not there; the first
// of several), decoded as a form sends it (+ a space).
std::string Parameter(const httplib::Request& req, const char* name) { return req.get_param_value(name); }

bool HasParameter(const httplib::Request& req, const char* name) { return req.has_param(name); }

// The query of the request, or why it cannot be searched for.
std::variant<std::string, Refusal> QueryOf(const httplib::Request& req) {
    const std::string query = Parameter(req, "q");
    if (query.find('\0') != std::string::npos) {
        return Refusal{400, "Query refused", "The query holds a NUL character."};
    }
    // The cheap length check comes before the checks that read the whole text as UTF-8 and as a
    // query.
    if (query.size() > kLongestQuery) {
        return Refusal{400, "Query refused",
                       "The query is longer than " + std::to_string(kLongestQuery) + " bytes."};
    }
    if (!IsUtf8(query)) return Refusal{400, "Query refused", "The query is not UTF-8 text."};
    if (const std::string problem = lumiver_search::QueryProblem(query); !problem.empty()) {
        std::string why = problem;
        // There is a first character, since the problem is not empty. The cast is needed because
        // toupper is undefined for negative char values.
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        return Refusal{400, "Query refused", why + ": a query is words and \"quoted phrases\"."};
    }
    return query;
}

// A whole number from 1 to `most` as written in an address, or nothing.
std::optional<std::int64_t> Number(const std::string& text, std::int64_t most) {
    // Eighteen digits are at most 999,999,999,999,999,999, which fits in 64 bits, so the loop
    // cannot overflow. A leading 0 is refused, which rules out both "0" and "007"; signs and
    // spaces fail in the loop.
    if (text.empty() || text.size() > 18 || text[0] == '0') return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "42" goes 0, 4, 42.
        value = value * 10 + (c - '0');
    }
    if (value > most) return std::nullopt;
    return value;
}

// The indexed, readable document the id names.
std::optional<DocumentRow> DocumentNamed(lumiver_search::Database& db, const std::string& id) {
    // The bound keeps the id times kPagesPerDocument within 64 bits.
    const std::optional<std::int64_t> number = Number(id, INT64_MAX / lumiver_search::kPagesPerDocument);
    if (!number) return std::nullopt;
    std::optional<DocumentRow> row = db.documentById(*number);
    // A document whose indexing failed has a row but is treated as absent, in line with the count
    // below, which takes only rows without an error.
    if (!row || row->failed) return std::nullopt;
    return row;
}

std::int64_t IndexedDocuments(lumiver_search::Database& db) {
    lumiver_search::Statement count(db.handle(), "SELECT count(*) FROM documents WHERE error IS NULL");
    return count.step() ? count.integer(0) : 0;
}

// The hits and the file written from them, kept together so that callers can list pages without
// searching again.
struct Highlights {
    std::string file;
    std::vector<orvhost::PhraseHit> hits;
};

Highlights HighlightsOf(lumiver_search::Database& db, const DocumentRow& document, const std::string& query,
                        bool words) {
    Searcher searcher(db, lumiver_search::QueryPhrases(query), orvhost::WordMatch::kWhole);
    Highlights out;
    // The same flag picks the unit of the hits and, below, the unit the file declares. The two
    // must agree, or a viewer would read word positions as characters.
    out.hits = searcher.hitsIn(document, words ? orvhost::Selection::Unit::kWords : orvhost::Selection::Unit::kCharacters);
    lumiver_tools::HighlightFileForm form;
    form.words = words;
    form.mode = "active";  // as `highlights` writes by default: the viewer scrolls to the first hits
    out.file = lumiver_tools::WriteHighlightFile(out.hits, form).text;
    return out;
}

std::string Linked(std::int64_t id, const std::string& file) {
    // Measured on the finished link, since percent-encoding makes the file longer. A link of
    // exactly 32768 bytes is still used.
    std::string link = DocumentLink(id, file);
    return link.size() <= kLongestLink ? link : "/document/" + std::to_string(id);
}

// Every handler's failures as a 500 page, said once on standard error; a
// failure must not end the server.
template <typename Handler>
httplib::Server::Handler Guarded(Handler handler, bool json = false) {
    // The handler is copied into the returned function, so it may be a temporary or a local of the
    // caller. The flag says whether a failure is told as JSON or as a page.
    return [handler, json](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        try {
            handler(req, res);
            return;
        } catch (const DatabaseError& e) {
            why = "the index cannot be read: " + e.message;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "an unknown failure";
        }
        lumiver_tools::Complain("serve: " + req.path, why);
        // The handler may have named a download before it failed, and the error page must not go
        // out under that file name.
        res.headers.erase("Content-Disposition");
        Refuse(res, Refusal{500, "The server failed", "The request failed: " + why}, "", json);
    };
}

// One value of the header, in place of the default's.
void SetHeader(httplib::Response& res, const std::string& key, const std::string& value) {
    // set_header adds a value beside an existing one. Without the erase a response would carry two
    // policies, and a browser enforces both, so a looser one would have no effect.
    res.headers.erase(key);
    res.set_header(key, value);
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

Server::Server(const ServerSettings& settings)
    : settings_(settings), connections_(settings.database), views_(settings.viewer, settings.viewsFolder, true) {
    // A connection kept alive holds its thread between requests (up to 5 s
    // idle): enough threads for that many browsers or proxy connections.
    const std::size_t threads = std::max<std::size_t>(64, 4 * std::thread::hardware_concurrency());
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // SO_REUSEADDR alone: httplib's default adds SO_REUSEPORT, which would
    // let a second server take the same port and half its connections.
    http_.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A response is written in pieces (head, then body): without this, a
    // client that waits for the whole of it waits for a delayed ACK too.
    http_.set_tcp_nodelay(true);
    http_.set_keep_alive_max_count(1000);
    // In bytes; httplib refuses a longer request body itself, and the error handler in route()
    // then gives that refusal its page.
    http_.set_payload_max_length(65536);
    // Put on each response before its handler runs, so a handler that needs another value has to
    // go through SetHeader.
    http_.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                               {"Content-Security-Policy", kPolicy},
                               {"Referrer-Policy", "no-referrer"},
                               {"Cache-Control", "no-cache"}});
    route();
}

// Port 0 lets the system choose a free port, which is returned; -1 means that the address could
// not be bound.
int Server::bind(const std::string& host, int port) {
    if (port == 0) return http_.bind_to_any_port(host);
    return http_.bind_to_port(host, port) ? port : -1;
}

// Blocks until stop() is called from another thread, and needs a successful bind() before it.
bool Server::run() { return http_.listen_after_bind(); }
void Server::stop() { http_.stop(); }
bool Server::running() const { return http_.is_running(); }

void Server::route() {
    // What httplib answers itself (no such address, a request too long or
    // malformed) gets a page of ours; headers are the defaults above.
    http_.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // httplib also calls this for error statuses that a handler set itself; those already have
        // a body, which must stay.
        if (!res.body.empty()) return;
        // True only when the path starts with "/api/", as the search is tried at offset 0 alone.
        const bool json = req.path.rfind("/api/", 0) == 0;
        if (res.status == 404) {
            Refuse(res, Refusal{404, "Not found", "There is nothing at this address."}, "", json);
        } else {
            Refuse(res, Refusal{res.status, "Request refused", "The request cannot be served (HTTP status " + std::to_string(res.status) + ")."}, "", json);
        }
    });

    http_.Get("/style.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kStyleSheet, "text/css; charset=utf-8");
    });
    for (const char* icon : {"/icon.svg", "/favicon.ico"}) {
        http_.Get(icon, [](const httplib::Request&, httplib::Response& res) {
            SetHeader(res, "Cache-Control", "max-age=86400");
            res.set_content(kIcon, "image/svg+xml");
        });
    }

    http_.Get("/", Guarded([this](const httplib::Request&, httplib::Response& res) {
        ResultsPage page;
        {
            // The inner block ends the lease, and with it the transaction, before the page is
            // built.
            Connections::Lease db = connections_.lend();
            page.documents = IndexedDocuments(*db);
        }
        res.set_content(SearchPage(page), kHtml);
    }));

    http_.Get("/search", Guarded([this](const httplib::Request& req, httplib::Response& res) {
        // An empty search shows the start page instead of a refusal; this must come before
        // QueryOf, which is for text to be searched for.
        if (Parameter(req, "q").empty()) {
            ResultsPage page;
            Connections::Lease db = connections_.lend();
            page.documents = IndexedDocuments(*db);
            return res.set_content(SearchPage(page), kHtml);
        }
        const auto query = QueryOf(req);
        if (const Refusal* refusal = std::get_if<Refusal>(&query)) {
            // The refused text goes back into the search box so that it can be corrected, but only
            // if it is valid UTF-8 and not too long to put in a page.
            const std::string typed = Parameter(req, "q");
            return Refuse(res, *refusal, IsUtf8(typed) && typed.size() <= kLongestQuery ? typed : "", false);
        }
        ResultsPage page;
        page.query = std::get<std::string>(query);
        if (HasParameter(req, "page")) {
            // The bound also limits the work: page 1000 asks the search for 1000 * 20 + 1 = 20,001
            // results.
            const std::optional<std::int64_t> number = Number(Parameter(req, "page"), 1000);
            if (!number) {
                return Refuse(res, Refusal{400, "No such page of results", "A page of results is a number from 1 to 1000."},
                              page.query, false);
            }
            page.page = static_cast<std::size_t>(*number);
        }
        Connections::Lease db = connections_.lend();
        Searcher searcher(*db, lumiver_search::QueryPhrases(page.query), orvhost::WordMatch::kWhole);
        // Asks for one result beyond the page, only to learn whether there are more. For page 3
        // that is 61: if 61 come back, the page has a link to later results, and it shows indexes
        // 40 to 59.
        std::vector<DocumentResult> results = searcher.search(page.page * kResultsPerPage + 1, kSnippets);
        page.more = results.size() > page.page * kResultsPerPage;
        const std::size_t first = (page.page - 1) * kResultsPerPage;
        // A page beyond the last result leaves the loop at once, and SearchPage then says that
        // there are no further documents.
        for (std::size_t i = first; i < results.size() && i < first + kResultsPerPage; ++i) {
            DocumentResult& r = results[i];
            std::vector<std::string> labels;
            if (r.pages.size() > kMostPagesNamed) r.pages.resize(kMostPagesNamed);
            for (const std::int32_t p : r.pages) labels.push_back(db->pageLabel(r.document.id, p));
            // The three lists grow by one entry each time round, because SearchPage matches them
            // by index. The result itself is moved last, as the link before it still reads its
            // document.
            page.pageLabels.push_back(std::move(labels));
            page.documentLinks.push_back(Linked(r.document.id, HighlightsOf(*db, r.document, page.query, false).file));
            page.results.push_back(std::move(r));
        }
        res.set_content(SearchPage(page), kHtml);
    }));

    // Shared by the two routes below, which differ in the form of the answer. They capture it by
    // copy, since this local is gone once route() returns.
    const auto highlights = [this](const httplib::Request& req, httplib::Response& res, bool json) {
        const auto query = QueryOf(req);
        if (const Refusal* refusal = std::get_if<Refusal>(&query)) return Refuse(res, *refusal, "", json);
        const std::string units = HasParameter(req, "units") ? Parameter(req, "units") : "characters";
        if (units != "characters" && units != "words") {
            return Refuse(res, Refusal{400, "Unknown unit", "The units are characters or words."}, "", json);
        }
        // Borrowed only after the parameters have been checked, so a refused request uses no
        // connection. The document and its hits are then read in the same transaction.
        Connections::Lease db = connections_.lend();
        const std::optional<DocumentRow> document = DocumentNamed(*db, Parameter(req, "doc"));
        if (!document) return Refuse(res, kNoSuchDocument, "", json);
        const Highlights found = HighlightsOf(*db, *document, std::get<std::string>(query), units == "words");
        if (!json) {
            // The name holds only the numeric id, so nothing in it needs quoting or encoding.
            res.set_header("Content-Disposition", "inline; filename=\"highlights-" + std::to_string(document->id) + ".xml\"");
            // A browser shows the file with styles of its own; no script runs.
            SetHeader(res, "Content-Security-Policy", kFilePolicy);
            return res.set_content(found.file, "text/xml; charset=utf-8");
        }
        nlohmann::json out;
        out["id"] = document->id;
        out["path"] = document->path;
        out["query"] = std::get<std::string>(query);
        out["units"] = units;
        out["hits"] = nlohmann::json::array();
        for (const orvhost::PhraseHit& hit : found.hits) {
            // Hits past either limit are left out of the list, so it can be shorter than the hits
            // found.
            if (hit.position > lumiver_tools::kLastPosition || hit.length > lumiver_tools::kLongestLength) continue;
            out["hits"].push_back({{"page", hit.page}, {"position", hit.position}, {"length", hit.length}});
        }
        out["file"] = found.file;
        // A path in the index may hold bytes that are not UTF-8; they are replaced, as otherwise
        // dump would throw and the request would end as a 500.
        res.set_content(out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", kJson);
    };
    http_.Get("/highlights", Guarded([highlights](const httplib::Request& req, httplib::Response& res) {
        highlights(req, res, false);
    }));
    // The two flags go together: one makes refusals and results JSON, the other does so for
    // failures caught by Guarded.
    http_.Get("/api/highlights", Guarded([highlights](const httplib::Request& req, httplib::Response& res) {
        highlights(req, res, true);
    }, true));

    http_.Get("/api/search", Guarded([this](const httplib::Request& req, httplib::Response& res) {
        const auto query = QueryOf(req);
        if (const Refusal* refusal = std::get_if<Refusal>(&query)) return Refuse(res, *refusal, "", true);
        // Used when the address gives no limit; an unreadable limit is refused rather than
        // replaced by this.
        std::size_t limit = 10;
        if (HasParameter(req, "limit")) {
            const std::optional<std::int64_t> number = Number(Parameter(req, "limit"), kMostApiResults);
            if (!number) {
                return Refuse(res, Refusal{400, "", "The limit is a number from 1 to " + std::to_string(kMostApiResults) + "."},
                              "", true);
            }
            limit = static_cast<std::size_t>(*number);
        }
        Connections::Lease db = connections_.lend();
        Searcher searcher(*db, lumiver_search::QueryPhrases(std::get<std::string>(query)), orvhost::WordMatch::kWhole);
        const std::vector<DocumentResult> results = searcher.search(limit, kSnippets);
        res.set_content(lumiver_search::SearchResultsJson(std::get<std::string>(query), false, results), kJson);
    }, true));

    // Takes any single path segment; DocumentNamed then refuses whatever is not a plain number, so
    // such an address gets the same 404 as an unknown id.
    http_.Get(R"(/document/([^/]+))", Guarded([this](const httplib::Request& req, httplib::Response& res) {
        std::optional<DocumentRow> document;
        {
            // The lease ends before the file is opened, so a slow download does not keep a
            // connection or its transaction.
            Connections::Lease db = connections_.lend();
            document = DocumentNamed(*db, req.matches[1]);
        }
        if (!document) return Refuse(res, kNoSuchDocument, "", false);
        const CheckedFile file = CheckDocumentFile(*document);
        // No descriptor is open in these states, so there is nothing to close before refusing.
        if (file.state != FileState::kServable) {
            return Refuse(res, file.state == FileState::kOutside ? kNoSuchDocument : Refusal{410, "Document gone", file.why},
                          "", false);
        }
        const int descriptor = file.descriptor;
        // The filename* form carries names with spaces or letters beyond ASCII, percent-encoded as
        // UTF-8.
        res.set_header("Content-Disposition", "inline; filename*=UTF-8''" + PercentEncoded(FileName(document->path)));
        // The length is the size measured on the open descriptor. The providers hold only the
        // descriptor's number, so they do not depend on this handler's locals.
        res.set_content_provider(
            static_cast<std::size_t>(file.size), "application/pdf",
            [descriptor](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char buffer[65536];
                // Sends at most 65536 bytes a call; httplib calls again with the next offset until
                // the length is reached. pread takes the offset directly, so requests for a range
                // in the middle of the file need no seek.
                const ssize_t got = pread(descriptor, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
                // An error, or a file that has become shorter since the check, ends the transfer
                // instead of repeating without progress.
                if (got <= 0) return false;
                return sink.write(buffer, static_cast<std::size_t>(got));
            },
            [descriptor](bool) { close(descriptor); });
    }));

    http_.Get("/view", Guarded([this](const httplib::Request& req, httplib::Response& res) {
        const auto query = QueryOf(req);
        if (const Refusal* refusal = std::get_if<Refusal>(&query)) return Refuse(res, *refusal, "", false);
        const std::string& q = std::get<std::string>(query);
        std::optional<DocumentRow> document;
        {
            Connections::Lease db = connections_.lend();
            document = DocumentNamed(*db, Parameter(req, "doc"));
        }
        if (!document) return Refuse(res, kNoSuchDocument, q, false);
        const CheckedFile file = CheckDocumentFile(*document);
        // Only the outcome of the check is wanted here, so the descriptor is closed before the
        // state is looked at.
        if (file.descriptor >= 0) close(file.descriptor);
        if (file.state != FileState::kServable) {
            return Refuse(res, file.state == FileState::kOutside ? kNoSuchDocument : Refusal{410, "Document gone", file.why},
                          q, false);
        }
        // Comes after the document checks, so a missing document is reported as such even on a
        // server that makes no views.
        if (settings_.viewer.empty()) {
            return Refuse(res, Refusal{503, "No views", "This server has no lumiver-view to make views with (serve --viewer)."},
                          q, false);
        }
        std::string error;
        // The first callback supplies the highlight file and the pages with hits, the second turns
        // a made view into its page. Both capture locals by reference, so they must not be kept
        // beyond this call.
        const std::shared_ptr<const MadeView> view = views_.get(
            *document, q,
            [&] {
                Connections::Lease db = connections_.lend();
                const Highlights found = HighlightsOf(*db, *document, q, false);
                ViewSource source;
                source.highlights = found.file;
                for (const orvhost::PhraseHit& hit : found.hits) {
                    // Keeps one entry for a run of hits on the same page: hits on 2, 2, 5 give 2,
                    // 5. Only neighbours are compared, so hits have to come grouped by page.
                    if (source.hitPages.empty() || source.hitPages.back() != hit.page) source.hitPages.push_back(hit.page);
                }
                return source;
            },
            [&](const ViewSource& source, MadeView& made) {
                ViewPage page;
                // Points at the view still being filled in: its report, key and pictures must be
                // set by now, because ViewHtml reads them.
                page.view = &made;
                page.document = *document;
                page.query = q;
                page.documentLink = Linked(document->id, source.highlights);
                page.hitPages = source.hitPages;
                Connections::Lease db = connections_.lend();
                // One label for each page in the same order, as ViewHtml reads both lists by one
                // index.
                for (const std::int32_t p : page.hitPages) page.labels.push_back(db->pageLabel(document->id, p));
                made.page = ViewHtml(page, &made.policy);
            },
            &error);
        if (!view) return Refuse(res, Refusal{500, "No view", "The view could not be made: " + error}, q, false);
        // The policy is kept with the page because its hashes fit only the scripts in that very
        // text.
        SetHeader(res, "Content-Security-Policy", view->policy);
        res.set_content(view->page, kHtml);
    }));

    // The pattern allows no slash and no dot but the one before "png", so the name cannot lead to
    // another folder.
    http_.Get(R"(/view/([0-9a-f]{16})/([A-Za-z0-9-]+\.png))", Guarded([this](const httplib::Request& req, httplib::Response& res) {
        const std::shared_ptr<const MadeView> view = views_.byKey(req.matches[1]);
        const std::string name = req.matches[2];
        // The name must also be one the view lists, so another file lying in the folder is not
        // sent. An unknown key and an unknown name get the same answer.
        if (!view || std::find(view->pictures.begin(), view->pictures.end(), name) == view->pictures.end()) {
            return Refuse(res, Refusal{404, "Not found", "There is no such picture (views are kept for a while only)."}, "", false);
        }
        std::ifstream in(std::filesystem::path(view->folder) / name, std::ios::binary);
        // A listed picture can still be missing from the folder, which is a 404 and not a failure
        // of the server.
        if (!in.is_open()) return Refuse(res, Refusal{404, "Not found", "There is no such picture."}, "", false);
        std::ostringstream all;
        all << in.rdbuf();
        // Replaces the no-cache default: the browser may reuse the picture for an hour without
        // asking, while shared caches must not store it.
        SetHeader(res, "Cache-Control", "private, max-age=3600");
        res.set_content(all.str(), "image/png");
    }));
}

}  // namespace lumiver_serve
