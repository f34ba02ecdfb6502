// What the process receives from the plug-in beside its calls: debugger text,
// for the current Host.
#include <cstdio>

#include "host/entries/entries.h"

namespace orvhost::entries {

void ReceiveDebuggerText(const char* text) {
    if (Host::exists()) {
        Host::current().captureDebuggerText(text);
    } else {
        std::fputs(text, stderr);
    }
}

}  // namespace orvhost::entries
