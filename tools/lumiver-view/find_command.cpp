// lumiver-view find: the highlight file a search engine would write for a
// phrase, counted as the reference viewer's document model counts.
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "commands.h"
#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"

namespace lumiver_view {
namespace {

// The format keeps a position in 16 bits, and reads all ones as no
// position; a length is 16 bits too.
constexpr std::uint32_t kLastPosition = 0xFFFE;
constexpr std::uint32_t kLongestLength = 0xFFFF;

bool IsColor(const std::string& color) {
    if (color.size() != 6) return false;
    for (char c : color) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// One line on standard error: "lumiver-view: find: <why>".
int Refuse(const std::string& why) {
    std::fprintf(stderr, "lumiver-view: find: %s\n", why.c_str());
    return kExitBadInput;
}

// "1 occurrence on 1 page", "19 occurrences on 9 pages".
std::string Counted(std::size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

void ReportBadInput(const std::string& what) { std::fprintf(stderr, "lumiver-view: %s\n", what.c_str()); }

int Find(const FindOptions& options) {
    const std::string color = !options.color.empty() && options.color[0] == '#' ? options.color.substr(1)
                                                                                 : options.color;
    if (!color.empty() && !IsColor(color)) return Refuse("--color " + options.color + ": not six hexadecimal digits");
    if (const std::string problem = orvhost::PhraseProblem(options.phrase); !problem.empty()) return Refuse(problem);
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(options.document, &error);
    if (!document) return Refuse(options.document + ": " + error);
    const bool words = options.units == "words";
    const std::vector<orvhost::PhraseHit> found =
        orvhost::FindPhrase(*document, options.phrase,
                            words ? orvhost::Selection::Unit::kWords : orvhost::Selection::Unit::kCharacters,
                            options.substring ? orvhost::WordMatch::kSubstring : orvhost::WordMatch::kWhole);

    std::string body = "<Body Units=" + options.units;
    if (!color.empty()) body += " color=#" + color;
    if (!options.mode.empty()) body += " mode=" + options.mode;
    body += " version=2>";
    std::string file = "<XML>\n" + body + "\n<highlights>\n";
    std::size_t written = 0;
    std::set<std::int32_t> pages;
    for (const orvhost::PhraseHit& hit : found) {
        if (hit.position > kLastPosition || hit.length > kLongestLength) continue;
        file += "<loc pg=" + std::to_string(hit.page) + " pos=" + std::to_string(hit.position) +
                " len=" + std::to_string(hit.length) + " />\n";
        ++written;
        pages.insert(hit.page);
    }
    file += "</highlights>\n</Body>\n</XML>\n";
    if (written < found.size()) {
        std::fprintf(stderr,
                     "lumiver-view: find: %zu occurrences lie beyond position %u of their page, "
                     "which a highlight file cannot name; left out\n",
                     found.size() - written, kLastPosition);
    }
    std::fprintf(stderr, "%s on %s\n", Counted(written, "occurrence").c_str(),
                 Counted(pages.size(), "page").c_str());
    if (options.key.empty()) {
        std::fputs(file.c_str(), stdout);
    } else {
        // The open parameter as the viewer is handed it: key and value. The
        // format reads a line break and a space alike.
        for (char& c : file) {
            if (c == '\n') c = ' ';
        }
        std::printf("%s=%s\n", options.key.c_str(), file.c_str());
    }
    return kExitDone;
}

}  // namespace lumiver_view
