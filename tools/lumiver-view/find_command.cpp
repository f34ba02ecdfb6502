// lumiver-view find: the highlight file a search engine would write for a
// phrase, counted as the reference viewer's document model counts.
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "commands.h"
#include "progress.h"
#include "words.h"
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

// One line on standard error, "lumiver-view: WHAT: WHY"; status 2.
int Refuse(const std::string& message) {
    ReportBadInput(message);
    return kExitBadInput;
}

// The document as the search reads it, saying page by page how far it is.
class ProgressSource final : public orvhost::DocumentSource {
public:
    ProgressSource(const orvhost::DocumentSource& document, Progress& progress)
        : document_(document), progress_(progress) {}
    std::int32_t pageCount() const override { return document_.pageCount(); }
    const orvhost::PageLayout& page(std::int32_t number) const override {
        progress_.advance(static_cast<std::uint64_t>(number) + 1);
        return document_.page(number);
    }

private:
    const orvhost::DocumentSource& document_;
    Progress& progress_;
};

}  // namespace


int Find(const FindOptions& options) {
    const std::string color = !options.color.empty() && options.color[0] == '#' ? options.color.substr(1)
                                                                                 : options.color;
    if (!color.empty() && !IsColor(color)) return Refuse("--color " + options.color + ": not six hexadecimal digits");
    if (const std::string problem = orvhost::PhraseProblem(options.phrase); !problem.empty()) return Refuse("find: " + problem);
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(options.document, &error);
    if (!document) return Refuse(options.document + ": " + error);
    const bool words = options.units == "words";
    std::vector<orvhost::PhraseHit> found;
    {
        Progress progress("find: reading pages", static_cast<std::uint64_t>(document->pageCount()), "page");
        found = orvhost::FindPhrase(ProgressSource(*document, progress), options.phrase,
                                    words ? orvhost::Selection::Unit::kWords : orvhost::Selection::Unit::kCharacters,
                                    options.substring ? orvhost::WordMatch::kSubstring : orvhost::WordMatch::kWhole);
    }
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
        ReportBadInput(Count(found.size() - written, "occurrence") + " beyond position " +
                       std::to_string(kLastPosition) + " of their page: left out, as a highlight file cannot name them");
    }
    std::fprintf(stderr, "%s on %s\n", Count(written, "occurrence").c_str(), Count(pages.size(), "page").c_str());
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
