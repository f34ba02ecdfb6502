// lumiver-view find: the highlight file a search engine would write for one
// phrase or several, counted as the reference viewer's document model counts.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "commands.h"
#include "tool_common.h"
#include "common/highlight_writer.h"
#include "words.h"
#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"

namespace lumiver_view {
namespace {

using json = nlohmann::ordered_json;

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

bool Writable(const orvhost::PhraseHit& hit) {
    return hit.position <= lumiver_tools::kLastPosition && hit.length <= lumiver_tools::kLongestLength;
}

// Occurrences a highlight file can name, by page.
std::map<std::int32_t, std::size_t> ByPage(const std::vector<orvhost::PhraseHit>& hits) {
    std::map<std::int32_t, std::size_t> pages;
    for (const orvhost::PhraseHit& hit : hits) {
        if (Writable(hit)) ++pages[hit.page];
    }
    return pages;
}

std::size_t Total(const std::map<std::int32_t, std::size_t>& pages) {
    std::size_t total = 0;
    for (const auto& [page, count] : pages) total += count;
    return total;
}

json PerPageJson(const std::map<std::int32_t, std::size_t>& pages) {
    json list = json::array();
    for (const auto& [page, count] : pages) list.push_back({{"page", page}, {"occurrences", count}});
    return list;
}

std::string Quoted(const std::string& phrase) { return "\"" + phrase + "\""; }

// What a page has instead of a word the phrase did not find as typed: said
// when the phrase found nothing, or when the word stands in other forms more
// often than the phrase was found. A phrase of several words that found
// nothing has every word counted, so that the missing one shows.
std::vector<std::string> Hints(const orvhost::PhraseFindings& found) {
    std::vector<std::string> lines;
    const std::size_t hits = found.hits.size();
    for (const orvhost::WordForms& forms : found.words) {
        const std::size_t other = forms.asPageWords + forms.afterElision;
        const bool unmatched = other > 0 && (hits == 0 || other > hits);
        if (!unmatched && !(hits == 0 && found.words.size() > 1)) continue;
        std::string line = forms.word + ": " + std::to_string(forms.asOneWord) + " as one word";
        if (forms.asPageWords > 0) {
            line += "; " + std::to_string(forms.asPageWords) + " as the page words " + forms.pageWords +
                    " (first on page " + std::to_string(forms.pageWordsPage) + ")";
        }
        if (forms.afterElision > 0) {
            line += "; " + std::to_string(forms.afterElision) + " after an elision apostrophe, as in " + forms.elided +
                    " (first on page " + std::to_string(forms.elidedPage) + "; --after-elision finds them)";
        }
        lines.push_back(line);
    }
    return lines;
}

json FormsJson(const orvhost::WordForms& forms) {
    return {{"word", forms.word},
            {"asOneWord", forms.asOneWord},
            {"asPageWords", forms.asPageWords},
            {"pageWords", forms.asPageWords > 0 ? json(forms.pageWords) : json(nullptr)},
            {"afterElision", forms.afterElision},
            {"elided", forms.afterElision > 0 ? json(forms.elided) : json(nullptr)}};
}

}  // namespace

int Find(const FindOptions& options) {
    std::vector<std::string> phrases = options.phrases;
    if (options.phraseGiven) phrases.insert(phrases.begin(), options.phrase);
    if (phrases.empty()) return Refuse("find: phrase: missing (lumiver-view find --help)");
    const std::string color = !options.color.empty() && options.color[0] == '#' ? options.color.substr(1)
                                                                                 : options.color;
    if (!color.empty() && !IsColor(color)) return Refuse("--color " + options.color + ": not six hexadecimal digits");
    orvhost::MatchOptions match;
    match.words = options.substring ? orvhost::WordMatch::kSubstring : orvhost::WordMatch::kWhole;
    match.matchCase = options.matchCase;
    match.ignoreDiacritics = options.ignoreDiacritics;
    match.anyWord = options.anyWord;
    match.afterElision = options.afterElision;
    for (const std::string& phrase : phrases) {
        if (const std::string problem = orvhost::PhraseProblem(phrase, match); !problem.empty()) {
            return Refuse(phrases.size() == 1 ? "find: " + problem : "find: " + Quoted(phrase) + ": " + problem);
        }
    }
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(options.document, &error);
    if (!document) return Refuse(options.document + ": " + error);
    const bool words = options.units == "words";
    std::vector<orvhost::PhraseFindings> findings;
    {
        Progress progress("find: reading pages", static_cast<std::uint64_t>(document->pageCount()), "page");
        findings = orvhost::FindPhrases(ProgressSource(*document, progress), phrases,
                                        words ? orvhost::Selection::Unit::kWords
                                              : orvhost::Selection::Unit::kCharacters,
                                        match, true);
    }
    // One file for every phrase: the hits in page and reading order, a hit
    // two phrases found written once.
    std::vector<orvhost::PhraseHit> all;
    for (const orvhost::PhraseFindings& found : findings) all.insert(all.end(), found.hits.begin(), found.hits.end());
    const auto order = [](const orvhost::PhraseHit& h) { return std::make_tuple(h.page, h.position, h.length); };
    std::stable_sort(all.begin(), all.end(),
                     [&](const orvhost::PhraseHit& a, const orvhost::PhraseHit& b) { return order(a) < order(b); });
    all.erase(std::unique(all.begin(), all.end(),
                          [&](const orvhost::PhraseHit& a, const orvhost::PhraseHit& b) { return order(a) == order(b); }),
              all.end());

    lumiver_tools::HighlightFileForm form;
    form.words = words;
    form.color = color;
    form.mode = options.mode == "active" ? "active" : "";
    const lumiver_tools::WrittenHighlights file = lumiver_tools::WriteHighlightFile(all, form);
    const std::string text = options.key.empty() ? file.text : lumiver_tools::AsOpenParameter(options.key, file.text);
    if (options.json) {
        json list = json::array();
        for (std::size_t k = 0; k < phrases.size(); ++k) {
            const std::map<std::int32_t, std::size_t> pages = ByPage(findings[k].hits);
            json forms = json::array();
            for (const orvhost::WordForms& word : findings[k].words) forms.push_back(FormsJson(word));
            list.push_back({{"phrase", phrases[k]},
                            {"occurrences", Total(pages)},
                            {"pages", pages.size()},
                            {"perPage", PerPageJson(pages)},
                            {"words", std::move(forms)}});
        }
        const json out = {{"document", options.document},
                          {"units", options.units},
                          {"occurrences", file.hits},
                          {"pages", file.pages},
                          {"perPage", PerPageJson(ByPage(all))},
                          {"leftOut", file.leftOut},
                          {"phrases", std::move(list)},
                          {options.key.empty() ? "highlights" : "openParameter", text}};
        WriteStandardOutput(out.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    } else {
        WriteStandardOutput(text);
    }
    const int status = FinishStandardOutput(kExitDone);
    if (status != kExitDone) return status;
    if (file.leftOut != 0) {
        ReportBadInput(Count(file.leftOut, "occurrence") + " beyond position " +
                       std::to_string(lumiver_tools::kLastPosition) +
                       " of their page: left out, as a highlight file cannot name them");
    }
    std::string said;
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        const std::string prefix = phrases.size() == 1 ? "" : Quoted(phrases[k]) + ": ";
        for (const std::string& hint : Hints(findings[k])) said += prefix + hint + "\n";
        if (phrases.size() > 1) {
            const std::map<std::int32_t, std::size_t> pages = ByPage(findings[k].hits);
            said += prefix + Count(Total(pages), "occurrence") + " on " + Count(pages.size(), "page") + "\n";
        }
    }
    said += Count(file.hits, "occurrence") + " on " + Count(file.pages, "page") + (phrases.size() > 1 ? " in all" : "") + "\n";
    std::fputs(said.c_str(), stderr);
    return status;
}

}  // namespace lumiver_view
