// lumiver-view explain: what became of every tag of a highlight file and
// why. The file is read by the plug-in's own reader with its trace
// installed (traced_reading.h), never by a parser of our own; the hits are
// then checked against the document, and the module is run on the same file
// as `open` runs it, so that what is explained is what the plug-in did.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <tuple>

#include "commands.h"
#include "module_file.h"
#include "tool_common.h"
#include "words.h"
#include "explanation.h"
#include "host/pdf/pdf_document.h"
#include "traced_reading.h"
#include "verbs.h"
#include "viewer_session.h"

namespace lumiver_view {
namespace {

using json = nlohmann::ordered_json;

using HitSet = std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>>;

json EndJson(const Explanation& e) {
    return {{"shown", e.shown},
            {"reason", e.shown ? json(nullptr) : json(e.endFate)},
            {"detail", e.shown ? json(nullptr) : json(e.endDetail)}};
}

std::string FateCounts(const Explanation& e) {
    std::string out;
    for (const auto& [fate, count] : e.fates) out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + fate;
    return out;
}

void PrintJson(const Explanation& e, const ExplainOptions& options, std::int32_t pageCount) {
    json tags = json::array();
    for (const ExplainedTag& tag : e.tags) {
        json row = {{"line", tag.line}, {"column", tag.column}, {"text", tag.text},
                    {"fate", tag.fate}, {"detail", tag.detail}};
        if (!tag.then.empty()) row["then"] = tag.then;
        row["hit"] = tag.hit ? json{{"page", tag.hit->page}, {"position", tag.hit->position},
                                    {"length", tag.hit->length}}
                             : json(nullptr);
        tags.push_back(std::move(row));
    }
    const json out = {{"document", options.document},
                      {"highlights", options.highlights},
                      {"tags", tags},
                      {"summary", {{"tags", e.tags.size()},
                                   {"fates", e.fates},
                                   {"hitsAdded", e.hitsAdded},
                                   {"units", e.characters ? "characters" : "words"},
                                   {"pageCount", pageCount},
                                   {"faults", e.faultFound()}}},
                      {"end", EndJson(e)}};
    std::puts(out.dump(2, ' ', false, json::error_handler_t::replace).c_str());
}

void PrintText(const Explanation& e, std::int32_t pageCount) {
    std::printf("%6s %6s  %-42s %-16s %s\n", "line", "column", "tag", "fate", "detail");
    for (const ExplainedTag& tag : e.tags) {
        std::printf("%6u %6u  %-42s %-16s %s\n", tag.line, tag.column, tag.text.c_str(), tag.fate.c_str(),
                    tag.detail.c_str());
    }
    std::printf("summary: %s (%s); %zu in the hit list, counted in %s; the document has %s\n",
                Count(e.tags.size(), "tag").c_str(), e.fates.empty() ? "none" : FateCounts(e).c_str(), e.hitsAdded,
                e.characters ? "characters" : "words", Count(static_cast<std::uint64_t>(pageCount), "page").c_str());
    if (e.shown) {
        std::puts("end: shown");
    } else {
        std::printf("end: nothing shown (%s): %s\n", e.endFate.c_str(), e.endDetail.c_str());
    }
}

}  // namespace

int Explain(const ExplainOptions& options) {
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> traced = orvhost::PdfDocument::Open(options.document, &error);
    if (!traced) {
        ReportMessage(options.document + ": " + error);
        return kExitBadInput;
    }
    std::unique_ptr<orvhost::PdfDocument> shown = orvhost::PdfDocument::Open(options.document, &error);
    const std::optional<std::string> text = ReadHighlightFile(options.highlights, "");
    if (!shown || !text) return kExitBadInput;
    if (const std::optional<std::string> why = WhyNotAModule(options.module)) {
        Complain(options.module, *why);
        return kExitBadInput;
    }
    const std::int32_t pageCount = traced->pageCount();
    const bool yes = options.answer == "yes";

    std::optional<TracedReading> reading = ReadTraced(std::move(traced), options.key, *text, options.module, yes, &error);
    if (!reading) {
        ReportMessage(error);
        return kExitFault;
    }
    const Explanation explanation = Explain(*text, reading->notes, reading->pages);

    // The module on the same file: the hits it keeps are the ones the
    // reading added, and it shows them when the reading did.
    ViewerSession session;
    if (!session.load(options.module, &error)) {
        ReportMessage(error);
        return session.loaded() ? kExitFault : kExitBadInput;
    }
    OpenReport report;
    session.open(std::move(shown), options.key, *text, yes, report);
    session.unload(report);
    HitSet kept, added;
    for (const ReportPage& page : report.pages) {
        for (const ReportHit& hit : page.hits) {
            kept.emplace(page.page, static_cast<std::int32_t>(hit.position), static_cast<std::int32_t>(hit.length));
        }
    }
    for (const ExplainedTag& tag : explanation.tags) {
        if (tag.hit) added.emplace(tag.hit->page, tag.hit->position, tag.hit->length);
    }
    if (report.read != explanation.shown || (report.read && kept != added)) {
        Complain(options.module, "read the file otherwise than the reader explained here (" + Count(kept.size(), "hit") +
                                     " against " + std::to_string(added.size()) + "): another build of the plug-in?");
        return kExitFault;
    }

    if (options.json) {
        PrintJson(explanation, options, pageCount);
    } else {
        PrintText(explanation, pageCount);
    }
    return options.strict && explanation.faultFound() ? kExitFault : kExitDone;
}

namespace {
ExplainOptions gOptions;
}  // namespace

void DeclareExplain(CLI::App& command) {
    gOptions.module = LUMIVER_BUILT_MODULE;
    AddOpenParameterOptions(command, gOptions);
    command.add_flag("--json", gOptions.json, "print the explanation as one JSON object");
    command.add_flag(
        "--strict", gOptions.strict,
        "exit with status 1 when any tag is not a hit as written, a setting fell back, or "
        "nothing was shown");
}

int RunExplain() { return FinishStandardOutput(Explain(gOptions)); }

}  // namespace lumiver_view
