// The viewer entries of the reference viewer: active view, alerts, notifications, page-view
// procedures and open-parameter handlers.
//
// An entry whose behaviour the reference viewer does not have yet raises
// kErrorNotProvided, so no test can pass on an invented answer.
#include "host/entries/entries.h"

namespace orvhost {

DocView ORVANNE_CALL entries::ViewerGetActiveDocView() { NotProvided(); }
std::int32_t ORVANNE_CALL entries::ViewerShowAlert(std::uint32_t, const char*, const char*,
                                                   const char*, const char*, std::uint32_t) {
    NotProvided();
}
Bool16 ORVANNE_CALL entries::ViewerRegisterNotification(std::uint32_t, ExtensionId, HostCallback,
                                                        void*) {
    NotProvided();
}
Bool16 ORVANNE_CALL entries::ViewerRegisterPageViewProc(HostCallback, void*) { NotProvided(); }
Bool16 ORVANNE_CALL entries::ViewerHasOpenParamHandler(Atom) { NotProvided(); }
Bool16 ORVANNE_CALL entries::ViewerRegisterOpenParamHandler(ExtensionId, Atom,
                                                            OpenParamHandlerRecord*) {
    NotProvided();
}
Bool16 ORVANNE_CALL entries::ViewerUnregisterOpenParamHandler(ExtensionId, Atom,
                                                              OpenParamHandlerRecord*) {
    NotProvided();
}

}  // namespace orvhost
