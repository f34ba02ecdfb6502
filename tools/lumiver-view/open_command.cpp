// lumiver-view open: the main job. Opens a PDF document in the reference
// viewer with the plug-in loaded and a highlight file as the open parameter,
// lets the viewer handle its events, presses Prev and Next on request, and
// reports what the plug-in highlighted: the hits, colour and position read
// back through the plug-in's own "OrvaKIV" table as any client plug-in reads
// them, the unit, word-finder version and scrolling from what the reference
// viewer's document model and page view recorded of the plug-in's work.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "commands.h"
#include "host/host.h"
#include "host/pdf/page_picture.h"
#include "host/pdf/pdf_document.h"
#include "explanation.h"
#include "html_report.h"
#include "lumiver/service.h"
#include "child_process.h"
#include "common/readable_file.h"
#include "module_file.h"
#include "open_report.h"
#include "tool_common.h"
#include "words.h"
#include "traced_reading.h"
#include "verbs.h"
#include "viewer_session.h"

namespace lumiver_view {
namespace {

std::uint32_t StepModeOf(const std::string& name) {
    if (name == "hit") return lumiver::ModeByHit;
    if (name == "page-only") return lumiver::ModePageOnly;
    return lumiver::ModeByPage;
}

std::string PictureName(std::size_t step, const ReportStep& s) {
    const std::string what = step == 0 ? "start" : std::to_string(step) + "-" + s.press;
    return what + "-page-" + std::to_string(s.pageShown) + ".png";
}

// Whether `name` is one this command gives its pictures: start-page-N.png,
// K-prev-page-N.png or K-next-page-N.png.
bool IsPictureName(const std::string& name) {
    static const std::regex kNames("(start|[0-9]+-(prev|next))-page-[0-9]+\\.png");
    return std::regex_match(name, kNames);
}

// Makes the folder, or takes out of it the pictures an earlier run wrote
// there (files of this command's naming only; anything else stays). Returns
// how many it removed; nothing, with the reason reported, when it cannot.
std::optional<std::size_t> PrepareFolder(const std::string& folder) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        Complain(folder, "cannot make the folder: " + failure.message());
        return std::nullopt;
    }
    std::vector<std::filesystem::path> earlier;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, failure)) {
        if (entry.is_regular_file(failure) && IsPictureName(entry.path().filename().string())) {
            earlier.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& path : earlier) {
        if (!std::filesystem::remove(path, failure)) {
            Complain(path.string(), "cannot remove this picture of an earlier run: " + failure.message());
            return std::nullopt;
        }
    }
    return earlier.size();
}

// The files this run wrote: taken out again when a later one cannot be
// written, so that a failed run leaves no set of pictures that looks whole.
class WrittenFiles {
public:
    ~WrittenFiles() {
        if (kept_) return;
        for (const std::string& path : paths_) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    void add(const std::string& path) { paths_.push_back(path); }
    // The run got through: they stay.
    void keep() { kept_ = true; }

private:
    std::vector<std::string> paths_;
    bool kept_ = false;
};

// Draws the picture of each step once and writes it into each of `folders`,
// each file put in place only once it was written whole; false with the
// reason reported when one cannot be made or written. Gives each step's
// file name, the same in every folder, in `names`.
bool WritePictures(const orvhost::PdfDocument& document, const std::vector<ReportStep>& steps,
                   const std::vector<std::vector<orvhost::PaintedSelection>>& onScreen, double dpi,
                   const std::vector<std::string>& folders, WrittenFiles& written, Progress& progress,
                   std::vector<std::string>* names) {
    std::string png;
    std::string error;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string name = PictureName(i, steps[i]);
        if (!orvhost::PagePicturePng(document, steps[i].pageShown, dpi, onScreen[i], &png, &error)) {
            Complain((std::filesystem::path(folders.front()) / name).string(), error);
            return false;
        }
        for (const std::string& folder : folders) {
            const std::string path = (std::filesystem::path(folder) / name).string();
            if (!lumiver_tools::WriteWholeFile(path, png, &error)) {
                ReportMessage(error);
                return false;
            }
            written.add(path);
        }
        names->push_back(name);
        progress.advance(i + 1);
    }
    return true;
}

// Each hit's tag's fate, from the reader's trace: the first tag that added a
// hit at its page and position.
void NoteFates(const Explanation& explained, std::vector<ReportPage>& pages) {
    const auto key = [](std::int32_t page, std::int32_t position) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(page)) << 32) |
               static_cast<std::uint32_t>(position);
    };
    std::unordered_map<std::uint64_t, const std::string*> fates;
    fates.reserve(explained.tags.size());
    for (const ExplainedTag& tag : explained.tags) {
        if (tag.hit) fates.emplace(key(tag.hit->page, tag.hit->position), &tag.fate);
    }
    for (ReportPage& page : pages) {
        for (ReportHit& hit : page.hits) {
            const auto found = fates.find(key(page.page, static_cast<std::int32_t>(hit.position)));
            if (found != fates.end()) hit.fate = *found->second;
        }
    }
}

// Why the viewer showed no highlights, the same words for every form of
// the report: what the reading of the file ended with, as `explain` names
// it, when that is known; else the user's answer to the viewer's question,
// when that stopped it.
std::string WhyNothingShown(const OpenReport& report, const std::string& answer,
                            const std::optional<Explanation>& explained) {
    if (explained && !explained->shown && !explained->endFate.empty()) {
        return explained->endFate + ": " + explained->endDetail;
    }
    if (report.question && answer == "no") {
        return "the viewer cannot make the word finder the file names, and the answer to its question was \"" +
               report.question->no + "\"";
    }
    return "the highlight file set no highlights";
}

}  // namespace

std::optional<std::string> ReadHighlightFile(const std::string& path, const std::string& command) {
    return ReadOpenParameter(path, "a highlight file", command);
}

int Open(const OpenOptions& options) {
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> pdf = orvhost::PdfDocument::Open(options.document, &error);
    if (!pdf) {
        ReportMessage(options.document + ": " + error);
        return kExitBadInput;
    }
    std::optional<std::string> highlights = ReadHighlightFile(options.highlights, "");
    if (!highlights) return kExitBadInput;
    for (const std::string& folder : {options.pictures, options.html}) {
        if (folder.empty()) continue;
        std::error_code failure;
        if (std::filesystem::exists(folder, failure) && !std::filesystem::is_directory(folder, failure)) {
            Complain(folder, "not a folder, so no pictures can be written into it");
            return kExitBadInput;
        }
    }
    std::vector<std::string> modules = {options.module};
    modules.insert(modules.end(), options.with.begin(), options.with.end());
    for (const std::string& module : modules) {
        if (const std::optional<std::string> why = WhyNotAModule(module)) {
            Complain(module, *why);
            return kExitBadInput;
        }
    }
    std::vector<ViewerSession::Parameter> more;
    for (const std::string& given : options.params) {
        const std::pair<std::string, std::string> parameter = *SplitParameter(given);  // checked as KEY=FILE
        std::optional<std::string> value = ReadParameterFile(parameter.second);
        if (!value) return kExitBadInput;
        more.push_back({parameter.first, parameter.second, std::move(*value)});
    }

    // Taken off the terminal before the report is printed.
    std::optional<Progress> progress;
    progress.emplace("open: loading the plug-in");
    ViewerSession session;
    if (!session.load(modules, &error)) {
        ReportMessage(error);
        return session.loaded() ? kExitFault : kExitBadInput;
    }
    const orvhost::PdfDocument& document = *pdf;
    OpenReport report;
    report.document = options.document;
    report.key = options.key;
    progress->stage("open: reading the highlight file");
    session.reportProgressTo(&*progress);
    report.pageCount = document.pageCount();
    // The value goes to the viewer's block of its own, and the file's bytes
    // are not held beside it unless the HTML report reads the file again:
    // a highlight file may be tens of megabytes.
    const std::size_t size = highlights->size();
    std::unique_ptr<char[]> value(new char[size]);
    std::memcpy(value.get(), highlights->data(), size);
    // Read again when nothing is shown, to say why; standard input cannot be.
    if (options.html.empty() && options.highlights != "-") highlights.reset();
    // The JSON form is written as the hits are read back; the text form and
    // the HTML report keep them.
    JsonReport json(&WriteStandardOutput, [&](std::int32_t page) { return document.pageLabel(page); });
    KeptHits kept(report);
    BothHits both(kept, json);
    ReportHits& hits = !options.json ? static_cast<ReportHits&>(kept)
                       : options.html.empty() ? static_cast<ReportHits&>(json)
                                              : static_cast<ReportHits&>(both);
    TellStep("while the document was opened with the highlight file");
    session.open(std::move(pdf), options.key, std::move(value), size, options.answer == "yes", report, hits, more);
    for (ReportPage& page : report.pages) page.label = document.pageLabel(page.page);
    if (!options.stepMode.empty()) {
        TellStep("while the step mode was set");
        session.setStepMode(StepModeOf(options.stepMode));
    }

    // The start, then each press: what the user sees after the viewer has
    // handled its events, and what was drawn on the page shown.
    std::vector<std::vector<orvhost::PaintedSelection>> onScreen;
    auto record = [&](const std::string& press, bool pressed) {
        ReportStep step = session.now();
        step.press = press;
        step.shift = !press.empty() && options.shift;
        step.pressed = pressed;
        step.pageLabel = document.pageLabel(step.pageShown);
        if (!options.pictures.empty() || !options.html.empty()) onScreen.push_back(session.drawnOnScreen());
        report.steps.push_back(std::move(step));
    };
    progress->stage("open: pressing the buttons");
    record("", false);
    for (std::size_t i = 0; i < options.presses.size(); ++i) {
        TellStep("on press " + std::to_string(i + 1) + " (" + options.presses[i] + ")");
        record(options.presses[i], session.press(options.presses[i], options.shift));
    }
    TellStep("in the unload phase");
    session.unload(report);

    // What became of the tags, from the reader's trace: each hit's tag for
    // the HTML report, and why nothing was shown for all three forms.
    TellStep("while the reading of the highlight file was traced");
    std::optional<Explanation> explained;
    if (!report.read && !highlights) highlights = ReadHighlightFile(options.highlights, "");
    if (highlights && !options.html.empty()) {
        explained = ExplainFile(options.document, options.key, *highlights, options.module, options.answer == "yes");
    } else if (highlights && !report.read) {
        // Only the reason hangs on it here: a trace that cannot be made
        // leaves the plainer reason, not a failed run.
        try {
            explained =
                ExplainFile(options.document, options.key, *highlights, options.module, options.answer == "yes");
        } catch (const std::exception&) {
            explained.reset();
        }
    }
    if (!report.read) report.nothingShownBecause = WhyNothingShown(report, options.answer, explained);
    if (options.html.empty()) highlights.reset();
    TellStep("while the report was written");
    if (!options.pictures.empty() || !options.html.empty()) {
        // Every picture must fit before the first is drawn: a refused one
        // leaves nothing written.
        for (const ReportStep& step : report.steps) {
            if (orvhost::PictureFits(document, step.pageShown, options.dpi)) continue;
            const orvhost::PageLayout& page = document.page(step.pageShown);
            const int largest = orvhost::LargestFittingDpi(document, step.pageShown, options.dpi);
            Complain("--dpi " + Decimal(options.dpi),
                     "page " + std::to_string(step.pageShown) + " is " +
                         Decimal(static_cast<double>(page.width) / orvanne::kFixedOne) + " x " +
                         Decimal(static_cast<double>(page.height) / orvanne::kFixedOne) +
                         " pt, too large for a picture at this resolution (" +
                         (largest > 0 ? "at most " + std::to_string(largest) + " dpi fits" : "none fits") + ")");
            return kExitBadInput;
        }
    }
    // The pictures go into --png's folder and beside the HTML report, each
    // drawn once.
    std::vector<std::string> folders;
    for (const std::string& folder : {options.pictures, options.html}) {
        if (folder.empty()) continue;
        const std::optional<std::size_t> removed = PrepareFolder(folder);
        if (!removed) return kExitBadInput;
        if (folder == options.pictures && folders.empty()) report.earlierPicturesRemoved = *removed;
        folders.push_back(folder);
    }
    WrittenFiles written;
    if (!folders.empty()) {
        progress->stage("open: drawing pictures", report.steps.size(), "picture");
        std::vector<std::string> names;
        if (!WritePictures(document, report.steps, onScreen, options.dpi, folders, written, *progress, &names)) {
            return kExitBadInput;
        }
        for (std::size_t i = 0; i < report.steps.size(); ++i) {
            if (!options.pictures.empty()) {
                report.steps[i].picture = (std::filesystem::path(options.pictures) / names[i]).string();
            }
            if (!options.html.empty()) report.steps[i].htmlPicture = names[i];
        }
        if (!options.pictures.empty()) report.picturesFolder = options.pictures;
    }
    if (!options.html.empty()) {
        progress->stage("open: writing the report for a browser");
        if (explained) NoteFates(*explained, report.pages);
        if (!WriteHtmlReport(report, options.html, &error)) {
            ReportMessage(error);
            return kExitBadInput;
        }
        report.html = (std::filesystem::path(options.html) / kHtmlReportName).string();
        written.add(report.html);
    }
    written.keep();

    session.reportProgressTo(nullptr);
    progress.reset();

    if (options.json) {
        json.finish(report);  // a failure is FinishStandardOutput's to report
    } else {
        PrintText(report);
    }
    return kExitDone;
}

int OpenInChild(const OpenOptions& options, const std::vector<std::string>& arguments) {
    if (StartedToTell()) {
        EndOnCrash();
        return EndTelling(Open(options));
    }
    const ToldEnd end = RunSelfTelling(arguments, options.timeout);
    if (end.asTold) return end.status;
    Complain("open", end.what);
    return kExitFault;
}

namespace {
OpenOptions gOptions;
}  // namespace

void DeclareOpen(CLI::App& command) {
    gOptions.module = LUMIVER_BUILT_MODULE;
    AddOpenParameterOptions(command, gOptions);
    AddBesideOptions(command, gOptions.with, gOptions.params);
    command
        .add_option(
            "--step-mode", gOptions.stepMode,
            "how Prev and Next step, set through the plug-in's table before the presses: page by "
            "page, hit by hit, or page by page without drawing (default: page, as the plug-in "
            "starts)")
        ->check(OneOf({"page", "hit", "page-only"}));
    command
        .add_option("--press", gOptions.presses, "press the button Prev or Next (repeat for more)")
        ->check(OneOf({"prev", "next"}));
    command.footer(
        "Where the report's fields come from:\n"
        "  pages, hits, color, current      read back through the plug-in's \"OrvaKIV\" table; "
        "entries and\n"
        "                                   hits are counted from 0, hitCount is the current "
        "entry's\n"
        "  units, wordFinderVersion         the first selection the plug-in had the viewer's "
        "document model\n"
        "                                   build while the document opened (its handler, then the "
        "first\n"
        "                                   drawing of the page shown); null (\"not shown\") when "
        "it built none\n"
        "  scroll                           whether the plug-in read the page view's visible area "
        "after the\n"
        "                                   handler had the first hits selected; null (\"not "
        "shown\") when\n"
        "                                   the handler selected none\n"
        "  text                             the hit as the document model selects it in that unit; "
        "null when\n"
        "                                   the unit is not known or the hit's page is not in the "
        "document\n"
        "                                   (then \"pageMissing\": true)\n"
        "  nothingShownBecause              why the viewer showed nothing: how the reading of the "
        "file ended,\n"
        "                                   as explain names it; null when shown\n\n" +
        std::string(ExitStatusHelp()));
    command.add_flag("--shift", gOptions.shift,
                     "hold the shift key (modifier bit 0) for every press");
    command.add_flag("--json", gOptions.json, "print the report as one JSON object");
    command.add_option(
        "--png", gOptions.pictures,
        "write a picture of the page shown, at the start and after each press, into this "
        "folder (replacing the pictures an earlier run wrote there)");
    command.add_option(
        "--html", gOptions.html,
        "write a report to open in a browser, with pictures of the start and each press, "
        "into this folder (as report.html)");
    command.add_option("--dpi", gOptions.dpi, "the pictures' resolution")
        ->check(Between(kLeastDpi, kMostDpi, "dots per inch"))
        ->capture_default_str();
    command
        .add_option("--timeout", gOptions.timeout,
                    "seconds the run may take (the module runs in a process of its own)")
        ->check(Seconds())
        ->capture_default_str();
}

int RunOpen() { return OpenInChild(gOptions, CommandLine()); }

}  // namespace lumiver_view
