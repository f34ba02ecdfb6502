// lumiver-view find: the highlight file a search engine would write for a
// phrase, counted as the reference viewer's document model counts.
#include <cstdio>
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

}  // namespace

int Find(const FindOptions& options) {
    const std::string color = !options.color.empty() && options.color[0] == '#' ? options.color.substr(1)
                                                                                 : options.color;
    if (!color.empty() && !IsColor(color)) {
        ReportBadInput("--color " + options.color + ": not six hexadecimal digits");
        return kExitBadInput;
    }
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(options.document, &error);
    if (!document) {
        ReportBadInput(options.document + ": " + error);
        return kExitBadInput;
    }
    const bool words = options.units == "words";
    const std::vector<orvhost::PhraseHit> found = orvhost::FindPhrase(
        *document, options.phrase, words ? orvhost::Selection::Unit::kWords : orvhost::Selection::Unit::kCharacters);

    std::string body = "<Body Units=" + options.units;
    if (!color.empty()) body += " color=#" + color;
    if (!options.mode.empty()) body += " mode=" + options.mode;
    body += " version=2>";
    std::string file = "<XML>\n" + body + "\n<highlights>\n";
    std::size_t written = 0;
    for (const orvhost::PhraseHit& hit : found) {
        if (hit.position > kLastPosition || hit.length > kLongestLength) continue;
        file += "<loc pg=" + std::to_string(hit.page) + " pos=" + std::to_string(hit.position) +
                " len=" + std::to_string(hit.length) + " />\n";
        ++written;
    }
    file += "</highlights>\n</Body>\n</XML>\n";
    if (written < found.size()) {
        std::fprintf(stderr, "lumiver-view: %zu occurrences lie beyond position %u of their page, "
                     "which a highlight file cannot name; left out\n", found.size() - written, kLastPosition);
    }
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
