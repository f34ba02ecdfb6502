// The viewer entries of the reference viewer: document views and page views.
//
// An entry whose behaviour the reference viewer does not have yet raises
// kErrorNotProvided, so no test can pass on an invented answer.
#include "host/entries.h"

namespace orvhost::entries {

Document ORVANNE_CALL ViewerDocViewGetDocument(DocView) { NotProvided(); }
PageView ORVANNE_CALL ViewerGetPageView(DocView) { NotProvided(); }
DocView ORVANNE_CALL ViewerPageViewGetDocView(PageView) { NotProvided(); }
std::int32_t ORVANNE_CALL ViewerPageViewGetPageNumber(PageView) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewGoToPage(PageView, std::int32_t) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewGetColor(PageView, ViewerColor*) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewSetColor(PageView, const ViewerColor*) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewBeginUpdate(PageView) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewEndUpdate(PageView) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewGetAperture(PageView, DeviceRect*) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewGetPageToDeviceMatrix(PageView, FixedMatrix*) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewScrollTo(PageView, std::int16_t, std::int16_t) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewDrawSelection(PageView, TextSelection) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewInvalidateSelection(PageView, TextSelection) { NotProvided(); }
void ORVANNE_CALL ViewerPageViewInvalidateArea(PageView, const DeviceRect*) { NotProvided(); }

}  // namespace orvhost::entries
