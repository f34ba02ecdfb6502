#include "viewer_session.h"

#include <cstring>
#include <memory>

#include "host/entries/entries.h"
#include "host/loader/load_sequence.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "lumiver/service.h"
#include "module_activity.h"
#include "module_file.h"
#include "page_boxes.h"
#include "told_load.h"
#include "tool_entry.h"  // the plug-in's button names

#include <cmath>

namespace lumiver_view {
namespace {

namespace kiv = lumiver::client;
using lumiver::HighlightList;
using orvanne::HitRange;
using orvanne::Page;
using orvanne::TextSelection;
using orvanne::ViewerColor;
using orvhost::Selection;

// Runs `work` as the viewer runs a plug-in's procedure: inside a frame of its
// own, so that a failure raised in the plug-in ends the call, not the
// program. False when one did.
template <typename Work>
bool InViewerFrame(orvhost::Kernel& kernel, Work& work) {
    return orvhost::RunGuarded(kernel, [](void* raw) { (*static_cast<Work*>(raw))(); }, &work);
}

}  // namespace

ViewerSession::~ViewerSession() {
    for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) host_.closeModule(*module);
}

bool ViewerSession::load(const std::vector<std::string>& modulePaths, std::string* error) {
    const bool several = modulePaths.size() > 1;
    for (const std::string& path : modulePaths) {
        TellStep("while the viewer loaded " + (several ? path : std::string("the module")));
        orvhost::PluginModule* module = host_.openModule(path);
        if (module == nullptr) {
            *error = path + ": cannot be loaded: " + LoaderReason(path, host_.loadError());
            return false;
        }
        modules_.push_back(module);
        loadedModules_.push_back({path, module->extension(), "", "", {}});
    }
    std::vector<std::unique_ptr<orvhost::LoadSequence>> loads;
    std::vector<std::unique_ptr<ToldLoad>> told;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        loads.push_back(std::make_unique<orvhost::LoadSequence>(modules_[i]));
        told.push_back(
            std::make_unique<ToldLoad>(*loads[i], several ? " of " + modulePaths[i] : ""));
    }
    // The steps up to the handshake, module by module; then each phase,
    // every module's in turn.
    const auto step = [&](std::size_t i) {
        const Registered before = Snapshot(host_);
        const std::optional<orvhost::LoadStepReport> report = told[i]->next();
        if (!report || !report->stop.empty()) {
            loadedModules_[i].load = loads[i]->stopReason();
            *error = modulePaths[i] + ": the module did not start: " + loads[i]->stopReason();
            return false;
        }
        if (report->step == orvhost::LoadStep::kHandshake) {
            loadedModules_[i].name =
                host_.kernel().atomText(loads[i]->handshakeRecord().pluginName).value_or("");
        }
        const std::vector<std::string> registered =
            NewRegistrations(host_, before, Snapshot(host_));
        loadedModules_[i].registered.insert(loadedModules_[i].registered.end(), registered.begin(),
                                            registered.end());
        return true;
    };
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        for (int s = 0; s < 3; ++s) {
            if (!step(i)) return false;
        }
    }
    for (int phase = 0; phase < 2; ++phase) {
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            if (!step(i)) return false;
        }
    }
    for (ReportModule& module : loadedModules_) module.load = "started";
    return true;
}

void ViewerSession::open(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                         const std::string& value, bool answerYes, OpenReport& report) {
    std::unique_ptr<char[]> bytes(new char[value.size()]);
    std::memcpy(bytes.get(), value.data(), value.size());
    KeptHits kept(report);
    open(std::move(document), key, std::move(bytes), value.size(), answerYes, report, kept);
}

void ViewerSession::open(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                         std::unique_ptr<char[]> value, std::size_t size, bool answerYes, OpenReport& report,
                         ReportHits& hits, const std::vector<Parameter>& more) {
    document_ = host_.documents().open(std::move(document), {1, 2});
    host_.alerts().answerWith(answerYes ? 1 : 2);
    // The value goes to the handler in its own block, which is freed once
    // the handler is done with it.
    const orvhost::ParameterOpen opened =
        orvhost::OpenWithParameter(host_, document_, key, std::move(value), size);
    view_ = opened.view;
    // The document the user opened is the front one.
    host_.views().setActive(view_);

    for (const orvhost::AlertShown& alert : host_.alerts().shown()) {
        report.question = ReportQuestion{alert.message, alert.buttons[0].value_or(""), alert.buttons[1].value_or("")};
    }
    // What the handler did, as the models recorded it, before the viewer
    // handles its events: whether it had the first hits selected, and
    // whether it then read the visible area, the first step of scrolling
    // a selection into view.
    const orvhost::OpenDocument& model = host_.documents().get(document_);
    bool handlerSelected = false;
    for (const orvhost::SelectionBuilt& built : model.selectionsBuilt()) {
        handlerSelected = handlerSelected || built.selection != nullptr;
    }
    const orvhost::PageViewRecord* shown = pageView();
    const unsigned apertureReads = shown != nullptr ? shown->apertureReads() : 0;
    // The other parameters, to the same view, before the viewer draws it.
    report.modules = loadedModules_;
    for (const Parameter& parameter : more) {
        TellStep("while the open parameter \"" + parameter.key + "\" was passed");
        report.parameters.push_back(
            PassObserved(host_, view_, parameter.key, parameter.file, parameter.value, loadedModules_));
    }
    // The viewer draws the new view's first page: the page-view procedures
    // run now, and may select and draw that page's hits.
    host_.handleEvents();
    noteScreen();
    if (!model.selectionsBuilt().empty()) {
        const orvhost::SelectionBuilt& first = model.selectionsBuilt().front();
        const bool words = first.unit == Selection::Unit::kWords;
        report.units = words ? "words" : "characters";
        if (words) report.wordFinderVersion = first.wordFinderVersion;
    }
    if (handlerSelected) report.scroll = apertureReads > 0;
    readHits(report, hits);
}

Table ViewerSession::serviceTable() {
    if (orvakiv_ == nullptr) {
        auto ask = [&] {
            orvakiv_ = orvhost::entries::KernelGetTable(host_.kernel().atom(lumiver::kServiceTableName),
                                                        lumiver::kServiceTableVersion);
        };
        InViewerFrame(host_.kernel(), ask);
    }
    return orvakiv_;
}

void ViewerSession::readHits(OpenReport& report, ReportHits& out) {
    const Table orvakiv = serviceTable();
    HighlightList* list = nullptr;
    ViewerColor color{};
    std::vector<std::pair<std::int32_t, std::vector<HitRange>>> entries;
    auto read = [&] {
        list = kiv::HighlightStateGetList(orvakiv, view_);
        if (list == nullptr) return;
        kiv::HighlightStateGetColor(orvakiv, view_, &color);
        const std::uint32_t pages = kiv::HighlightListGetPageCount(orvakiv, list);
        for (std::uint32_t i = 0; i < pages; ++i) {
            // An entry is known by its hits: one without any (the list
            // entries give a page only with a hit) is left out.
            std::int32_t page = 0;
            HitRange hit{};
            for (std::uint16_t j = 0; j < 0xFFFF && kiv::HighlightListGetHit(orvakiv, list, i, j, &page,
                                                                            &hit.position, &hit.length);
                 ++j) {
                if (j == 0) entries.emplace_back(page, std::vector<HitRange>{});
                entries.back().second.push_back(hit);
            }
        }
    };
    if (orvakiv == nullptr || !InViewerFrame(host_.kernel(), read) || list == nullptr) {
        out.begin(report);
        out.end();
        return;
    }
    report.read = true;
    std::uint8_t red = 0, green = 0, blue = 0;
    orvhost::PaintColorOf(color, &red, &green, &blue);
    report.color = {red, green, blue};

    // Each hit's text as the document model selects it, in the unit the
    // plug-in used; none when that unit is not known or the page is not in
    // the document.
    const Selection::Unit unit =
        report.units == "characters" ? Selection::Unit::kCharacters : Selection::Unit::kWords;
    const std::uint16_t version = report.wordFinderVersion.value_or(0);
    orvhost::Documents& model = host_.documents();
    if (progress_ != nullptr) progress_->stage("open: reading the hits back", entries.size(), "page");
    out.begin(report);
    std::size_t pagesDone = 0;
    for (const auto& [number, hits] : entries) {
        if (progress_ != nullptr) progress_->advance(++pagesDone);
        out.page(number);
        const bool missing = !model.get(document_).hasPage(number);
        Page acquired = nullptr;
        const bool selectable = report.units && !missing && model.acquire(document_, number, &acquired) == 0;
        for (const HitRange& hit : hits) {
            ReportHit one{hit.position, hit.length, std::nullopt, missing, std::nullopt, ""};
            // The text and box without a selection kept for each hit: a
            // file may bring millions.
            orvhost::SelectedText selected;
            if (selectable && model.selectedText(acquired, unit, &hit, 1, version, &selected) == 0) {
                one.text = std::move(selected.text);
                if (selected.bounds) {
                    const orvanne::FixedRect& b = *selected.bounds;
                    one.box = ReportBox{Points(b.x0), Points(b.y1), Points(b.x1), Points(b.y0)};
                }
            }
            out.hit(one);
        }
        if (acquired != nullptr) model.release(acquired);
        // The page's words and boxes, made for the texts, are made again
        // when a press or a picture needs them: a file may name thousands
        // of pages.
        if (!missing) model.get(document_).source().forgetPage(number);
    }
    out.end();
}

const orvhost::PageViewRecord* ViewerSession::pageView() {
    const orvhost::DocViewRecord* view = host_.views().find(view_);
    return view != nullptr ? view->pageView() : nullptr;
}

void ViewerSession::noteScreen() {
    const orvhost::PageViewRecord* shown = pageView();
    if (shown == nullptr) return;
    // A page view that came to show another page, scrolled or had an area
    // redrawn is drawn afresh: what was drawn on it before is gone. What the
    // plug-in drew since then is on the screen.
    const Seen now{shown->page(), shown->scrolls().size(), shown->invalidated().size(), shown->drawn().size()};
    const bool redrawn = now.page != seen_.page || now.scrolls != seen_.scrolls ||
                         now.invalidations != seen_.invalidations;
    if (redrawn) onScreen_.clear();
    for (std::size_t i = seen_.drawn; i < now.drawn; ++i) {
        if (shown->drawn()[i].page == now.page) onScreen_.push_back(shown->drawn()[i]);
    }
    seen_ = now;
}

void ViewerSession::setStepMode(std::uint32_t mode) {
    const Table orvakiv = serviceTable();
    if (orvakiv == nullptr) return;
    auto set = [&] { kiv::HighlightStateSetMode(orvakiv, view_, mode); };
    InViewerFrame(host_.kernel(), set);
}

bool ViewerSession::press(const std::string& button, bool shift) {
    // The viewer lets a user press only an enabled button; the press is
    // followed by the viewer's event handling and a refresh of the toolbar.
    const bool pressed = host_.pressButton(button == "prev" ? LUMIVER_BUTTON_PREV_NAME : LUMIVER_BUTTON_NEXT_NAME,
                                            shift ? 1u : 0u);
    host_.handleEvents();
    noteScreen();
    return pressed;
}

ReportStep ViewerSession::now() {
    ReportStep step;
    if (const Table orvakiv = serviceTable()) {
        std::uint32_t entry = 0;
        std::uint16_t hit = 0;
        std::uint32_t hitCount = 0;
        std::int32_t page = 0;
        auto read = [&] {
            HighlightList* list = kiv::HighlightStateGetList(orvakiv, view_);
            if (list == nullptr || kiv::HighlightStateGetPosition(orvakiv, view_, &entry, &hit) == 0) return;
            std::uint16_t position = 0, length = 0;
            while (hitCount < 0xFFFF && kiv::HighlightListGetHit(orvakiv, list, entry, static_cast<std::uint16_t>(hitCount),
                                                                 &page, &position, &length) != 0) {
                ++hitCount;
            }
        };
        // An entry is known by its hits, as in the list read at the open.
        if (InViewerFrame(host_.kernel(), read) && hitCount > 0) step.current = ReportPosition{entry, hit, hitCount, page};
    }
    if (const orvhost::PageViewRecord* shown = pageView()) {
        step.pageShown = shown->page();
    }
    const orvhost::PageViewRecord* shown = pageView();
    if (shown != nullptr && host_.documents().get(document_).hasPage(shown->page())) {
        ReportView view;
        const orvanne::DeviceRect& a = shown->aperture();
        view.aperture = {a.left, a.top, a.right, a.bottom};
        view.origin = {shown->origin().first, shown->origin().second};
        // The aperture back in page space: x = (x' - originX) / zoom,
        // y = height - (y' - originY) / zoom.
        const double zoom = static_cast<double>(shown->zoom()) / orvanne::kFixedOne;
        Document document = document_;
        const orvhost::PageLayout& layout = host_.documents().get(document).source().page(step.pageShown);
        const double height = Points(layout.height);
        view.pageSize = {Points(layout.width), height};
        auto pageX = [&](std::int32_t x) { return std::round((x - view.origin[0]) / zoom * 100) / 100; };
        auto pageY = [&](std::int32_t y) { return std::round((height - (y - view.origin[1]) / zoom) * 100) / 100; };
        view.visible = {pageX(a.left), pageY(a.top), pageX(a.right), pageY(a.bottom)};
        for (std::size_t i = scrollsReported_; i < shown->scrolls().size(); ++i) {
            view.scrolledTo.push_back({shown->scrolls()[i].first, shown->scrolls()[i].second});
        }
        scrollsReported_ = shown->scrolls().size();
        step.view = std::move(view);
    }
    // The buttons as the viewer shows them after asking their procedures.
    host_.toolbar().refresh();
    const orvhost::ToolButtonRecord* prev = host_.toolbar().onToolbar(LUMIVER_BUTTON_PREV_NAME);
    const orvhost::ToolButtonRecord* next = host_.toolbar().onToolbar(LUMIVER_BUTTON_NEXT_NAME);
    step.buttons.prev = prev != nullptr && prev->isEnabled && prev->conditionMet;
    step.buttons.next = next != nullptr && next->isEnabled && next->conditionMet;
    return step;
}

std::vector<orvhost::PaintedSelection> ViewerSession::drawnOnScreen() {
    std::vector<orvhost::PaintedSelection> painted;
    for (const orvhost::DrawnSelection& drawn : onScreen_) {
        const Selection* selection = host_.documents().findSelection(drawn.selection);
        if (selection == nullptr) continue;
        orvhost::PaintedSelection paint;
        paint.boxes = selection->boxes;
        orvhost::PaintColorOf(drawn.color, &paint.red, &paint.green, &paint.blue);
        painted.push_back(std::move(paint));
    }
    return painted;
}

void ViewerSession::unload(OpenReport& report) {
    for (orvhost::PluginModule* module : modules_) module->unloadPhase();
    for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) host_.closeModule(*module);
    modules_.clear();
    report.escapedFailures = host_.kernel().escapedFailures().size();
    report.violations = host_.violations().lines();
}

}  // namespace lumiver_view
