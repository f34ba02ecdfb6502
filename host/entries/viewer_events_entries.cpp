// The viewer entries of the reference viewer: active view, alerts, notifications, page-view
// procedures and open-parameter handlers.
#include "host/entries/entries.h"
#include "host/model/events.h"
#include "host/model/views.h"

namespace orvhost {

// These entries turn plug-in calls into operations on the views, alerts, events and open-parameter
// records of the current Host. Callback registrations depend on KernelCallbackCreate having run
// first, because the kernel's wrapper record decides whether a procedure is accepted. A refused
// callback is reported through the return value and a violation note, while a failed alert raises.
DocView ORVANNE_CALL entries::ViewerGetActiveDocView() { return Host::current().views().active(); }

std::int32_t ORVANNE_CALL entries::ViewerShowAlert(std::uint32_t kind, const char* message,
                                                   const char* first, const char* second,
                                                   const char* third, std::uint32_t flags) {
    // Handed back only when show reports no failure; EntryRaise does not return, so the initial 0
    // never stands in for a failed alert.
    std::int32_t button = 0;
    if (ErrorCode failure =
            Host::current().alerts().show(kind, message, first, second, third, flags, &button)) {
        EntryRaise(failure);
    }
    return button;
}

Bool16 ORVANNE_CALL entries::ViewerRegisterNotification(std::uint32_t event, ExtensionId extension,
                                                        HostCallback proc, void* clientData) {
    Host& host = Host::current();
    // KernelCallbackCreate returns the procedure's own address, so the callback converts straight
    // back to the key it was recorded under. Null is tested first, and a refusal leaves the event
    // records untouched.
    if (proc == nullptr ||
        !host.kernel().wrapperOf(reinterpret_cast<ProcAddress>(proc)).has_value()) {
        host.violations().note("ViewerRegisterNotification with a procedure no extension wrapped");
        return kFalse;
    }
    host.events().addNotification({event, extension, proc, clientData});
    return kTrue;
}

Bool16 ORVANNE_CALL entries::ViewerRegisterPageViewProc(HostCallback proc, void* clientData) {
    Host& host = Host::current();
    if (proc == nullptr ||
        !host.kernel().wrapperOf(reinterpret_cast<ProcAddress>(proc)).has_value()) {
        host.violations().note("ViewerRegisterPageViewProc with a procedure no extension wrapped");
        return kFalse;
    }
    host.events().addPageViewProc({proc, clientData});
    return kTrue;
}

Bool16 ORVANNE_CALL entries::ViewerHasOpenParamHandler(Atom key) {
    return Host::current().openParams().has(key) ? kTrue : kFalse;
}

Bool16 ORVANNE_CALL entries::ViewerRegisterOpenParamHandler(ExtensionId extension, Atom key,
                                                            OpenParamHandlerRecord* record) {
    Host& host = Host::current();
    // Unlike the two registrations above, an unwrapped handler is only noted here: the call still
    // reaches registerHandler, whose answer is returned. A null record skips the check, since
    // there is no handler to read, and is passed on as null.
    if (record != nullptr && !host.kernel().wrapperOf(record->handler)) {
        host.violations().note("ViewerRegisterOpenParamHandler with a handler that is not wrapped");
    }
    return host.openParams().registerHandler(extension, key, record);
}

Bool16 ORVANNE_CALL entries::ViewerUnregisterOpenParamHandler(ExtensionId extension, Atom key,
                                                              OpenParamHandlerRecord* record) {
    return Host::current().openParams().unregisterHandler(extension, key, record);
}

}  // namespace orvhost
