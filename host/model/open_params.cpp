/*
 * Keeps one handler registration per parameter key, so a key stays with its first taker until that
 * same extension and record give it up.
 */
#include "host/model/open_params.h"

namespace orvhost {

Bool16 OpenParams::registerHandler(ExtensionId extension, Atom key,
                                   OpenParamHandlerRecord* record) {
    if (record == nullptr) {
        violations_.note("ViewerRegisterOpenParamHandler without a handler record");
        return kFalse;
    }
    // Must come before the assignment below, which would overwrite the registration already there.
    if (has(key)) return kFalse;
    registrations_[key] = {extension, record};
    return kTrue;
}

Bool16 OpenParams::unregisterHandler(ExtensionId extension, Atom key,
                                     OpenParamHandlerRecord* record) {
    auto found = registrations_.find(key);
    if (found == registrations_.end() || found->second.extension != extension ||
        found->second.record != record) {
        return kFalse;
    }
    registrations_.erase(found);
    return kTrue;
}

// The pointer leads into the map and holds until this key is unregistered.
const OpenParamRegistration* OpenParams::find(Atom key) const {
    auto found = registrations_.find(key);
    return found != registrations_.end() ? &found->second : nullptr;
}

}  // namespace orvhost
