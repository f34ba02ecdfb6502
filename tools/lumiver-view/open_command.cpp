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

#include "commands.h"
#include "host/host.h"
#include "host/pdf/page_picture.h"
#include "host/pdf/pdf_document.h"
#include "lumiver/service.h"
#include "open_report.h"
#include "viewer_session.h"

namespace lumiver_view {
namespace {

// A highlight file's bytes, in a block of their own, exactly their size.
struct HighlightBytes {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

// The highlight file's bytes, from a file or, for "-", standard input, read
// once into the block the viewer hands over; nothing, with the reason
// reported, when they cannot be had.
std::optional<HighlightBytes> ReadHighlights(const std::string& path) {
    HighlightBytes read;
    // Standard input, or a file that is not a regular one, read to its end
    // and then copied: it has no size to ask beforehand.
    const auto readAll = [&](std::istream& in) {
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        read.bytes.reset(new char[bytes.size()]);
        std::memcpy(read.bytes.get(), bytes.data(), bytes.size());
        read.size = bytes.size();
    };
    if (path == "-") {
        readAll(std::cin);
    } else {
        std::error_code failure;
        const std::filesystem::file_status status = std::filesystem::status(path, failure);
        if (!std::filesystem::exists(status)) {
            ReportBadInput(path + ": no such file");
            return std::nullopt;
        }
        if (std::filesystem::is_directory(status)) {
            ReportBadInput(path + ": a folder, not a highlight file");
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            ReportBadInput(path + ": cannot be read");
            return std::nullopt;
        }
        if (!std::filesystem::is_regular_file(status)) {
            readAll(in);
        } else {
            const std::uintmax_t size = std::filesystem::file_size(path, failure);
            // The viewer hands a parameter's value over with a 32-bit length.
            if (!failure && size > std::numeric_limits<std::uint32_t>::max()) {
                ReportBadInput(path + ": larger than an open parameter can be (4 GiB)");
                return std::nullopt;
            }
            read.bytes.reset(new char[failure ? 0 : size]);
            in.read(read.bytes.get(), static_cast<std::streamsize>(failure ? 0 : size));
            if (failure || in.bad()) {
                ReportBadInput(path + ": cannot be read");
                return std::nullopt;
            }
            // A file that shrank since its size was asked: what there was.
            read.size = static_cast<std::size_t>(in.gcount());
        }
    }
    if (read.size > std::numeric_limits<std::uint32_t>::max()) {
        ReportBadInput(path + ": larger than an open parameter can be (4 GiB)");
        return std::nullopt;
    }
    return read;
}

std::uint32_t StepModeOf(const std::string& name) {
    if (name == "hit") return lumiver::ModeByHit;
    if (name == "page-only") return lumiver::ModePageOnly;
    return lumiver::ModeByPage;
}

std::string PictureName(std::size_t step, const ReportStep& s) {
    const std::string what = step == 0 ? "start" : std::to_string(step) + "-" + s.press;
    return what + "-page-" + std::to_string(s.pageShown) + ".png";
}

}  // namespace

int Open(const OpenOptions& options) {
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> pdf = orvhost::PdfDocument::Open(options.document, &error);
    if (!pdf) {
        ReportBadInput(options.document + ": " + error);
        return kExitBadInput;
    }
    std::optional<HighlightBytes> highlights = ReadHighlights(options.highlights);
    if (!highlights) return kExitBadInput;
    if (!options.pictures.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(options.pictures, failure);
        if (failure) {
            ReportBadInput(options.pictures + ": cannot make the folder: " + failure.message());
            return kExitBadInput;
        }
    }

    ViewerSession session;
    if (!session.load(options.module, &error)) {
        ReportBadInput(error);
        return kExitModuleFailed;
    }
    const orvhost::PdfDocument& document = *pdf;
    OpenReport report;
    report.document = options.document;
    report.key = options.key;
    // The JSON form is written as the hits are read back; the text form
    // keeps them for its summary.
    JsonReport json(stdout);
    KeptHits kept(report);
    ReportHits& hits = options.json ? static_cast<ReportHits&>(json) : kept;
    session.open(std::move(pdf), options.key, std::move(highlights->bytes), highlights->size,
                 options.answer == "yes", report, hits);
    if (!options.stepMode.empty()) session.setStepMode(StepModeOf(options.stepMode));
    // The start, then each press: what the user sees after the viewer has
    // handled its events.

    auto record = [&](const std::string& press, bool pressed) {
        ReportStep step = session.now();
        step.press = press;
        step.shift = !press.empty() && options.shift;
        step.pressed = pressed;
        if (!options.pictures.empty()) {
            const std::string path =
                (std::filesystem::path(options.pictures) / PictureName(report.steps.size(), step)).string();
            if (orvhost::WritePagePicture(document, step.pageShown, options.dpi, session.drawnOnScreen(), path,
                                          &error)) {
                step.picture = path;
            } else {
                std::fprintf(stderr, "lumiver-view: %s\n", error.c_str());
            }
        }
        report.steps.push_back(std::move(step));
    };
    record("", false);
    for (const std::string& press : options.presses) record(press, session.press(press, options.shift));
    session.unload(report);

    if (options.json) {
        json.finish(report);
    } else {
        PrintText(report);
    }
    return kExitDone;
}

}  // namespace lumiver_view
