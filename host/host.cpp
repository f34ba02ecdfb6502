#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/entries/entries.h"
#include "host/kernel/debugger.h"
#include "host/model/documents.h"
#include "host/model/views.h"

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

Documents& Host::documents() {
    if (!documents_) documents_ = std::make_shared<Documents>(violations_);
    return *documents_;
}

Views& Host::views() {
    if (!views_) views_ = std::make_shared<Views>(documents(), violations_);
    return *views_;
}

}  // namespace orvhost
