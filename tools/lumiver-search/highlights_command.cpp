// lumiver-search highlights DB DOCUMENT QUERY: the highlight file of a
// query's hits in one indexed document, from the index alone (the PDF is not
// opened), written as `lumiver-view find` writes it.
#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>

#include "common/highlight_writer.h"
#include "open_index.h"
#include "searcher.h"

namespace lumiver_search {
namespace {

struct {
    std::string database;
    std::string document;
    std::string query;
    std::string units = "characters";
    bool substring = false;
    std::string color;
    std::string mode = "active";  // scroll to the first hits, or "passive"
    std::string key;
    bool json = false;
} gOptions;

bool IsColor(const std::string& color) {
    if (color.size() != 6) return false;
    for (char c : color) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The document named by its id or its path as indexed (or that path from
// where the user stands).
std::optional<DocumentRow> Named(Database& db, const std::string& name) {
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        name.size() < 18) {
        if (std::optional<DocumentRow> row = db.documentById(std::stoll(name))) return row;
    }
    if (std::optional<DocumentRow> row = db.documentByPath(name)) return row;
    return db.documentByPath(std::filesystem::absolute(name).lexically_normal().string());
}

int Highlights() {
    const std::string color = !gOptions.color.empty() && gOptions.color[0] == '#' ? gOptions.color.substr(1)
                                                                                   : gOptions.color;
    if (!color.empty() && !IsColor(color)) {
        ReportBadInput("highlights: --color " + gOptions.color + ": not six hexadecimal digits");
        return kExitBadInput;
    }
    const std::optional<std::vector<std::string>> phrases = ReadQuery("highlights", gOptions.query);
    if (!phrases) return kExitBadInput;
    const std::unique_ptr<Database> db = OpenIndex(gOptions.database);
    if (!db) return kExitBadInput;
    const bool words = gOptions.units == "words";
    std::vector<orvhost::PhraseHit> hits;
    DocumentRow document;
    try {
        const std::optional<DocumentRow> row = Named(*db, gOptions.document);
        if (!row) {
            Complain(gOptions.document, "not in the index");
            return kExitBadInput;
        }
        if (row->failed) {
            Complain(gOptions.document, "could not be indexed: " + row->error);
            return kExitBadInput;
        }
        document = *row;
        Searcher searcher(*db, *phrases, gOptions.substring ? orvhost::WordMatch::kSubstring : orvhost::WordMatch::kWhole);
        hits = searcher.hitsIn(document, words ? orvhost::Selection::Unit::kWords : orvhost::Selection::Unit::kCharacters);
    } catch (const DatabaseError& e) {
        Complain(gOptions.database, e.message);
        return kExitBadInput;
    }
    lumiver_tools::HighlightFileForm form;
    form.words = words;
    form.color = color;
    form.mode = gOptions.mode == "active" ? "active" : "";
    const lumiver_tools::WrittenHighlights file = lumiver_tools::WriteHighlightFile(hits, form);
    if (file.leftOut != 0) {
        ReportBadInput(Count(file.leftOut, "occurrence") + " beyond position " +
                       std::to_string(lumiver_tools::kLastPosition) +
                       " of their page: left out, as a highlight file cannot name them");
    }
    const std::string text = gOptions.key.empty() ? file.text : lumiver_tools::AsOpenParameter(gOptions.key, file.text);
    if (gOptions.json) {
        nlohmann::json out;
        out["id"] = document.id;
        out["path"] = document.path;
        out["query"] = gOptions.query;
        out["units"] = gOptions.units;
        out["hits"] = nlohmann::json::array();
        for (const orvhost::PhraseHit& hit : hits) {
            if (hit.position > lumiver_tools::kLastPosition || hit.length > lumiver_tools::kLongestLength) continue;
            out["hits"].push_back({{"page", hit.page}, {"position", hit.position}, {"length", hit.length}});
        }
        out["file"] = text;
        WriteStandardOutput(out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } else {
        WriteStandardOutput(text);
    }
    const int status = FinishStandardOutput(kExitDone);
    if (status != kExitDone) return status;
    std::fprintf(stderr, "%s on %s\n", Count(file.hits, "occurrence").c_str(), Count(file.pages, "page").c_str());
    return status;
}

}  // namespace

void DeclareHighlights(CLI::App& command) {
    command.add_option("DB", gOptions.database, "the index file")->required();
    command.add_option("DOCUMENT", gOptions.document, "the document: its path as indexed, or its id (search --json)")
        ->required();
    command.add_option("QUERY", gOptions.query, "words and \"quoted phrases\"; every occurrence of each is a hit")
        ->required();
    command.add_option("--units", gOptions.units, "count hits in characters or in words")
        ->check(OneOf({"characters", "words"}))
        ->capture_default_str();
    command.add_flag("--substring", gOptions.substring,
                     "let a phrase's first word end a page word, its last begin one, and a lone word lie inside one");
    command.add_option("--color", gOptions.color, "the hits' color, six hexadecimal digits (RRGGBB)");
    command.add_option("--mode", gOptions.mode,
                       "active (the default): the viewer scrolls to the first hits (mode=active); passive: it does "
                       "not (no mode in the file)")
        ->check(OneOf({"active", "passive"}));
    command.add_option("--key", gOptions.key,
                       "print the open parameter for this key (KEY=file on one line) instead of the file")
        ->check(OneOf({"xml", "orvakiv"}));
    command.add_flag("--json", gOptions.json, "print { \"id\", \"path\", \"query\", \"units\", \"hits\", \"file\" }");
    command.footer(std::string(kQueryRules) +
                   "For a query of one word or phrase the file is the one lumiver-view find writes for it on the\n"
                   "PDF; for several, every occurrence of each, in page and position order, one entry a position.\n"
                   "The occurrences and pages are counted on standard error.\n\n" +
                   ExitStatusHelp());
}

int RunHighlights() { return Highlights(); }

}  // namespace lumiver_search
