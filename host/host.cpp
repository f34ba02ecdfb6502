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

// ---- Kernel -------------------------------------------------------------------

Atom Host::atom(const std::string& text) {
    auto found = atoms_.find(text);
    if (found != atoms_.end()) return found->second;
    if (atomTexts_.size() >= 0xFFFEu) {
        noteViolation("atom table full");
        return 0;
    }
    atomTexts_.push_back(text);
    Atom atom = static_cast<Atom>(atomTexts_.size());
    atoms_[text] = atom;
    return atom;
}

std::optional<std::string> Host::atomText(Atom atom) const {
    if (atom == 0 || atom > atomTexts_.size()) return std::nullopt;
    return atomTexts_[atom - 1u];
}

std::optional<ExtensionId> Host::wrapperOf(ProcAddress proc) const {
    auto found = wrapped_.find(proc);
    if (found == wrapped_.end()) return std::nullopt;
    return found->second;
}

void Host::clearLog() {
    log_.clear();
    registry_.clearRequests();
    allocator_.clearRequests();
    debugger_.clear();
}

}  // namespace orvhost
