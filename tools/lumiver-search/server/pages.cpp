/*
 * Builds whole HTML pages as strings from data the caller has already gathered; nothing here reads
 * the index or a file. The results and refusal pages are put together from a shared head and
 * search box, while the view starts from a finished report and edits its text step by step. The
 * address helpers return plain addresses, which are escaped where they enter an attribute. Lists
 * that belong together, such as results and their links, are matched by index, so the caller must
 * fill them in step.
 */
#include "pages.h"


#include "web_text.h"

namespace lumiver_serve {
namespace {

// Only 1 takes the bare noun: "0 hits", "1 hit", "2 hits".
std::string Plural(std::size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Takes the title unescaped and ends after </head>, so the caller opens the body itself.
std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           Html(title) + "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n"
           "<link rel=\"icon\" href=\"/icon.svg\" type=\"image/svg+xml\">\n</head>\n";
}

std::string SearchBox(const std::string& query) {
    return "<header class=\"search\"><a class=\"home\" href=\"/\">Lumiver search</a>"
           "<form action=\"/search\" method=\"get\" role=\"search\">"
           "<input type=\"search\" name=\"q\" id=\"q\" value=\"" +
           Html(query) +
           "\" aria-label=\"words and &quot;quoted phrases&quot;\" autofocus>"
           " <button type=\"submit\">Search</button></form></header>\n";
}

// The first page has no page parameter, so the link back from page 2 is the same address the
// search form produces, apart from how the query is encoded.
std::string SearchAddress(const std::string& query, std::size_t page) {
    return "/search?q=" + PercentEncoded(query) + (page > 1 ? "&page=" + std::to_string(page) : "");
}

std::string ViewAddress(std::int64_t id, const std::string& query) {
    return "/view?doc=" + std::to_string(id) + "&q=" + PercentEncoded(query);
}

std::string HighlightsAddress(std::int64_t id, const std::string& query) {
    return "/highlights?doc=" + std::to_string(id) + "&q=" + PercentEncoded(query);
}

// The snippet's text with its hits in <mark>.
std::string MarkedSnippet(const lumiver_search::Snippet& snippet) {
    // The marks are byte ranges in the unescaped text, end not included, so the text is cut first
    // and each piece escaped after; escaping first would shift the offsets. In "red car" the mark
    // 0 to 3 gives "<mark>red</mark> car".
    std::string out;
    std::size_t at = 0;
    for (const auto& [from, to] : snippet.marks) {
        // A range that starts before the end of the last one, runs backwards or passes the end of
        // the text is left out; its text still appears, unmarked. After 0 to 3, a range 2 to 5 is
        // dropped because 2 is less than 3.
        if (from < at || to < from || to > snippet.text.size()) continue;
        out += Html(snippet.text.substr(at, from - at)) + "<mark>" + Html(snippet.text.substr(from, to - from)) +
               "</mark>";
        at = to;
    }
    return out + Html(snippet.text.substr(at));
}

}  // namespace

// The server sets this as a default header, and the handlers of views and highlight files replace
// it.
const char kPolicy[] =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";

// A bare sandbox, with no allowances after it, also turns off scripts and forms and gives the file
// an origin of its own.
const char kFilePolicy[] = "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; sandbox";

// A page with a marked line.
const char kIcon[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect x=\"1\" y=\"1\" width=\"14\" "
    "height=\"14\" fill=\"#fff\" stroke=\"#555\"/><rect x=\"3\" y=\"6\" width=\"10\" height=\"3\" "
    "fill=\"#ffd000\"/></svg>\n";

// The view links this sheet too, so a rule for a plain element such as body or mark also reaches
// the report wherever the report has no rule of its own.
const char kStyleSheet[] = R"(body { font-family: sans-serif; margin: 0; color: #222; line-height: 1.4; }
header.search { display: flex; gap: 1em; align-items: center; padding: 0.8em 1.5em; background: #f3f3f3;
  border-bottom: 1px solid #ddd; }
header.search .home { font-weight: bold; color: #222; text-decoration: none; }
header.search form { flex: 1; display: flex; gap: 0.4em; max-width: 40em; }
header.search input { flex: 1; font-size: 1.05em; padding: 0.3em 0.5em; }
header.search button { font-size: 1.05em; }
main { padding: 0.5em 1.5em 2em; max-width: 60em; }
.count { color: #555; }
ol.results { padding-left: 1.5em; }
.result { margin-bottom: 1.4em; }
.result h2 { font-size: 1.15em; margin: 0; }
.result .path { color: #176b2c; font-size: 0.9em; margin: 0.1em 0; word-break: break-all; }
.result .hits { margin: 0.1em 0; font-size: 0.95em; }
.result ul.snippets { list-style: none; padding: 0; margin: 0.2em 0; }
.result ul.snippets li { margin: 0.15em 0; }
.result .page { color: #666; font-size: 0.9em; margin-right: 0.4em; }
.result .links { font-size: 0.9em; margin: 0.2em 0; }
mark { background: #ffe26a; padding: 0 0.1em; }
nav.pages { margin-top: 1em; display: flex; gap: 1.5em; }
.refusal { border-left: 4px solid #c33; padding: 0.3em 1em; background: #fbeaea; }
nav.view-bar { padding: 0.6em 1.5em; background: #f3f3f3; border-bottom: 1px solid #ddd; margin: -1.5em -1.5em 1em; }
nav.view-bar a { margin-right: 1.2em; }
nav.view-bar .hit-pages { color: #555; }
)";

std::string PageName(std::int32_t page, const std::string& label) {
    // Widened before adding 1, so that the largest 32-bit page does not overflow. A label that
    // only repeats the number is left out: page 2 with the label "3" is "page 3". The result is
    // not escaped.
    const std::string number = std::to_string(static_cast<std::int64_t>(page) + 1);
    return "page " + number + (label.empty() || label == number ? "" : " (" + label + ")");
}

std::string DocumentLink(std::int64_t id, const std::string& highlights) {
    // Each line break becomes one space and spaces at the end are dropped, so "a\nb\n" becomes "a
    // b"; a file of nothing but breaks ends up empty.
    std::string oneLine = highlights;
    for (char& c : oneLine) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!oneLine.empty() && oneLine.back() == ' ') oneLine.pop_back();
    // What follows the # stays in the browser and is not sent with the request, so the length of
    // the file does not lengthen the request.
    return "/document/" + std::to_string(id) + "#xml=" + PercentEncoded(oneLine);
}

std::string SearchPage(const ResultsPage& page) {
    std::string out = Head(page.query.empty() ? "Lumiver search" : page.query + " - Lumiver search");
    out += "<body>\n" + SearchBox(page.query) + "<main>\n";
    // Without a query only the document count is used; the other fields may keep their defaults.
    if (page.query.empty()) {
        out += "<p class=\"count\">" + Plural(static_cast<std::size_t>(page.documents), "document") +
               " indexed. A query is words and &quot;quoted phrases&quot;; a document matches when every one "
               "of them occurs in it.</p>\n";
        return out + "</main>\n</body>\n</html>\n";
    }
    // Page 3 starts at (3 - 1) * 20 + 1 = 41, and with 5 results the line reads "Documents 41 to
    // 45". The page must be at least 1, because the subtraction is unsigned and would wrap at 0.
    const std::size_t first = (page.page - 1) * kResultsPerPage + 1;
    // An empty first page means that nothing matched; an empty later page means that the results
    // ended earlier, and it still gets its link back below.
    if (page.results.empty()) {
        out += "<p class=\"count\" id=\"count\">" +
               std::string(page.page == 1 ? "No document holds every word and phrase of " :
                                            "No further documents for ") +
               "&ldquo;" + Html(page.query) + "&rdquo;.</p>\n";
    } else {
        out += "<p class=\"count\" id=\"count\">Documents " + std::to_string(first) + " to " +
               std::to_string(first + page.results.size() - 1) + " for &ldquo;" + Html(page.query) +
               "&rdquo;, best first.</p>\n<ol class=\"results\" start=\"" + std::to_string(first) + "\">\n";
        for (std::size_t i = 0; i < page.results.size(); ++i) {
            const lumiver_search::DocumentResult& r = page.results[i];
            out += "<li class=\"result\">\n<h2><a class=\"view\" href=\"" + Html(ViewAddress(r.document.id, page.query)) +
                   "\">" + Html(r.document.title) + "</a></h2>\n<p class=\"path\">" + Html(r.document.path) +
                   "</p>\n<p class=\"hits\">" + Plural(r.hits, "hit") + " on " + Plural(r.pages.size(), "page") + ":";
            for (std::size_t p = 0; p < r.pages.size(); ++p) {
                // The outer list must have an entry for each result, as it is not checked; a
                // missing label within it counts as empty.
                const std::string& label = p < page.pageLabels[i].size() ? page.pageLabels[i][p] : std::string();
                // Drops the five characters of "page ", since the line already says "pages": "page
                // 3 (iii)" becomes "3 (iii)". A change to the start of PageName must be matched
                // here.
                out += std::string(p == 0 ? " " : ", ") + Html(PageName(r.pages[p], label).substr(5));
            }
            out += "</p>\n<ul class=\"snippets\">\n";
            for (const lumiver_search::Snippet& s : r.snippets) {
                out += "<li><span class=\"page\">" + Html(PageName(s.page, s.label)) + "</span>" + MarkedSnippet(s) +
                       "</li>\n";
            }
            out += "</ul>\n<p class=\"links\"><a class=\"view\" href=\"" + Html(ViewAddress(r.document.id, page.query)) +
                   "\">view the hits</a> &middot; <a class=\"document\" href=\"" + Html(page.documentLinks[i]) +
                   "\">the PDF, opening on its hits in the viewer with the plug-in</a> &middot; "
                   "<a class=\"highlights\" href=\"" + Html(HighlightsAddress(r.document.id, page.query)) +
                   "\">highlight file</a></p>\n</li>\n";
        }
        out += "</ol>\n";
    }
    if (page.page > 1 || page.more) {
        out += "<nav class=\"pages\">";
        if (page.page > 1) {
            out += "<a rel=\"prev\" href=\"" + Html(SearchAddress(page.query, page.page - 1)) + "\">&larr; Earlier results</a>";
        }
        if (page.more) {
            out += "<a rel=\"next\" href=\"" + Html(SearchAddress(page.query, page.page + 1)) + "\">Later results &rarr;</a>";
        }
        out += "</nav>\n";
    }
    return out + "</main>\n</body>\n</html>\n";
}

// The status given here is only written into the page; the caller sets the status of the response.
std::string RefusalPage(int status, const std::string& title, const std::string& why, const std::string& query) {
    return Head(title + " - Lumiver search") + "<body>\n" + SearchBox(query) + "<main>\n<h1>" +
           Html(title) + "</h1>\n<p class=\"refusal\" id=\"why\" data-status=\"" + std::to_string(status) + "\">" +
           Html(why) + "</p>\n</main>\n</body>\n</html>\n";
}

std::string ViewHtml(const ViewPage& page, std::string* policy) {
    // A copy, so the report kept in the view stays as it was. The edits below have an order: the
    // script hashes come last, because they must match the final text.
    std::string html = page.view->report;
    // The report's own policy is written for a file opened from the disk
    // (pictures from file:); served, the response's policy takes its place.
    const std::string ownPolicy = "<meta http-equiv=\"Content-Security-Policy\"";
    // The search goes on from the same offset, because the erased text has closed up and what
    // followed now starts there.
    for (std::size_t at = html.find(ownPolicy); at != std::string::npos; at = html.find(ownPolicy, at)) {
        std::size_t end = html.find('>', at);
        // A tag without its ">" takes the rest of the report with it. A line break right after the
        // tag goes too, so no empty line stays behind.
        end = end == std::string::npos ? html.size() : end + 1;
        if (end < html.size() && html[end] == '\n') ++end;
        html.erase(at, end - at);
    }
    // The pictures at the server's addresses of this view.
    for (const std::string& name : page.view->pictures) {
        // The quotes on both sides make the name match whole: "p1.png" does not touch "xp1.png".
        // The new address has the form that the server's picture route takes apart into key and
        // name.
        const std::string from = "src=\"" + name + "\"";
        const std::string to = "src=\"/view/" + page.view->key + "/" + name + "\"";
        for (std::size_t at = html.find(from); at != std::string::npos; at = html.find(from, at + to.size())) {
            html.replace(at, from.size(), to);
        }
    }
    // The server's style sheet first, so that the report's own rules win
    // where both speak.
    if (const std::size_t head = html.find("<head>"); head != std::string::npos) {
        // 6 is the length of "<head>"; a report whose tag has attributes is not matched and goes
        // without the sheet and the icon.
        html.insert(head + 6, "\n<link rel=\"stylesheet\" href=\"/style.css\">\n"
                              "<link rel=\"icon\" href=\"/icon.svg\" type=\"image/svg+xml\">");
    }
    // Leads to the first page of results, whichever page the reader came from.
    std::string bar = "<nav class=\"view-bar\"><a id=\"back\" href=\"" + Html(SearchAddress(page.query, 1)) +
                      "\">&larr; Results for &ldquo;" + Html(page.query) + "&rdquo;</a><a id=\"highlight-file\" href=\"" +
                      Html(HighlightsAddress(page.document.id, page.query)) +
                      "\">highlight file</a><a id=\"document\" href=\"" + Html(page.documentLink) +
                      "\">the PDF with its hits</a><span class=\"hit-pages\">" + Html(page.document.title) + ": ";
    if (page.hitPages.empty()) {
        bar += "no hits";
    } else {
        bar += "hits on ";
        for (std::size_t i = 0; i < page.hitPages.size(); ++i) {
            // The labels are read by the same index without a check, so there must be one for each
            // page with hits, empty if need be.
            bar += (i == 0 ? "" : ", ") + Html(PageName(page.hitPages[i], page.labels[i]));
        }
        // With 12 pages of hits and 10 shown, all 12 are named and "(pictures of the first 10)"
        // follows.
        if (page.hitPages.size() > page.view->pagesShown) {
            bar += " (pictures of the first " + std::to_string(page.view->pagesShown) + ")";
        }
    }
    bar += "</span></nav>\n";
    if (const std::size_t body = html.find("<body>"); body != std::string::npos) {
        // The bar goes on the line after the body tag, or straight after the tag (6 characters)
        // when no line break follows it.
        const std::size_t after = html.find('\n', body);
        html.insert(after == std::string::npos ? body + 6 : after + 1, bar);
    }
    // Its scripts are the report's own, allowed by their hashes; the style
    // attributes that place the hits' outlines need inline style.
    std::string scripts;
    for (std::size_t at = html.find("<script>"); at != std::string::npos; at = html.find("<script>", at)) {
        // Skips the 8 characters of "<script>". A browser hashes exactly what stands between the
        // tags, white space included, so one changed byte afterwards would stop that script from
        // running.
        at += 8;
        const std::size_t end = html.find("</script>", at);
        if (end == std::string::npos) break;
        scripts += " 'sha256-" + Sha256Base64(std::string_view(html).substr(at, end - at)) + "'";
        at = end;
    }
    *policy = "default-src 'none'; style-src 'self' 'unsafe-inline'; img-src 'self'; script-src" +
              (scripts.empty() ? std::string(" 'none'") : scripts) +
              "; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
    return html;
}

}  // namespace lumiver_serve
