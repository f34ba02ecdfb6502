/*
 * Models document views and the page view each may have: which page is shown, at what zoom and
 * origin, and a record of what plug-ins did to it. Views owns the document views and keeps a
 * second index from page view handles to the page views inside them, so opening and closing must
 * update both. Changes to what is shown are queued with the viewer's events and reach the
 * page-view procedures later. Bad handles from plug-ins are noted as violations, while misuse by a
 * test aborts.
 */
#include "host/model/views.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace orvhost {
namespace {

// Clamps before narrowing, so a value out of range sticks at the nearest limit instead of
// wrapping.
Fixed Saturate(std::int64_t value) {
    return static_cast<Fixed>(std::clamp<std::int64_t>(value, std::numeric_limits<Fixed>::min(),
                                                       std::numeric_limits<Fixed>::max()));
}

// Multiplies 16.16 numbers in 64 bits, since the raw product outgrows 32: 1.5 times 2.0 is 0x18000
// * 0x20000, shifted back to 0x30000, or 3.0.
std::int64_t Times(Fixed a, Fixed b) { return (static_cast<std::int64_t>(a) * b) >> 16; }

std::int32_t Floor(std::int64_t fixed) { return static_cast<std::int32_t>(fixed >> 16); }
std::int32_t Ceiling(std::int64_t fixed) {
    // Adding just under one whole unit rounds up fractions and leaves whole numbers alone: 0x18000
    // gives 2, 0x10000 gives 1.
    return static_cast<std::int32_t>((fixed + 0xFFFF) >> 16);
}

[[noreturn]] void Abort(const char* what) {
    std::fprintf(stderr, "reference viewer: %s\n", what);
    std::abort();
}

}  // namespace

// ---- Page views -----------------------------------------------------------------

Fixed PageViewRecord::pageHeight() const {
    // Looked up on each call, as the document may have been closed while the view remains; the
    // height is then 0.
    OpenDocument* document = context_.documents.find(docView_.document());
    if (document == nullptr || !document->hasPage(page_)) return 0;
    return document->source().page(page_).height;
}

// Maps page space, where y grows upwards, to device space, where it grows downwards. With zoom 2,
// a page height of 100 and an origin of (10, 20), the vertical offset is 20 + 200 = 220, so page y
// 100 lands on 20 and page y 0 on 220.
FixedMatrix PageViewRecord::matrix() const {
    const std::int64_t left = std::int64_t{originX_} * kFixedOne;
    const std::int64_t top = std::int64_t{originY_} * kFixedOne;
    return {zoom_,
            0,
            0,
            Saturate(-std::int64_t{zoom_}),
            Saturate(left),
            Saturate(top + Times(zoom_, pageHeight()))};
}

DeviceRect PageViewRecord::toDevice(const FixedRect& box) const {
    const FixedMatrix m = matrix();
    const std::int64_t x0 = Times(m.a, box.x0) + Times(m.c, box.y0) + m.h;
    const std::int64_t y0 = Times(m.b, box.x0) + Times(m.d, box.y0) + m.v;
    const std::int64_t x1 = Times(m.a, box.x1) + Times(m.c, box.y1) + m.h;
    const std::int64_t y1 = Times(m.b, box.x1) + Times(m.d, box.y1) + m.v;
    // The flip swaps top and bottom, hence the min and max. Rounding outwards makes the rectangle
    // cover pixels the box touches only in part.
    return {Floor(std::min(x0, x1)), Floor(std::min(y0, y1)), Ceiling(std::max(x0, x1)),
            Ceiling(std::max(y0, y1))};
}

void PageViewRecord::setAperture(const DeviceRect& aperture) {
    aperture_ = aperture;
    setOrigin(aperture.left, aperture.top);
}

// Drops any scroll, since the page goes back to the aperture's top left corner. No event is queued
// here.
void PageViewRecord::setZoom(Fixed zoom) {
    zoom_ = zoom;
    setOrigin(aperture_.left, aperture_.top);
}

void PageViewRecord::setOrigin(std::int32_t x, std::int32_t y) {
    originX_ = x;
    originY_ = y;
}

// Clears the history but not the state: page, zoom, origin, colour and the depth of open update
// brackets stay.
void PageViewRecord::clearRecord() {
    pagesShown_.clear();
    scrolls_.clear();
    drawn_.clear();
    invalidated_.clear();
    colorsSet_.clear();
    bracketsOpened_ = 0;
    apertureReads_ = 0;
}

ErrorCode PageViewRecord::goToPage(std::int32_t number) {
    OpenDocument* document = context_.documents.find(docView_.document());
    if (document == nullptr) {
        context_.violations.note("ViewerPageViewGoToPage on a view of a closed document");
        return kErrorBadArgument;
    }
    // A missing page is an ordinary error for the caller, not a violation, and leaves the view as
    // it was.
    if (!document->hasPage(number)) return kErrorNoSuchPage;
    // Another page is shown from its top left corner; the page shown keeps
    // its scroll.
    if (number != page_) {
        page_ = number;
        setOrigin(aperture_.left, aperture_.top);
        context_.events.pageViewChanged(handle());
    }
    // Recorded even when the page was already showing, though no event is queued then.
    pagesShown_.push_back(number);
    return 0;
}

void PageViewRecord::scrollTo(std::int16_t x, std::int16_t y) {
    // The content at device point (x, y) moves to the aperture's top left.
    // Scrolling is not limited to the page.
    originX_ += aperture_.left - x;
    // Moves relative to the current origin, so scrolls add up: with the aperture's top at 0 and
    // the origin at 0, y = 30 moves the origin to -30, and the same call again to -60.
    originY_ += aperture_.top - y;
    scrolls_.emplace_back(x, y);
    context_.events.pageViewChanged(handle());
}

void PageViewRecord::beginUpdate() {
    ++updateDepth_;
    ++bracketsOpened_;
}

void PageViewRecord::endUpdate() {
    if (updateDepth_ == 0) {
        context_.violations.note("ViewerPageViewEndUpdate without an open update bracket");
        return;
    }
    --updateDepth_;
}

void PageViewRecord::changeColor(const ViewerColor& color) {
    color_ = color;
    colorsSet_.push_back(color);
}

Selection* PageViewRecord::ownSelection(TextSelection selection, const char* entry) const {
    Documents& documents = context_.documents;
    Selection* found = documents.findSelection(selection);
    // Compares the selection's document with the one the view's handle leads to now, so a
    // selection from another open document is refused.
    if (found == nullptr || found->document != documents.find(docView_.document())) {
        context_.violations.note(std::string(entry) + " of a selection not of the view's document");
        return nullptr;
    }
    return found;
}

ErrorCode PageViewRecord::draw(TextSelection selection) {
    Selection* found = ownSelection(selection, "ViewerPageViewDrawSelection");
    if (found == nullptr) return kErrorBadArgument;
    // Notes the colour set at the time of the call. No event is queued, or a page-view procedure
    // that draws would bring about its own next call.
    drawn_.push_back({selection, found->page, color_});
    return 0;
}

ErrorCode PageViewRecord::invalidate(TextSelection selection) {
    Selection* found = ownSelection(selection, "ViewerPageViewInvalidateSelection");
    if (found == nullptr) return kErrorBadArgument;
    // The bounds are converted with the present zoom and origin; a later scroll does not move the
    // area recorded.
    invalidated_.push_back({selection, false, toDevice(found->bounds)});
    context_.events.pageViewChanged(handle());
    return 0;
}

void PageViewRecord::invalidate(const DeviceRect* area) {
    if (area == nullptr) {
        // A null area stands for the whole aperture, and the flag tells it from an explicit
        // rectangle of the same size.
        invalidated_.push_back({nullptr, true, aperture_});
    } else {
        invalidated_.push_back({nullptr, false, *area});
    }
    context_.events.pageViewChanged(handle());
}

// ---- Document views ---------------------------------------------------------------

DocViewRecord::DocViewRecord(Document document, bool withPageView, const ViewContext& context)
    : document_(document) {
    if (withPageView) pageView_ = std::make_unique<PageViewRecord>(*this, context);
}

DocView Views::open(Document document, bool withPageView) {
    if (context_.documents.find(document) == nullptr) {
        Abort("a test opened a view of a document that is not open");
    }
    auto record = std::make_unique<DocViewRecord>(document, withPageView, context_);
    DocView handle = record->handle();
    PageViewRecord* pageView = record->pageView();
    // The handle and the page view pointer are taken beforehand, because the move leaves the local
    // pointer empty.
    views_[handle] = std::move(record);
    if (pageView != nullptr) {
        pageViews_[pageView->handle()] = pageView;
        // A new view draws its first page, as the viewer draws a document it
        // has just opened: its page-view procedures run when the viewer
        // next handles its events (after an open parameter's handler has
        // returned, when it was opened with one).
        context_.events.pageViewChanged(pageView->handle());
    }
    active_ = handle;
    return handle;
}

void Views::close(DocView view) {
    DocViewRecord* record = find(view);
    if (record == nullptr) {
        context_.violations.note("closing a document view the viewer does not know");
        return;
    }
    if (PageViewRecord* pageView = record->pageView()) {
        // The page view belongs to the record, so its handle must leave the index and the events
        // before the record is erased below. Forgetting it also keeps a round of handling in
        // progress from passing it to further procedures.
        pageViews_.erase(pageView->handle());
        context_.events.forget(pageView->handle());
    }
    views_.erase(view);
    // No other view takes over as the active one.
    if (active_ == view) active_ = nullptr;
}

PageViewRecord& Views::pageView(DocView view) const {
    DocViewRecord* record = find(view);
    if (record == nullptr || record->pageView() == nullptr) {
        Abort("a test asked for the page view of a view that has none");
    }
    return *record->pageView();
}

// Sums the depths, so nested brackets on one page view count separately.
int Views::openBrackets() const {
    int open = 0;
    for (const auto& [handle, pageView] : pageViews_) open += pageView->updateDepth();
    return open;
}

// Sets the output in either case, to null for an unknown handle, and names the calling entry in
// the violation.
ErrorCode Views::docViewFor(DocView view, const char* entry, DocViewRecord** out) const {
    *out = find(view);
    if (*out != nullptr) return 0;
    context_.violations.note(std::string(entry) + " with a document view the viewer does not know");
    return kErrorBadArgument;
}

ErrorCode Views::pageViewFor(PageView pageView, const char* entry, PageViewRecord** out) const {
    *out = findPageView(pageView);
    if (*out != nullptr) return 0;
    context_.violations.note(std::string(entry) + " with a page view the viewer does not know");
    return kErrorBadArgument;
}

}  // namespace orvhost
