// lumiver-search: an index of many PDF documents in one file, searched in
// milliseconds, that writes for each result the highlight file the plug-in
// reads (`lumiver-search --help` lists the verbs; docs/search.md has the
// index's schema and the query rules).
//
//   lumiver-search index DB PATH...        add new and changed documents
//   lumiver-search search DB QUERY         documents ranked, with snippets
//   lumiver-search highlights DB DOCUMENT QUERY
//                                          the highlight file of one result
//   lumiver-search serve DB                the search page, over HTTP
#include <iterator>

#include "verbs.h"

namespace lumiver_search {
namespace {

constexpr char kTool[] = "lumiver-search";

const Verb kVerbs[] = {
    {"index",
     "Index PDF documents (files, and folders searched for *.pdf) into the index DB: only new and changed ones "
     "are read; each document is one transaction.",
     DeclareIndex, RunIndex},
    {"search",
     "Search the index: the documents where every word and quoted phrase of the query occurs, best first, with "
     "their hits, pages and snippets.",
     DeclareSearch, RunSearch},
    {"highlights",
     "Write the highlight file of a query's hits in one indexed document, from the index alone, as "
     "lumiver-view find writes it.",
     DeclareHighlights, RunHighlights},
    {"serve",
     "Serve a search page over the index on this machine: results with marked snippets, each shown as the "
     "plug-in shows it, its highlight file and its PDF.",
     DeclareServe, RunServe},
};

}  // namespace
}  // namespace lumiver_search

int main(int argc, char** argv) {
    using namespace lumiver_search;
    lumiver_tools::VerbTable table{
        kTool,
        "An index of PDF documents in one file, searched in milliseconds, that writes the highlight file of each "
        "result as the plug-in reads it.",
        "verb", kVerbs, std::size(kVerbs)};
    table.faultMeaning = "a document could not be read (reported, stored as failed, the rest indexed)";
    table.unusableExamples = "missing or unusable index, unknown document, a query without words, bad option";
    return lumiver_tools::RunVerbs(table, argc, argv);
}
