// What `lumiver-view open` found out, and its two forms: a short text for a
// person and one JSON object for programs. The hits, of which a highlight
// file may bring millions, go to a ReportHits as the session reads them
// back: kept for the text, or written out at once as JSON, so that the JSON
// form never holds them.
#pragma once

#include <array>
#include <climits>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json_writer.h"
#include "module_activity.h"

namespace lumiver_view {

// A box on a page: left, top, right, bottom in page points, y up from the
// page's bottom edge.
using ReportBox = std::array<double, 4>;

// The kept hits of a file of millions are most of what a report holds, so
// a hit's parts are held in as few bytes as they need; each reads like the
// optional string, optional box and string it stands for.

// A text or none: up to 15 bytes held in place, a longer one in a block.
class ReportText {
public:
    ReportText() = default;
    ReportText(std::nullopt_t) {}  // NOLINT: written as an optional's nothing
    ReportText(const ReportText& other) { *this = other; }
    ReportText(ReportText&& other) noexcept { *this = std::move(other); }
    ReportText& operator=(const ReportText& other);
    ReportText& operator=(ReportText&& other) noexcept;
    ReportText& operator=(const std::string& text);
    ~ReportText() { clear(); }

    bool has_value() const { return tag_ != kNone; }
    explicit operator bool() const { return has_value(); }
    std::string operator*() const;
    std::string value_or(const std::string& other) const { return has_value() ? **this : other; }

private:
    static constexpr std::uint8_t kNone = 0xFF, kBlock = 0xFE;  // else the length held in place
    void clear();
    char* block() const;

    // In place: the bytes; in a block: the block's address, its first four
    // bytes the length.
    char bytes_[15] = {};
    std::uint8_t tag_ = kNone;
};

// A box or none, to a hundredth of a point as the reports give boxes.
class ReportBoxPlace {
public:
    ReportBoxPlace() = default;
    ReportBoxPlace(std::nullopt_t) {}  // NOLINT: written as an optional's nothing
    ReportBoxPlace& operator=(const ReportBox& box);
    ReportBoxPlace& operator=(std::nullopt_t) {
        hundredths_[0] = kNone;
        return *this;
    }

    bool has_value() const { return hundredths_[0] != kNone; }
    explicit operator bool() const { return has_value(); }
    ReportBox operator*() const;
    operator std::optional<ReportBox>() const {  // NOLINT: read as the optional box it stands for
        return has_value() ? std::optional<ReportBox>(**this) : std::nullopt;
    }

private:
    static constexpr std::int32_t kNone = INT32_MIN;
    std::int32_t hundredths_[4] = {kNone, 0, 0, 0};
};

// A fate's name, one of the few there are, held as its number among them.
class ReportFate {
public:
    ReportFate() = default;
    ReportFate(const char* name) { *this = std::string(name); }  // NOLINT: written as its name
    ReportFate& operator=(const std::string& name);
    operator const std::string&() const;  // NOLINT: read as its name
    bool empty() const { return index_ == 0; }

private:
    std::uint8_t index_ = 0;  // of the name among those seen; 0 ""
};

struct ReportHit {
    std::uint16_t position = 0;
    std::uint16_t length = 0;
    // As the document model selects it in the unit the plug-in used;
    // nothing when that unit is not known or the page is missing.
    ReportText text;
    bool pageMissing = false;  // the hit names a page the document does not have
    // Where the selection of the hit lies on its page; nothing when the page
    // or the position is not in the document.
    ReportBoxPlace box;
    // What became of the tag of the highlight file that gave the hit, as
    // `explain` names it; empty when not known.
    ReportFate fate;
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
    // Why nothing was shown, when highlights were not set: worked out once
    // (open_command.cpp), told alike by the text, the JSON and the HTML.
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
    // Every module loaded, the plug-in first, and each open parameter given
    // beside the highlight file (--param), with what its handler did.
    std::vector<ReportModule> modules;
    std::vector<ReportParameter> parameters;
};

// Where the hits go as the session reads them back, page by page in list
// order.
class ReportHits {
public:
    virtual ~ReportHits() = default;
    // Before the first page, with all the report says before its pages.
    virtual void begin(const OpenReport& report) = 0;
    // The hits that follow are this page's.
    virtual void page(std::int32_t number) = 0;
    virtual void hit(const ReportHit& hit) = 0;
    // After the last page.
    virtual void end() = 0;
};

// Into the report's pages, for PrintText.
class KeptHits final : public ReportHits {
public:
    explicit KeptHits(OpenReport& report) : report_(report) {}
    void begin(const OpenReport&) override {}
    void page(std::int32_t number) override { report_.pages.push_back(ReportPage{number, "", {}}); }
    void hit(const ReportHit& hit) override { report_.pages.back().hits.push_back(hit); }
    void end() override {}

private:
    OpenReport& report_;
};

// Both: kept, and written as JSON (the HTML report reads the kept ones).
class BothHits final : public ReportHits {
public:
    BothHits(ReportHits& first, ReportHits& second) : first_(first), second_(second) {}
    void begin(const OpenReport& report) override {
        first_.begin(report);
        second_.begin(report);
    }
    void page(std::int32_t number) override {
        first_.page(number);
        second_.page(number);
    }
    void hit(const ReportHit& hit) override {
        first_.hit(hit);
        second_.hit(hit);
    }
    void end() override {
        first_.end();
        second_.end();
    }

private:
    ReportHits& first_;
    ReportHits& second_;
};

// The JSON form, written to `out` as it goes: what comes before the pages
// at begin(), each hit as it comes, the rest at finish(). The object's
// members stand in the order a person reads them; what one hit and one
// press write is written in one place each (hit(), and PressJson in
// open_report.cpp).
class JsonReport final : public ReportHits {
public:
    // `label` gives the document's label of a page, "" for none.
    JsonReport(JsonWriter::Sink out, std::function<std::string(std::int32_t)> label)
        : json_(out), label_(std::move(label)) {}
    void begin(const OpenReport& report) override;
    void page(std::int32_t number) override;
    void hit(const ReportHit& hit) override;
    void end() override;
    // The start, the presses and the run's faults, once the run is over;
    // false when the text could not be written whole.
    bool finish(const OpenReport& report);

private:
    void endPage();

    JsonWriter json_;
    std::function<std::string(std::int32_t)> label_;
    bool inPage_ = false;
};

void PrintText(const OpenReport& report);

}  // namespace lumiver_view
