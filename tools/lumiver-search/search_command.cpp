// lumiver-search search DB QUERY: the documents where every word and phrase
// of the query occurs, best first, each with its hits, the pages they are on
// and snippets of its best pages.
#include "open_index.h"
#include "results_json.h"
#include "searcher.h"

namespace lumiver_search {
namespace {

// Bound to the options by DeclareSearch and read by Search, so parsing must come between the two;
// the values here are those of options not given.
struct {
    std::string database;
    std::string query;
    long long limit = 10;
    bool substring = false;
    bool json = false;
} gOptions;

constexpr std::size_t kSnippets = 3;

// Marks are byte offsets into the snippet's text, so the brackets go into a copy and the offsets
// stay valid. "the red fox" with the mark 4 to 7 becomes "the [red] fox".
std::string Marked(const Snippet& snippet) {
    std::string out;
    std::size_t at = 0;
    for (const auto& [from, to] : snippet.marks) {
        out += snippet.text.substr(at, from - at) + "[" + snippet.text.substr(from, to - from) + "]";
        at = to;
    }
    return out + snippet.text.substr(at);
}

// Results are numbered from 1, while pages are printed as stored, counted from 0.
std::string Text(const std::vector<DocumentResult>& results) {
    std::string out;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const DocumentResult& r = results[i];
        out += std::to_string(i + 1) + ". " + r.document.title + "\n   " + r.document.path + "\n   id " +
               std::to_string(r.document.id) + ", " + Count(r.hits, "hit") + " on " +
               Count(r.pages.size(), "page") + ":";
        for (std::int32_t page : r.pages) out += " " + std::to_string(page);
        out += "\n";
        for (const Snippet& snippet : r.snippets) {
            out += "   page " + std::to_string(snippet.page) +
                   (snippet.label.empty() ? "" : " (" + snippet.label + ")") + ": " + Marked(snippet) + "\n";
        }
    }
    return out;
}

// The query is checked before the index is opened, so a refused one costs no database work. The
// results are complete before any of them is written, so a database error leaves no partial list
// on standard output.
int Search() {
    const std::optional<std::vector<std::string>> phrases = ReadQuery("search", gOptions.query);
    if (!phrases) return kExitBadInput;
    const std::unique_ptr<Database> db = OpenIndex(gOptions.database);
    if (!db) return kExitBadInput;
    std::vector<DocumentResult> results;
    try {
        Searcher searcher(*db, *phrases, gOptions.substring ? orvhost::WordMatch::kSubstring : orvhost::WordMatch::kWhole);
        // The cast meets no negative number, as --limit is checked to lie between 1 and 1000000.
        results = searcher.search(static_cast<std::size_t>(gOptions.limit), kSnippets);
    } catch (const DatabaseError& e) {
        Complain(gOptions.database, e.message);
        return kExitBadInput;
    }
    WriteStandardOutput(gOptions.json ? SearchResultsJson(gOptions.query, gOptions.substring, results) : Text(results));
    const int status = FinishStandardOutput(kExitDone);
    // The count goes to standard error to keep standard output to the results alone, and only
    // after they were written without failure. Finding nothing is no failure: the status handed on
    // is kExitDone all the same.
    if (status == kExitDone && !gOptions.json) std::fprintf(stderr, "%s\n", Count(results.size(), "document").c_str());
    return status;
}

}  // namespace

// CLI11 keeps references to the fields and writes them when it parses, which works because
// gOptions lasts as long as the program.
void DeclareSearch(CLI::App& command) {
    command.add_option("DB", gOptions.database, "the index file")->required();
    command.add_option("QUERY", gOptions.query,
                       "words and \"quoted phrases\", all of which must occur; a query that begins with - goes "
                       "after --")
        ->required();
    command.add_option("--limit", gOptions.limit, "show at most this many documents")
        ->check(Between<long long>(1, 1000000))
        ->capture_default_str();
    command.add_flag("--substring", gOptions.substring,
                     "let a phrase's first word end a page word, its last begin one, and a lone word lie inside one");
    command.add_flag("--json", gOptions.json,
                     "print { \"query\", \"results\": [ { \"id\", \"path\", \"title\", \"score\", \"hits\", "
                     "\"pages\", \"pageCount\", \"snippets\" } ] } (docs/search.md)");
    command.footer(std::string(kQueryRules) +
                   "Documents are ranked by the sum of their hit pages' bm25 scores; pages are counted from 0,\n"
                   "as highlight files count them; [ ] mark the hits in a snippet.\n\n" + ExitStatusHelp());
}

int RunSearch() { return Search(); }

}  // namespace lumiver_search
