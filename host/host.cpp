#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/entries/entries.h"
#include "host/kernel/debugger.h"

namespace orvhost {
namespace {

Host* gCurrent = nullptr;

}  // namespace

Host::Host() {
    gCurrent = this;
    InstallDebuggerReceiver();
}

Host::~Host() {
    modules_.clear();
    RemoveDebuggerReceiver();
    if (gCurrent == this) gCurrent = nullptr;
}

Host& Host::current() {
    if (gCurrent == nullptr) {
        std::fputs("reference viewer: a viewer entry was called with no Host alive\n", stderr);
        std::abort();
    }
    return *gCurrent;
}

bool Host::exists() { return gCurrent != nullptr; }

void Host::clearLog() {
    log_.clear();
    registry_.clearRequests();
    allocator_.clearRequests();
    debugger_.clear();
}

}  // namespace orvhost
