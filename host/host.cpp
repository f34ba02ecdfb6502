#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/entries/entries.h"
#include "host/kernel/debugger.h"

namespace orvhost {
namespace {

Host* gCurrent = nullptr;

std::uint32_t Major(std::uint32_t version) { return version >> 16; }
std::uint32_t Minor(std::uint32_t version) { return version & 0xFFFFu; }

}  // namespace

Host::Host() {
    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        offered_[kImportedTableNames[i]] = {kImportedTableVersions[i]};
    }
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

// ---- Registry ---------------------------------------------------------------

void Host::offerTable(const std::string& name, std::vector<std::uint32_t> versions) {
    offered_[name] = std::move(versions);
}

void Host::withdrawTable(const std::string& name) { offered_.erase(name); }

void Host::reportVersion(const std::string& name, std::uint32_t version) {
    reported_[name] = version;
}

void Host::reportVersionForAll(std::uint32_t version) { reportedForAll_ = version; }

Table Host::builtinTable(const std::string& name, std::uint32_t version) {
    auto key = std::make_pair(name, version);
    auto found = builtinTables_.find(key);
    if (found != builtinTables_.end()) return found->second;
    auto info = std::make_unique<TableInfo>();
    info->name = name;
    info->version = version;
    info->slots = BuildTableSlots(name);
    info->server = nullptr;
    Table table = info->slots.data();
    tables_[table] = std::move(info);
    builtinTables_[key] = table;
    return table;
}

Table Host::table(const std::string& name, std::uint32_t version) const {
    auto offers = offered_.find(name);
    if (offers == offered_.end()) return nullptr;
    std::optional<std::uint32_t> best;
    for (std::uint32_t offered : offers->second) {
        if (Major(offered) == Major(version) && Minor(offered) >= Minor(version) &&
            (!best || offered > *best)) {
            best = offered;
        }
    }
    if (!best) return nullptr;
    return const_cast<Host*>(this)->builtinTable(name, *best);
}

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
    tableRequests_.clear();
    allocator_.clearRequests();
    debugger_.clear();
}

}  // namespace orvhost
