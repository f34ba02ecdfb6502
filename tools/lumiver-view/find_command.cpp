// lumiver-view find: the highlight file a search engine would write for a
// phrase, counted as the reference viewer's document model counts.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "tool_common.h"
#include "common/highlight_writer.h"
#include "words.h"
#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"

namespace lumiver_view {
namespace {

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
    lumiver_tools::HighlightFileForm form;
    form.words = words;
    form.color = color;
    form.mode = options.mode;
    const lumiver_tools::WrittenHighlights file = lumiver_tools::WriteHighlightFile(found, form);
    if (file.leftOut != 0) {
        ReportBadInput(Count(file.leftOut, "occurrence") + " beyond position " +
                       std::to_string(lumiver_tools::kLastPosition) +
                       " of their page: left out, as a highlight file cannot name them");
    }
    WriteStandardOutput(options.key.empty() ? file.text : lumiver_tools::AsOpenParameter(options.key, file.text));
    const int status = FinishStandardOutput(kExitDone);
    if (status != kExitDone) return status;
    std::fprintf(stderr, "%s on %s\n", Count(file.hits, "occurrence").c_str(), Count(file.pages, "page").c_str());
    return status;
}

}  // namespace lumiver_view
