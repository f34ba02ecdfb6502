// The reference viewer's document views. Each shows one open document through
// one page view (or, when a test asks for it, none): the page shown, the
// aperture (the visible area, in device pixels, y down), zoom and scroll,
// which make the page-to-device matrix, the colour selections are drawn in,
// update brackets, and a record of what was drawn and what invalidated.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/kernel/errors.h"
#include "host/kernel/violations.h"
#include "host/model/documents.h"
#include "host/model/events.h"
#include "host/model/handles.h"

namespace orvhost {

inline constexpr DeviceRect kDefaultAperture = {0, 0, 500, 400};
// The colour a page view starts with: space 1, all values zero.
inline constexpr ViewerColor kDefaultPageViewColor = {1, 0, {0, 0, 0, 0}};

struct DrawnSelection {
    TextSelection selection;
    std::int32_t page;  // the selection's page
    ViewerColor color;  // the page view's colour when it was drawn
};

struct Invalidation {
    TextSelection selection;  // null for an area
    bool wholeView;           // an area given as null: everything visible
    DeviceRect area;          // in device pixels at the time
};

class DocViewRecord;

// What views act on besides themselves: the documents they show, the list
// misuses are noted in, and the events a page view that comes to show a
// page is reported to.
struct ViewContext {
    Documents& documents;
    Violations& violations;
    ViewerEvents& events;
};

class PageViewRecord {
public:
    PageViewRecord(DocViewRecord& docView, const ViewContext& context)
        : docView_(docView), context_(context) {}
    PageView handle() { return reinterpret_cast<PageView>(this); }
    DocViewRecord& docView() const { return docView_; }

    std::int32_t page() const { return page_; }
    const DeviceRect& aperture() const { return aperture_; }
    // The aperture as a plug-in reads it (ViewerPageViewGetAperture),
    // counted: reading it is the first step of scrolling a selection into
    // view.
    const DeviceRect& readAperture() {
        ++apertureReads_;
        return aperture_;
    }
    unsigned apertureReads() const { return apertureReads_; }
    Fixed zoom() const { return zoom_; }
    // The device point where the page's top left corner lies.
    std::pair<std::int32_t, std::int32_t> origin() const { return {originX_, originY_}; }
    // x' = zoom x + originX, y' = originY + zoom (height - y): zoom and scroll,
    // y turned downward.
    FixedMatrix matrix() const;
    // The device box of a page-space box under the matrix: left and top
    // rounded down, right and bottom up.
    DeviceRect toDevice(const FixedRect& box) const;

    // Set by tests. A new aperture or zoom shows the page's top left corner at
    // the aperture's top left.
    void setAperture(const DeviceRect& aperture);
    void setZoom(Fixed zoom);
    void setOrigin(std::int32_t x, std::int32_t y);
    void setColor(const ViewerColor& color) { color_ = color; }

    const ViewerColor& color() const { return color_; }
    int updateDepth() const { return updateDepth_; }
    unsigned bracketsOpened() const { return bracketsOpened_; }
    const std::vector<std::int32_t>& pagesShown() const { return pagesShown_; }
    const std::vector<std::pair<std::int16_t, std::int16_t>>& scrolls() const { return scrolls_; }
    const std::vector<DrawnSelection>& drawn() const { return drawn_; }
    const std::vector<Invalidation>& invalidated() const { return invalidated_; }
    const std::vector<ViewerColor>& colorsSet() const { return colorsSet_; }
    void clearRecord();

    // The entries' work. Each returns the code to raise, 0 for none.
    ErrorCode goToPage(std::int32_t number);
    void scrollTo(std::int16_t x, std::int16_t y);
    void beginUpdate();
    void endUpdate();
    void changeColor(const ViewerColor& color);
    ErrorCode draw(TextSelection selection);
    ErrorCode invalidate(TextSelection selection);
    void invalidate(const DeviceRect* area);

private:
    Fixed pageHeight() const;
    // The selection when it is of the view's document; else null, and a
    // violation of `entry`.
    Selection* ownSelection(TextSelection selection, const char* entry) const;

    DocViewRecord& docView_;
    const ViewContext& context_;
    std::int32_t page_ = 0;
    DeviceRect aperture_ = kDefaultAperture;
    Fixed zoom_ = kFixedOne;
    std::int32_t originX_ = kDefaultAperture.left;
    std::int32_t originY_ = kDefaultAperture.top;
    ViewerColor color_ = kDefaultPageViewColor;
    int updateDepth_ = 0;
    unsigned bracketsOpened_ = 0;
    unsigned apertureReads_ = 0;
    std::vector<std::int32_t> pagesShown_;
    std::vector<std::pair<std::int16_t, std::int16_t>> scrolls_;
    std::vector<DrawnSelection> drawn_;
    std::vector<Invalidation> invalidated_;
    std::vector<ViewerColor> colorsSet_;
};

class DocViewRecord {
public:
    DocViewRecord(Document document, bool withPageView, const ViewContext& context);
    DocView handle() { return reinterpret_cast<DocView>(this); }
    Document document() const { return document_; }
    PageViewRecord* pageView() const { return pageView_.get(); }

private:
    Document document_;
    std::unique_ptr<PageViewRecord> pageView_;
};

class Views {
public:
    Views(Documents& documents, Violations& violations, ViewerEvents& events)
        : context_{documents, violations, events} {}
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // A view of an open document, showing its first page; its page view
    // waits for the viewer's next handling of events, as a page view that
    // came to show a page does.
    DocView open(Document document, bool withPageView = true);
    void close(DocView view);

    // Null for handles the viewer did not give out.
    DocViewRecord* find(DocView view) const { return RecordOf(views_, view); }
    PageViewRecord* findPageView(PageView pageView) const { return RecordOf(pageViews_, pageView); }
    // A test's shorthand for the page view of `view`; aborts when there is none.
    PageViewRecord& pageView(DocView view) const;

    // Update brackets open now, over every page view.
    int openBrackets() const;

    // The front document view: the one opened last unless a test brings
    // another to the front; null when it is closed.
    DocView active() const { return active_; }
    void setActive(DocView view) { active_ = view; }

    // The work of the entries that take a handle: the record, or the code to
    // raise for a handle the viewer does not know (a violation).
    ErrorCode docViewFor(DocView view, const char* entry, DocViewRecord** out) const;
    ErrorCode pageViewFor(PageView pageView, const char* entry, PageViewRecord** out) const;

private:
    ViewContext context_;  // page views keep a reference to it
    std::map<DocView, std::unique_ptr<DocViewRecord>> views_;
    std::map<PageView, PageViewRecord*> pageViews_;
    DocView active_ = nullptr;
};

}  // namespace orvhost
