// The record of receivers the platform stand-in reports to on Linux
// (include/standin/receivers.h): debugger text and icons, for the current Host.
// Every program that links the reference viewer exports this one symbol
// (receivers.list), so the plug-in linked in and a module loaded from its
// file reach the same Host.
#include "host/entries/entries.h"
#include "standin/receivers.h"

namespace {

void IconMade(void* module, std::uint16_t id, int width, int height, void* icon) {
    if (orvhost::Host::exists()) {
        orvhost::Host::current().noteIconMade(icon, {module, id, width, height});
    }
}

void IconDestroyed(void* icon) {
    if (orvhost::Host::exists()) orvhost::Host::current().noteIconDestroyed(icon);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const lumiver::platform::Receivers PlatformReceivers = {&orvhost::entries::ReceiveDebuggerText,
                                                        &IconMade, &IconDestroyed};
