// Open parameters: the handlers plug-ins register for parameter keys, and
// opening a document with a parameter, which calls the handler of its key
// the way the viewer does while it opens the document.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/kernel/violations.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

struct OpenParamRegistration {
    ExtensionId extension;
    // Held by address, as the viewer holds it: the handler is read from the
    // plug-in's record each time a parameter of the key comes.
    OpenParamHandlerRecord* record;
};

class OpenParams {
public:
    explicit OpenParams(Violations& violations) : violations_(violations) {}

    // 1 when the key had no handler and now has this one; 0 for a key that
    // has one already (a violation is not made of it: a second plug-in may
    // ask for a key the first one took). A null record is a violation.
    Bool16 registerHandler(ExtensionId extension, Atom key, OpenParamHandlerRecord* record);
    // 1 when exactly this registration (extension, key, record) was removed.
    Bool16 unregisterHandler(ExtensionId extension, Atom key, OpenParamHandlerRecord* record);
    bool has(Atom key) const { return registrations_.count(key) != 0; }
    const OpenParamRegistration* find(Atom key) const;
    const std::map<Atom, OpenParamRegistration>& registrations() const { return registrations_; }

private:
    Violations& violations_;
    std::map<Atom, OpenParamRegistration> registrations_;
};

}  // namespace orvhost
