// lumiver-view open: the main job. Opens a PDF document in the reference
// viewer with the plug-in loaded and a highlight file as the open parameter,
// lets the viewer handle its events, presses Prev and Next on request, and
// reports what the plug-in highlighted: the hits, colour and position read
// back through the plug-in's own "OrvaKIV" table as any client plug-in reads
// them, the rest from what the plug-in asked of the viewer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "commands.h"
#include "host/host.h"
#include "host/pdf/page_picture.h"
#include "host/pdf/pdf_document.h"
#include "open_report.h"
#include "viewer_session.h"

namespace lumiver_view {
namespace {

// The highlight file's bytes, from a file or, for "-", standard input;
// nothing, with the reason reported, when they cannot be had.
std::optional<std::string> ReadHighlights(const std::string& path) {
    std::string bytes;
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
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
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    // The viewer hands a parameter's value over with a 32-bit length.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        ReportBadInput(path + ": larger than an open parameter can be (4 GiB)");
        return std::nullopt;
    }
    return bytes;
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
    std::optional<std::string> highlights = ReadHighlights(options.highlights);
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
        return kExitFault;
    }
    const orvhost::PdfDocument& document = *pdf;
    OpenReport report;
    report.document = options.document;
    report.key = options.key;
    session.open(std::move(pdf), options.key, *highlights, options.answer == "yes", report);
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
        PrintJson(report);
    } else {
        PrintText(report);
    }
    return kExitDone;
}

}  // namespace lumiver_view
