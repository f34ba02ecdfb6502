// The viewer entries of the reference viewer: document views and page views
// (the views themselves are in host/views.cpp).
//
// An entry that fails raises with nothing of its own alive: the records do
// the work, and a misuse is noted as a violation in a frame that has ended
// before the raise.
#include <string>

#include "host/entries/entries.h"
#include "host/model/views.h"

namespace orvhost {
namespace {

Views& AllViews() { return Host::current().views(); }

void NoteNullRecord(const char* entry) {
    Host::current().violations().note(std::string(entry) + " with a null record");
}

DocViewRecord& DocViewOrRaise(DocView view, const char* entry) {
    DocViewRecord* record = nullptr;
    if (ErrorCode failure = AllViews().docViewFor(view, entry, &record))
        entries::EntryRaise(failure);
    return *record;
}

// `record` is the entry's record argument, which must not be null.
PageViewRecord& PageViewOrRaise(PageView pageView, const char* entry, const void* record = "") {
    PageViewRecord* found = nullptr;
    if (ErrorCode failure = AllViews().pageViewFor(pageView, entry, &found))
        entries::EntryRaise(failure);
    if (record == nullptr) {
        NoteNullRecord(entry);
        entries::EntryRaise(kErrorBadArgument);
    }
    return *found;
}

}  // namespace

Document ORVANNE_CALL entries::ViewerDocViewGetDocument(DocView view) {
    return DocViewOrRaise(view, "ViewerDocViewGetDocument").document();
}

PageView ORVANNE_CALL entries::ViewerGetPageView(DocView view) {
    PageViewRecord* pageView = DocViewOrRaise(view, "ViewerGetPageView").pageView();
    return pageView != nullptr ? pageView->handle() : nullptr;
}

DocView ORVANNE_CALL entries::ViewerPageViewGetDocView(PageView pageView) {
    return PageViewOrRaise(pageView, "ViewerPageViewGetDocView").docView().handle();
}

std::int32_t ORVANNE_CALL entries::ViewerPageViewGetPageNumber(PageView pageView) {
    return PageViewOrRaise(pageView, "ViewerPageViewGetPageNumber").page();
}

void ORVANNE_CALL entries::ViewerPageViewGoToPage(PageView pageView, std::int32_t number) {
    if (ErrorCode failure = PageViewOrRaise(pageView, "ViewerPageViewGoToPage").goToPage(number)) {
        EntryRaise(failure);
    }
}

void ORVANNE_CALL entries::ViewerPageViewGetColor(PageView pageView, ViewerColor* color) {
    *color = PageViewOrRaise(pageView, "ViewerPageViewGetColor", color).color();
}

void ORVANNE_CALL entries::ViewerPageViewSetColor(PageView pageView, const ViewerColor* color) {
    PageViewOrRaise(pageView, "ViewerPageViewSetColor", color).changeColor(*color);
}

// A null page view opens and closes nothing: callers bracket whatever page
// view a document view has, none included.
void ORVANNE_CALL entries::ViewerPageViewBeginUpdate(PageView pageView) {
    if (pageView != nullptr) PageViewOrRaise(pageView, "ViewerPageViewBeginUpdate").beginUpdate();
}

void ORVANNE_CALL entries::ViewerPageViewEndUpdate(PageView pageView) {
    if (pageView != nullptr) PageViewOrRaise(pageView, "ViewerPageViewEndUpdate").endUpdate();
}

void ORVANNE_CALL entries::ViewerPageViewGetAperture(PageView pageView, DeviceRect* aperture) {
    *aperture = PageViewOrRaise(pageView, "ViewerPageViewGetAperture", aperture).readAperture();
}

void ORVANNE_CALL entries::ViewerPageViewGetPageToDeviceMatrix(PageView pageView,
                                                               FixedMatrix* matrix) {
    *matrix = PageViewOrRaise(pageView, "ViewerPageViewGetPageToDeviceMatrix", matrix).matrix();
}

void ORVANNE_CALL entries::ViewerPageViewScrollTo(PageView pageView, std::int16_t x,
                                                  std::int16_t y) {
    PageViewOrRaise(pageView, "ViewerPageViewScrollTo").scrollTo(x, y);
}

void ORVANNE_CALL entries::ViewerPageViewDrawSelection(PageView pageView, TextSelection selection) {
    if (ErrorCode failure =
            PageViewOrRaise(pageView, "ViewerPageViewDrawSelection").draw(selection)) {
        EntryRaise(failure);
    }
}

void ORVANNE_CALL entries::ViewerPageViewInvalidateSelection(PageView pageView,
                                                             TextSelection selection) {
    if (ErrorCode failure =
            PageViewOrRaise(pageView, "ViewerPageViewInvalidateSelection").invalidate(selection)) {
        EntryRaise(failure);
    }
}

void ORVANNE_CALL entries::ViewerPageViewInvalidateArea(PageView pageView, const DeviceRect* area) {
    PageViewOrRaise(pageView, "ViewerPageViewInvalidateArea").invalidate(area);
}

}  // namespace orvhost
