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
#include "verbs.h"
#include "tool_common.h"
#include "common/highlight_writer.h"
#include "words.h"
#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"

namespace lumiver_view {
namespace {

using json = nlohmann::ordered_json;

// Expects the bare digits: Find drops a leading # first, so "#ff8800" arrives here as "ff8800". An
// empty string fails the length test, which is why Find asks for a color only when one was given.
bool IsColor(const std::string& color) {
    if (color.size() != 6) return false;
    for (char c : color) {
        // isxdigit is undefined for a negative argument, and a plain char holding a byte above 127
        // can be negative; the cast keeps such input a plain "no".
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// One line on standard error, "lumiver-view: WHAT: WHY"; status 2.
int Refuse(const std::string& message) {
    // Returns the status so that a caller can report and leave in one statement. Find calls it
    // only before it writes to standard output, so a refused run prints no partial file.
    ReportMessage(message);
    return kExitBadInput;
}

// The document as the search reads it, saying page by page how far it is.
class ProgressSource final : public orvhost::DocumentSource {
public:
    // Keeps references, not copies: the document and the progress must both outlive this object.
    // Find passes it as a temporary, which lives until the FindPhrases call is over.
    ProgressSource(const orvhost::DocumentSource& document, Progress& progress)
        : document_(document), progress_(progress) {}
    std::int32_t pageCount() const override { return document_.pageCount(); }
    const orvhost::PageLayout& page(std::int32_t number) const override {
        // Pages are numbered from 0 here while the progress counts pages, hence the + 1: asking
        // for page 0 reports 1. The advance comes before the page is fetched, so the count
        // includes the page being worked on. It can be called from a const method because
        // progress_ is a reference.
        progress_.advance(static_cast<std::uint64_t>(number) + 1);
        return document_.page(number);
    }

private:
    const orvhost::DocumentSource& document_;
    Progress& progress_;
};

// Both limits are inclusive: a hit exactly at kLastPosition still counts. ByPage filters through
// this, so the counts by page and by phrase leave out hits that a highlight file cannot name.
bool Writable(const orvhost::PhraseHit& hit) {
    return hit.position <= lumiver_tools::kLastPosition && hit.length <= lumiver_tools::kLongestLength;
}

// Occurrences a highlight file can name, by page.
std::map<std::int32_t, std::size_t> ByPage(const std::vector<orvhost::PhraseHit>& hits) {
    // A page gets an entry only when it has a writable hit, so size() of the result is the number
    // of pages with occurrences, and the map's order gives the pages ascending. Hits on pages 4,
    // 1, 4 give {1: 1, 4: 2}.
    std::map<std::int32_t, std::size_t> pages;
    for (const orvhost::PhraseHit& hit : hits) {
        if (Writable(hit)) ++pages[hit.page];
    }
    return pages;
}

// Sums the counts, not the entries: {1: 1, 4: 2} gives 3 occurrences on 2 pages. An empty map
// gives 0.
std::size_t Total(const std::map<std::int32_t, std::size_t>& pages) {
    std::size_t total = 0;
    for (const auto& [page, count] : pages) total += count;
    return total;
}

json PerPageJson(const std::map<std::int32_t, std::size_t>& pages) {
    // Made an array explicitly, so that a phrase without occurrences prints as [] and not as null.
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
    // Counts the hits as found, those a file cannot name included, so a phrase whose hits were all
    // left out is not treated as one that found nothing.
    const std::size_t hits = found.hits.size();
    for (const orvhost::WordForms& forms : found.words) {
        const std::size_t other = forms.asPageWords + forms.afterElision;
        // With 3 hits, 3 other forms say nothing and 4 bring a line; with no hits, a single other
        // form is enough.
        const bool unmatched = other > 0 && (hits == 0 || other > hits);
        // The second test lets through words without other forms when a phrase of several words
        // found nothing. If one word of two stands 12 times and the other not at all, the lines
        // read "12 as one word" and "0 as one word", and the second explains the failure. A phrase
        // of one word with neither hits nor other forms gets no line.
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
    // The keys are present whatever was found; an example that has no count behind it is null
    // instead of an empty string, so a reader of the JSON need not test which keys exist.
    return {{"word", forms.word},
            {"asOneWord", forms.asOneWord},
            {"asPageWords", forms.asPageWords},
            {"pageWords", forms.asPageWords > 0 ? json(forms.pageWords) : json(nullptr)},
            {"afterElision", forms.afterElision},
            {"elided", forms.afterElision > 0 ? json(forms.elided) : json(nullptr)}};
}

}  // namespace

// Checks the options, opens and searches the document, merges the hits, writes the result to
// standard output and last the summary to standard error. Finding nothing is not a failure: it
// goes the same way through and ends with kExitDone.
int Find(const FindOptions& options) {
    std::vector<std::string> phrases = options.phrases;
    // The positional phrase goes first, before those of --phrase, and this order is kept in the
    // JSON list and the summary. phraseGiven is tested rather than the text, so that an empty
    // phrase that was typed reaches PhraseProblem instead of passing for a missing one.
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
    // All phrases are checked before the document is opened, so a bad last phrase costs no
    // reading. The message quotes the phrase only when there are several to tell apart.
    for (const std::string& phrase : phrases) {
        if (const std::string problem = orvhost::PhraseProblem(phrase, match); !problem.empty()) {
            return Refuse(phrases.size() == 1 ? "find: " + problem : "find: " + Quoted(phrase) + ": " + problem);
        }
    }
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(options.document, &error);
    if (!document) return Refuse(options.document + ": " + error);
    // Anything but "words" means characters; the check in DeclareFind admits just these two
    // values.
    const bool words = options.units == "words";
    std::vector<orvhost::PhraseFindings> findings;
    {
        // The inner block ends the progress display's life before any result or message is
        // written.
        Progress progress("find: reading pages", static_cast<std::uint64_t>(document->pageCount()), "page");
        // The findings come one for each phrase in the order of phrases; the output below relies
        // on it when it pairs findings[k] with phrases[k].
        findings = orvhost::FindPhrases(ProgressSource(*document, progress), phrases,
                                        words ? orvhost::Selection::Unit::kWords
                                              : orvhost::Selection::Unit::kCharacters,
                                        match, true);
    }
    // One file for every phrase: the hits in page and reading order, a hit
    // two phrases found written once.
    std::vector<orvhost::PhraseHit> all;
    // Copied rather than moved, since the hits of each phrase are counted again below for the JSON
    // and the summary.
    for (const orvhost::PhraseFindings& found : findings) all.insert(all.end(), found.hits.begin(), found.hits.end());
    // The whole identity of a hit, used for both sorting and comparing. At the same start the
    // shorter hit comes first.
    const auto order = [](const orvhost::PhraseHit& h) { return std::make_tuple(h.page, h.position, h.length); };
    std::stable_sort(all.begin(), all.end(),
                     [&](const orvhost::PhraseHit& a, const orvhost::PhraseHit& b) { return order(a) < order(b); });
    // unique drops only neighbors that are equal, so it depends on the sort above. If one phrase
    // found page 2, position 10, length 4 and another found that and length 9 at the same place,
    // two hits remain: overlapping hits of different length are both kept. The total for the file
    // can therefore be less than the sum over the phrases.
    all.erase(std::unique(all.begin(), all.end(),
                          [&](const orvhost::PhraseHit& a, const orvhost::PhraseHit& b) { return order(a) == order(b); }),
              all.end());

    lumiver_tools::HighlightFileForm form;
    form.words = words;
    form.color = color;
    // Passive is expressed by an empty mode, as the file then carries none.
    form.mode = options.mode == "active" ? "active" : "";
    const lumiver_tools::WrittenHighlights file = lumiver_tools::WriteHighlightFile(all, form);
    const std::string text = options.key.empty() ? file.text : lumiver_tools::AsOpenParameter(options.key, file.text);
    if (options.json) {
        json list = json::array();
        for (std::size_t k = 0; k < phrases.size(); ++k) {
            // Counted before duplicates between phrases are removed: a hit that two phrases share
            // counts for both here, but once in the totals of the whole file.
            const std::map<std::int32_t, std::size_t> pages = ByPage(findings[k].hits);
            json forms = json::array();
            for (const orvhost::WordForms& word : findings[k].words) forms.push_back(FormsJson(word));
            list.push_back({{"phrase", phrases[k]},
                            {"occurrences", Total(pages)},
                            {"pages", pages.size()},
                            {"perPage", PerPageJson(pages)},
                            {"words", std::move(forms)}});
        }
        // The last member changes its name with its content: "highlights" for the file,
        // "openParameter" when --key was given. The ordered json type keeps the members in the
        // order written here.
        const json out = {{"document", options.document},
                          {"units", options.units},
                          {"occurrences", file.hits},
                          {"pages", file.pages},
                          {"perPage", PerPageJson(ByPage(all))},
                          {"leftOut", file.leftOut},
                          {"phrases", std::move(list)},
                          {options.key.empty() ? "highlights" : "openParameter", text}};
        // The path and the phrases come from the command line and may not be valid UTF-8. With the
        // replace handler such bytes become replacement characters; the default handler would
        // throw.
        WriteStandardOutput(out.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    } else {
        WriteStandardOutput(text);
    }
    // Settled before anything is said on standard error, so that a failed write returns its status
    // without a summary claiming the occurrences were delivered.
    const int status = FinishStandardOutput(kExitDone);
    if (status != kExitDone) return status;
    if (file.leftOut != 0) {
        ReportMessage(Count(file.leftOut, "occurrence") + " beyond position " +
                       std::to_string(lumiver_tools::kLastPosition) +
                       " of their page: left out, as a highlight file cannot name them");
    }
    // The summary is gathered and written in one call: for each phrase its hints and, with several
    // phrases, its own count, then the total last.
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

namespace {
// The option declarations bind to this object by reference and the parser fills it in later, so it
// has to outlive DeclareFind; RunFind then reads it. The values it starts with are the defaults.
FindOptions gOptions;
}  // namespace

void DeclareFind(CLI::App& command) {
    command.add_option("document", gOptions.document, "the PDF document")->required();
    // Not marked as required, because --phrase alone is enough; Find refuses the run when neither
    // was given. The callback records that the argument was present, which an empty string could
    // not show.
    command
        .add_option("phrase", gOptions.phrase,
                    "the words to find; a phrase that begins with - goes after --, as in: "
                    "find paper.pdf --units words -- \"-v option\"")
        ->each([](const std::string&) { gOptions.phraseGiven = true; });
    command.add_option(
        "--phrase", gOptions.phrases,
        "another phrase to find, with its own occurrences in the same file (repeat for more; "
        "the document is read once for all)");
    // Find compares with "words" only, so this check is what keeps a misspelled unit from being
    // taken for characters.
    command.add_option("--units", gOptions.units, "count hits in characters or in words")
        ->check(OneOf({"characters", "words"}))
        ->capture_default_str();
    command.add_flag(
        "--substring", gOptions.substring,
        "let the first phrase word end a page word, the last begin one, and a phrase of "
        "one word lie inside one");
    command.add_flag("--match-case", gOptions.matchCase,
                     "compare letters in their case (\"User\" is not \"user\")");
    command.add_flag(
        "--ignore-diacritics", gOptions.ignoreDiacritics,
        "compare letters without their accents and other marks (\"these\" finds \"th\u00e8se\")");
    command.add_flag("--any", gOptions.anyWord,
                     "find each word of a phrase on its own, every occurrence a hit");
    command.add_flag("--after-elision", gOptions.afterElision,
                     "let a word match the part of a page word after an elided article or pronoun "
                     "(\"option\" finds \"l\u2019option\", \"arte\" \"dell\u2019arte\")");
    command.add_option("--color", gOptions.color,
                       "the hits' color, six hexadecimal digits (RRGGBB)");
    command
        .add_option(
            "--mode", gOptions.mode,
            "active: the viewer scrolls to the first hits (mode=active); passive: it does not "
            "(no mode in the file)")
        ->check(OneOf({"active", "passive"}))
        ->capture_default_str();
    // Without the option the key stays empty, which Find takes as the request for the file itself.
    command
        .add_option(
            "--key", gOptions.key,
            "print the open parameter for this key (KEY=file on one line) instead of the file")
        ->check(OneOf({"xml", "orvakiv"}));
    command.add_flag(
        "--json", gOptions.json,
        "print one JSON object instead: the occurrences in total, by page and by phrase, "
        "and the file (or the open parameter) as a string");
    // The rules told here are carried out by the phrase search, and the sample line near the end
    // repeats the wording built in Hints; a change to either needs a change here.
    command.footer(
        "How the phrase is matched:\n"
        "  - The phrase is split into words at any white space, no-break and thin spaces "
        "included.\n"
        "  - Both sides are compared in Unicode NFKC with case folding (none with --match-case),\n"
        "    typographic apostrophes and quotation marks read as ' and \": \"User's\" finds\n"
        "    \"user\u2019s\", a decomposed \u00e9 a precomposed one; --ignore-diacritics drops the "
        "marks\n"
        "    of both sides (\"cafe\" finds \"caf\u00e9\").\n"
        "  - Each phrase word must be a whole word of the page (unless --substring). Quotes,\n"
        "    brackets, full stops, commas, colons, semicolons, question and exclamation marks and\n"
        "    dashes at a word's ends do not count, on the page or in the phrase.\n"
        "  - A match never crosses the gap between two words of the page where the phrase has no\n"
        "    white space: \"into\" does not find \"in to\".\n"
        "  - A word ending in a hyphen at the end of a line and the next line's first word are\n"
        "    one word, joined without the hyphen or with it (\"co-\" / \"efficients\" is\n"
        "    \"coefficients\" and \"co-efficients\"); neither half is found alone.\n"
        "  - Letter-spaced text is not joined: each letter the page has as a word is a word.\n"
        "  - --after-elision: a page word of one to six letters, an apostrophe and a word also\n"
        "    matches as that word (\"l\u2019option\" as \"option\").\n"
        "  - --any: each word of the phrase is found on its own; of two occurrences that overlap,\n"
        "    the one that begins first (or the longer) is the hit.\n"
        "  - A hit in words covers whole page words; a hit in characters only the matched letters\n"
        "    and what lies between them (the hyphen of a joined word too).\n"
        "  - Occurrences do not overlap; with several phrases each has its own, in one file in "
        "page\n"
        "    and reading order (a hit two phrases found is written once).\n"
        "An empty phrase is refused. Finding nothing is status 0 with a file without hits; "
        "standard\n"
        "error then says what the pages have instead of a word where they have it in other forms\n"
        "(\"LaTeX: 0 as one word; 14 as the page words L A TEX\"), and does so too when such "
        "forms\n"
        "outnumber what was found.\n\n" +
        std::string(ExitStatusHelp()));
}

// Find returns early on a refusal, before its own call of FinishStandardOutput, so the status is
// passed through it here for every way out.
int RunFind() { return FinishStandardOutput(Find(gOptions)); }

}  // namespace lumiver_view
