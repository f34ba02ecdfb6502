/*
 * Holds what a run found in compact form and writes it out as JSON or as plain text. The small
 * value types at the top pack a hit's text, box and fate, and unpack them on reading. The JSON
 * form is a stream: begin opens the root object and its list of pages, page and hit add to it as
 * hits arrive, end closes the list, and finish adds the steps and the rest before closing the
 * root. Those calls must keep that order, since each one writes at the place the last one left
 * open. The text form needs no order, as it prints from a filled report in one go.
 */
#include "open_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "words.h"

namespace lumiver_view {

// Goes through a temporary string, so a copy gets a block of its own and two objects never free
// the same one.
ReportText& ReportText::operator=(const ReportText& other) {
    if (this == &other) return *this;
    if (other.has_value()) {
        *this = *other;
    } else {
        clear();
    }
    return *this;
}

ReportText& ReportText::operator=(ReportText&& other) noexcept {
    // Without this check, moving an object onto itself would clear the very text it is about to
    // take.
    if (this == &other) return *this;
    clear();
    // The bytes are taken over whatever they hold, characters or the pointer to a block; the tag
    // copied next says which.
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    tag_ = other.tag_;
    // The block now belongs to this object. The source must forget it, or its next clear would
    // free it a second time.
    other.tag_ = kNone;
    return *this;
}

// A text that fits in bytes_ is kept there, with its length as the tag. A longer one goes to a
// heap block that begins with a four-byte length: 300 characters take 304 bytes. The tag is then
// kBlock.
ReportText& ReportText::operator=(const std::string& text) {
    // Frees the former block first and leaves the tag at kNone, so if the allocation below throws,
    // the object is empty and holds no dangling pointer.
    clear();
    if (text.size() <= sizeof bytes_) {
        std::memcpy(bytes_, text.data(), text.size());
        tag_ = static_cast<std::uint8_t>(text.size());
        return *this;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    char* held = new char[sizeof length + text.size()];
    std::memcpy(held, &length, sizeof length);
    std::memcpy(held + sizeof length, text.data(), text.size());
    // Stores the pointer itself, not what it points to. memcpy is used because bytes_ is plain
    // storage, not a pointer object.
    std::memcpy(bytes_, &held, sizeof held);
    tag_ = kBlock;
    return *this;
}

// Meaningful only while the tag is kBlock; under any other tag these bytes are characters, not an
// address.
char* ReportText::block() const {
    char* held = nullptr;
    std::memcpy(&held, bytes_, sizeof held);
    return held;
}

void ReportText::clear() {
    if (tag_ == kBlock) delete[] block();
    tag_ = kNone;
}

// Builds a new string on each call. No text at all also gives "", so a caller that must tell the
// two apart has to ask has_value first.
std::string ReportText::operator*() const {
    if (tag_ == kNone) return {};
    if (tag_ != kBlock) return std::string(bytes_, tag_);
    const char* held = block();
    std::uint32_t length = 0;
    std::memcpy(&length, held, sizeof length);
    // The stored length sets the end, not a terminator, so a text with zero bytes in it comes back
    // whole.
    return std::string(held + sizeof length, length);
}

ReportBoxPlace& ReportBoxPlace::operator=(const ReportBox& box) {
    for (std::size_t i = 0; i < 4; ++i) hundredths_[i] = static_cast<std::int32_t>(std::lround(box[i] * 100));
    return *this;
}

ReportBox ReportBoxPlace::operator*() const {
    ReportBox box{};
    // As Points() makes them: a whole number of hundredths, divided.
    for (std::size_t i = 0; i < 4; ++i) box[i] = static_cast<double>(hundredths_[i]) / 100;
    return box;
}

namespace {

// The fates' names seen so far; the first is "".
std::vector<std::string>& FateNames() {
    // Names are only ever added at the end, so an index handed out earlier keeps its meaning for
    // the whole run. Index 0 is the empty name.
    static std::vector<std::string> names{""};
    return names;
}

}  // namespace

// Stores a one-byte index into the shared table instead of the name, so many hits with the same
// fate cost one byte each. The table stops at 256 names, the most such an index can tell apart; a
// new name after that leaves the fate as it was.
ReportFate& ReportFate::operator=(const std::string& name) {
    std::vector<std::string>& names = FateNames();
    const auto known = std::find(names.begin(), names.end(), name);
    if (known != names.end()) {
        index_ = static_cast<std::uint8_t>(known - names.begin());
    } else if (names.size() < 256) {
        names.push_back(name);
        index_ = static_cast<std::uint8_t>(names.size() - 1);
    }
    return *this;
}

// The reference points into the shared vector: adding a new name may move the strings, so copy the
// name if it must outlive the next assignment.
ReportFate::operator const std::string&() const { return FateNames()[index_]; }

namespace {

// Fields in the order a person reads them.
using json = nlohmann::ordered_json;

// No position is JSON null, not an object with empty fields. A braced list of name and value pairs
// becomes an object.
json PositionJson(const std::optional<ReportPosition>& position) {
    if (!position) return nullptr;
    return {{"entry", position->entry},
            {"hit", position->hit},
            {"hitCount", position->hitCount},
            {"page", position->page}};
}

// Both branches are made json by hand, as the conditional needs one common type for the value and
// for null.
template <typename T>
json Known(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

json ButtonsJson(const ReportButtons& buttons) { return {{"prev", buttons.prev}, {"next", buttons.next}}; }

json Label(const std::string& label) { return label.empty() ? json(nullptr) : json(label); }

// "page 3", or "page 3 (label "iv")" in a document that labels its pages.
std::string PageText(std::int32_t index, const std::string& label) {
    return "page " + std::to_string(index) + (label.empty() ? "" : " (label \"" + label + "\")");
}

// The position carries only a page number, so the label is looked up among the pages with hits; a
// page not found there is named by number alone. Entry and hit count from 0, so the last of three
// hits reads "hit 2 of 3".
std::string PositionText(const std::optional<ReportPosition>& position, const OpenReport& report) {
    if (!position) return "none";
    std::string label;
    for (const ReportPage& page : report.pages) {
        if (page.page == position->page) label = page.label;
    }
    return "entry " + std::to_string(position->entry) + ", hit " + std::to_string(position->hit) + " of " +
           std::to_string(position->hitCount) + " on " + PageText(position->page, label);
}

std::string HitText(const ReportHit& hit) {
    // Asked before the text, because a hit on a missing page has no text either and would
    // otherwise be put down to the plug-in selecting nothing.
    if (hit.pageMissing) return "(the document has no such page)";
    if (!hit.text) return "(text not known: the plug-in selected nothing)";
    return "\"" + *hit.text + "\"";
}

json BoxJson(const std::optional<ReportBox>& box) {
    if (!box) return nullptr;
    return json(*box);
}

json ViewJson(const std::optional<ReportView>& view) {
    if (!view) return nullptr;
    return {{"aperture", view->aperture},
            {"origin", view->origin},
            {"visible", view->visible},
            {"scrolledTo", view->scrolledTo}};
}

// One press, as the JSON form lists it.
json PressJson(const ReportStep& step) {
    return {{"press", step.press},
            {"shift", step.shift},
            {"pressed", step.pressed},
            {"current", PositionJson(step.current)},
            {"buttons", ButtonsJson(step.buttons)},
            {"pageShown", step.pageShown},
            {"pageShownLabel", Label(step.pageLabel)},
            {"view", ViewJson(step.view)}};
}

// Two decimals match the hundredths that boxes are stored in. Four stored coordinates need at most
// 54 characters, and snprintf cuts off anything beyond the buffer.
std::string BoxText(const ReportBox& box) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f, %.2f", box[0], box[1], box[2], box[3]);
    return text;
}

const char* OnOff(bool enabled) { return enabled ? "enabled" : "disabled"; }

}  // namespace

// Writes the fields that come before the hits, so the report must already hold them when the first
// hit arrives. Units, color, scroll and word finder version are null unless highlights were read.
// The root object and the "pages" list stay open on return.
void JsonReport::begin(const OpenReport& report) {
    json_.beginObject();
    json_.member("document", report.document);
    json_.member("key", report.key);
    json_.member("pageCount", report.pageCount);
    json_.member("read", report.read);
    json_.member("units", report.read ? Known(report.units) : json(nullptr));
    json_.member("color", report.read ? json(report.color) : json(nullptr));
    json_.member("scroll", report.read ? Known(report.scroll) : json(nullptr));
    json_.member("wordFinderVersion", report.read ? Known(report.wordFinderVersion) : json(nullptr));
    json_.key("pages");
    json_.beginArray();
}

void JsonReport::page(std::int32_t number) {
    // Closes the page before this one, if there was one, so a caller only announces new pages.
    endPage();
    json_.beginObject();
    json_.member("page", number);
    json_.member("label", Label(label_(number)));
    json_.key("hits");
    json_.beginArray();
    inPage_ = true;
}

// Belongs between a page call and the next page or end, since it writes into the open "hits" list.
void JsonReport::hit(const ReportHit& hit) {
    json_.beginObject();
    json_.member("position", hit.position);
    json_.member("length", hit.length);
    if (hit.text) {
        json_.member("text", *hit.text);
    } else {
        json_.nullMember("text");
    }
    // Present only when true; a hit on an existing page has no such field.
    if (hit.pageMissing) json_.member("pageMissing", true);
    json_.member("box", BoxJson(hit.box));
    json_.endObject();
}

void JsonReport::endPage() {
    // Does nothing when no page is open, which lets the first page call and a report without pages
    // go through here too.
    if (!inPage_) return;
    json_.endArray();
    json_.endObject();
    inPage_ = false;
}

void JsonReport::end() {
    endPage();
    json_.endArray();
}

// Needs end to have closed the list of pages, as these members go straight into the root object,
// and at least one step, as front and back are read unchecked. Returns what the JSON writer's own
// finish gives.
bool JsonReport::finish(const OpenReport& report) {
    json_.member("start", json{{"current", PositionJson(report.steps.front().current)},
                               {"buttons", ButtonsJson(report.steps.front().buttons)},
                               {"pageShown", report.steps.front().pageShown},
                               {"pageShownLabel", Label(report.steps.front().pageLabel)},
                               {"view", ViewJson(report.steps.front().view)}});
    json_.key("presses");
    json_.beginArray();
    // Step 0 is the start, written above, so the presses begin at 1; with no presses the list is
    // empty.
    for (std::size_t i = 1; i < report.steps.size(); ++i) json_.value(PressJson(report.steps[i]));
    json_.endArray();
    // The state after the last press. Without presses this is the start itself, so "current" and
    // "buttons" repeat what "start" says.
    const ReportStep& last = report.steps.back();
    json_.member("current", PositionJson(last.current));
    json_.member("buttons", ButtonsJson(last.buttons));
    json_.member("question", report.question ? json{{"message", report.question->message},
                                                    {"yes", report.question->yes},
                                                    {"no", report.question->no}}
                                             : json(nullptr));
    json_.member("nothingShownBecause", report.read ? json(nullptr) : json(report.nothingShownBecause));
    // Made an array at once: a default json value is null, and a run without pictures would then
    // print null instead of [].
    json pictures = json::array();
    for (const ReportStep& step : report.steps) {
        if (!step.picture.empty()) pictures.push_back(step.picture);
    }
    json_.member("pictures", pictures);
    json_.member("earlierPicturesRemoved", report.earlierPicturesRemoved);
    json_.member("escapedFailures", static_cast<std::uint64_t>(report.escapedFailures));
    json_.member("violations", json(report.violations));
    json_.member("html", report.html.empty() ? json(nullptr) : json(report.html));
    json modules = json::array();
    for (const ReportModule& m : report.modules) {
        modules.push_back({{"path", m.path}, {"name", m.name}, {"load", m.load}, {"registered", m.registered}});
    }
    json_.member("modules", modules);
    json parameters = json::array();
    for (const ReportParameter& p : report.parameters) {
        json calls = json::array();
        // Each pair becomes an object with named fields, so the entries keep their order and a
        // reader need not know which half is the count.
        for (const auto& [entry, count] : p.calls) calls.push_back({{"entry", entry}, {"count", count}});
        parameters.push_back({{"key", p.key},
                              {"file", p.file},
                              {"module", p.module.empty() ? json(nullptr) : json(p.module)},
                              {"handlerCalled", p.handlerCalled},
                              {"result", p.result ? json(*p.result) : json(nullptr)},
                              {"alerts", p.alerts},
                              {"debugger", p.debugger},
                              {"calls", calls}});
    }
    json_.member("parameters", parameters);
    json_.endObject();
    return json_.finish();
}

// Prints from the filled report alone. The strings made inside each printf call live until that
// call ends, so their c_str pointers are good there but must not be kept.
void PrintText(const OpenReport& report) {
    std::printf("document: %s, %d page%s\n", report.document.c_str(), report.pageCount,
                report.pageCount == 1 ? "" : "s");
    if (report.question) {
        std::printf("the viewer asked: \"%s\" [%s] [%s]\n", report.question->message.c_str(),
                    report.question->yes.c_str(), report.question->no.c_str());
    }
    // The modules beside the plug-in and the other parameters, when given.
    if (report.modules.size() > 1 || !report.parameters.empty()) {
        for (std::size_t i = 0; i < report.modules.size(); ++i) {
            const ReportModule& m = report.modules[i];
            std::printf("module %zu: %s (\"%s\"): %s\n", i + 1, m.path.c_str(), m.name.c_str(), m.load.c_str());
            for (const std::string& line : m.registered) std::printf("  registered %s\n", line.c_str());
        }
        for (const ReportParameter& p : report.parameters) std::fputs(ParameterText(p).c_str(), stdout);
    }
    if (!report.read) {
        std::printf("highlights: none set (open parameter \"%s\"): %s\n", report.key.c_str(),
                    report.nothingShownBecause.c_str());
    } else {
        // Summed over the pages first, because the total is printed ahead of the list.
        std::size_t hits = 0;
        for (const ReportPage& page : report.pages) hits += page.hits.size();
        std::printf("highlights: set from open parameter \"%s\": %s on %s\n", report.key.c_str(),
                    Count(hits, "hit").c_str(), Count(report.pages.size(), "page").c_str());
        std::printf("units: %s", report.units ? report.units->c_str() : "not shown");
        if (report.wordFinderVersion) std::printf(", word finder version %u", *report.wordFinderVersion);
        std::printf("\ncolor: red %d, green %d, blue %d\n", report.color[0], report.color[1], report.color[2]);
        // Three outcomes: no value is "not shown", otherwise the value itself decides between yes
        // and no.
        std::printf("scroll to the first hits: %s\n", !report.scroll ? "not shown" : *report.scroll ? "yes" : "no");
        for (const ReportPage& page : report.pages) {
            std::printf("%s:\n", PageText(page.page, page.label).c_str());
            for (const ReportHit& hit : page.hits) {
                std::printf("  position %u, length %u: %s, box %s\n", hit.position, hit.length, HitText(hit).c_str(),
                            hit.box ? BoxText(*hit.box).c_str() : "none (not in the document)");
            }
        }
    }
    if (!report.picturesFolder.empty()) {
        std::printf("pictures: into %s", report.picturesFolder.c_str());
        if (report.earlierPicturesRemoved != 0) {
            std::printf(", where %s of an earlier run were removed first",
                        Count(report.earlierPicturesRemoved, "picture").c_str());
        }
        std::printf("\n");
    }
    for (const ReportStep& step : report.steps) {
        std::string label = "start";
        // An empty press marks the start. Others read, for example, "pressed next with shift", or
        // "could not press (disabled) prev" when the button did not take the press.
        if (!step.press.empty()) {
            label = (step.pressed ? "pressed " : "could not press (disabled) ") + step.press +
                    (step.shift ? " with shift" : "");
        }
        std::printf("%s: showing %s, current %s, prev %s, next %s\n", label.c_str(),
                    PageText(step.pageShown, step.pageLabel).c_str(), PositionText(step.current, report).c_str(),
                    OnOff(step.buttons.prev), OnOff(step.buttons.next));
        if (step.view) {
            const ReportView& v = *step.view;
            std::printf("  page area shown: %s (aperture %d, %d, %d, %d)", BoxText(v.visible).c_str(),
                        v.aperture[0], v.aperture[1], v.aperture[2], v.aperture[3]);
            // One line may hold several scroll targets, in their recorded order, or none when the
            // list is empty.
            for (const auto& point : v.scrolledTo) std::printf(", scrolled to %d, %d", point[0], point[1]);
            std::printf("\n");
        }
        if (!step.picture.empty()) std::printf("  picture: %s\n", step.picture.c_str());
    }
    if (report.escapedFailures != 0) {
        std::printf("failures that escaped the plug-in: %zu\n", report.escapedFailures);
    }
    for (const std::string& violation : report.violations) std::printf("violation: %s\n", violation.c_str());
    if (!report.html.empty()) std::printf("report for a browser: %s\n", report.html.c_str());
}

}  // namespace lumiver_view
