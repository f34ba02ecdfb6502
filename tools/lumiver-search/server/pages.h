// The server's pages: the search page with its results, the view around the
// report of `lumiver-view open --html`, and the pages of refusals. Every text
// a query or a document brings is HTML-escaped (web_text.h); the pages fetch
// nothing but the server's own style sheet and pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../searcher.h"
#include "views.h"

namespace lumiver_serve {

// Results shown on one page of results.
inline constexpr std::size_t kResultsPerPage = 20;

// The server's style sheet, at /style.css, and its icon, at /icon.svg (and
// /favicon.ico, where browsers look without being told).
extern const char kStyleSheet[];
extern const char kIcon[];

// "page 3", or "page 3 (iii)" where the document labels its pages: counted
// from 1, as a reader counts them (highlight files count from 0).
std::string PageName(std::int32_t page, const std::string& label);

// The address of a document with its highlight file as the open parameter
// "xml": /document/ID#xml=FILE, the file on one line and percent-encoded, as
// the viewer takes open parameters from a link.
std::string DocumentLink(std::int64_t id, const std::string& highlights);

struct ResultsPage {
    std::string query;              // "" for the page without results
    std::int64_t documents = 0;     // in the index
    std::size_t page = 1;           // counted from 1
    bool more = false;              // a further page of results
    std::vector<lumiver_search::DocumentResult> results;  // this page's
    std::vector<std::vector<std::string>> pageLabels;      // each result's pages' labels, as results' pages
    std::vector<std::string> documentLinks;                // each result's DocumentLink
};
std::string SearchPage(const ResultsPage& page);

// A page that says why a request is refused, with the search box.
std::string RefusalPage(int status, const std::string& title, const std::string& why, const std::string& query);

// The view: the report as the tool wrote it, its pictures at the server's
// addresses, under a bar with the way back to the results, the highlight
// file, the PDF with it, and the pages with hits. `policy` is given the
// Content-Security-Policy the page needs (its own scripts by their hashes).
struct ViewPage {
    const MadeView* view = nullptr;
    lumiver_search::DocumentRow document;
    std::string query;
    std::string documentLink;
    std::vector<std::int32_t> hitPages;
    std::vector<std::string> labels;  // of hitPages
};
std::string ViewHtml(const ViewPage& page, std::string* policy);

// The policy of every page but the view: nothing but the server's own style
// sheet and pictures, no script, no frames, forms only to the server.
extern const char kPolicy[];
// The policy of a highlight file: a browser's own styles to show it, nothing
// else.
extern const char kFilePolicy[];

}  // namespace lumiver_serve
