// What `lumiver-view open` found out, and its two forms: a short text for a
// person and one JSON object for programs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumiver_view {

// A box on a page: left, top, right, bottom in page points, y up from the
// page's bottom edge.
using ReportBox = std::array<double, 4>;

struct ReportHit {
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    // As the document model selects it in the unit the plug-in used;
    // nothing when that unit is not known or the page is missing.
    std::optional<std::string> text;
    bool pageMissing = false;  // the hit names a page the document does not have
    // Where the selection of the hit lies on its page; nothing when the page
    // or the position is not in the document.
    std::optional<ReportBox> box;
    // What became of the tag of the highlight file that gave the hit, as
    // `explain` names it; empty when not known.
    std::string fate;
};

struct ReportPage {
    std::int32_t page = 0;  // the index, from 0
    std::string label;      // the document's label of the page, "" when it has none
    std::vector<ReportHit> hits;  // in list order
};

struct ReportPosition {
    std::uint32_t entry = 0;
    std::uint32_t hit = 0;
    std::uint32_t hitCount = 0;  // of the current entry
    std::int32_t page = 0;       // the current entry's page
};

struct ReportButtons {
    bool prev = false;
    bool next = false;
};

struct ReportQuestion {
    std::string message, yes, no;
};

// The page view: the area of the screen it shows the page in (device
// pixels, y down), where the page's top left corner lies in it, the part of
// the page seen there, and where the view was scrolled to since the last
// step (the device point brought to the area's top left), if it was.
struct ReportView {
    std::array<std::int32_t, 4> aperture{};  // left, top, right, bottom
    std::array<std::int32_t, 2> origin{};
    ReportBox visible{};
    std::vector<std::array<std::int32_t, 2>> scrolledTo;
    std::array<double, 2> pageSize{};  // of the page shown, in points
};

// The position, buttons and picture after the start or after one press.
struct ReportStep {
    std::string press;  // "" for the start, else "prev" or "next"
    bool shift = false;
    bool pressed = false;  // the viewer let the user press it: on the toolbar and enabled
    std::optional<ReportPosition> current;  // nothing without highlighting
    ReportButtons buttons;
    std::int32_t pageShown = 0;
    std::string pageLabel;  // the document's label of the page shown, or ""
    std::optional<ReportView> view;  // nothing when the document view shows no page
    std::string picture;      // the PNG written, or ""
    std::string htmlPicture;  // the PNG beside the HTML report, by its name in that folder, or ""
};

struct OpenReport {
    std::string document;
    std::string key;
    std::int32_t pageCount = 0;
    bool read = false;  // highlights were set on the document view
    // What the plug-in did, as the reference viewer's models recorded it;
    // nothing where it did not show that. The unit ("words" or
    // "characters") and word-finder version (words only) of the first
    // selection the plug-in had the document model build while the document
    // was opened; whether it scrolled the selection it built for the first
    // hits into view (it read the page view's visible area), known when the
    // open parameter's handler built one.
    std::optional<std::string> units;
    std::optional<std::uint16_t> wordFinderVersion;
    std::optional<bool> scroll;
    // Read back through the plug-in's own table.
    std::array<int, 3> color{};
    std::vector<ReportPage> pages;
    // Why nothing was shown, when highlights were not set.
    std::string nothingShownBecause;
    std::optional<ReportQuestion> question;  // the viewer's question, when it was put
    std::vector<ReportStep> steps;           // the start, then one per press
    // With --png: the folder, and how many pictures of an earlier run were
    // taken out of it first.
    std::string picturesFolder;
    std::size_t earlierPicturesRemoved = 0;
    // What went wrong at the boundary over the whole run, unload included:
    // failures that escaped the plug-in into the viewer's own frame, and
    // misuses of the viewer the reference viewer noticed.
    std::size_t escapedFailures = 0;
    std::vector<std::string> violations;
    std::string html;  // the HTML report written, or ""
};

void PrintText(const OpenReport& report);
void PrintJson(const OpenReport& report);

}  // namespace lumiver_view
