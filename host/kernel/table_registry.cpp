/*
 * Hands out tables as the address of a slot array, whether the viewer built the array or a plug-in
 * asked for it, and finds its record again through that address in tables_. A request enters at
 * lookUp, which prefers a plug-in's server of the name and otherwise has table choose an offered
 * version and builtinTable make or reuse the table. Plug-ins register with newServer first, since
 * newTable accepts just the handles it gave, and then fill the slots through replaceEntry. Misuse
 * is noted in the shared violations list and answered with null, 0 or no change.
 */
#include "host/kernel/table_registry.h"

#include "host/kernel/frames.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES
namespace {

std::uint32_t Major(std::uint32_t version) { return version >> 16; }
std::uint32_t Minor(std::uint32_t version) { return version & 0xFFFFu; }

}  // namespace

TableRegistry::TableRegistry(Violations& violations, Kernel& kernel, SlotBuilder buildSlots)
    : violations_(violations), kernel_(kernel), buildSlots_(buildSlots) {
    // Each imported name starts with a list of one version; a later offer of the same name
    // replaces that list instead of adding to it.
    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        offered_[kImportedTableNames[i]] = {kImportedTableVersions[i]};
    }
}

void TableRegistry::offer(const std::string& name, std::vector<std::uint32_t> versions) {
    offered_[name] = std::move(versions);
}

// Stops new matches in table, while tables already built stay in tables_, so pointers handed out
// earlier remain valid.
void TableRegistry::withdraw(const std::string& name) { offered_.erase(name); }

void TableRegistry::reportVersion(const std::string& name, std::uint32_t version) {
    reported_[name] = version;
}

void TableRegistry::reportVersionForAll(std::uint32_t version) { reportedForAll_ = version; }

Table TableRegistry::builtinTable(const std::string& name, std::uint32_t version) {
    auto key = std::make_pair(name, version);
    auto found = builtinTables_.find(key);
    // The same name and version give the same pointer each time. The key is the exact version, and
    // offered_ is not consulted here.
    if (found != builtinTables_.end()) return found->second;
    auto info = std::make_unique<TableInfo>();
    info->name = name;
    info->version = version;
    info->slots = buildSlots_(name);
    info->server = nullptr;
    // The handle is the vector's own storage, so slots must never grow or be reassigned once it is
    // out. Moving the unique_ptr into the map leaves that storage where it is.
    Table table = info->slots.data();
    tables_[table] = std::move(info);
    builtinTables_[key] = table;
    return table;
}

Table TableRegistry::table(const std::string& name, std::uint32_t version) {
    auto offers = offered_.find(name);
    if (offers == offered_.end()) return nullptr;
    std::optional<std::uint32_t> best;
    for (std::uint32_t offered : offers->second) {
        // With 0x00010002, 0x00010005 and 0x00020000 offered, a request for 0x00010003 passes over
        // the first for its minor number and the last for its major, and gets 0x00010005. A
        // request for 0x00010006 gets null.
        if (Major(offered) == Major(version) && Minor(offered) >= Minor(version) &&
            (!best || offered > *best)) {
            best = offered;
        }
    }
    if (!best) return nullptr;
    return builtinTable(name, *best);
}

Table TableRegistry::lookUp(const std::optional<std::string>& name, std::uint32_t version,
                            const ServerInfo** served, TableServer* server, std::size_t* request) {
    // An unknown atom returns before served, server and request are written, so the caller must
    // set them beforehand if it reads them.
    if (!name) {
        violations_.note("KernelGetTable with an unknown atom");
        requests_.push_back({"", version, false, 0});
        return nullptr;
    }
    *request = requests_.size();
    // Servers come before the viewer's offers, so a plug-in's server hides a built-in table of the
    // same name. Of two servers with one name, the lower handle wins, whichever was registered
    // first.
    for (auto& [handle, info] : servers_) {
        if (info->name == *name) {
            *served = info.get();
            *server = handle;
            // Logged as not granted because the provide procedure has yet to run; served() later
            // sets the flag through the index in request. servedAt stays 0 for such a request.
            requests_.push_back({*name, version, false, 0});
            return nullptr;
        }
    }
    Table found = table(*name, version);
    // Records the version chosen, which may be above the one asked for: 0x00010003 answered by
    // 0x00010005 logs the latter.
    std::uint32_t servedAt = found != nullptr ? tables_.at(found)->version : 0;
    requests_.push_back({*name, version, found != nullptr, servedAt});
    return found;
}

TableServer TableRegistry::newServer(const char* name, TableProvideProc provide,
                                     TableDestroyProc destroy, void* clientData) {
    if (name == nullptr || provide == nullptr) {
        violations_.note("UtilityNewTableServer without a name or a provide procedure");
        return nullptr;
    }
    auto info = std::make_unique<ServerInfo>(ServerInfo{name, provide, destroy, clientData});
    // The handle is the record's address. It holds while the map grows because the record is on
    // the heap, and no method here erases a server.
    auto server = reinterpret_cast<TableServer>(info.get());
    servers_[server] = std::move(info);
    return server;
}

Table TableRegistry::newTable(TableServer server, std::uint32_t slotCount) {
    auto found = servers_.find(server);
    if (found == servers_.end() || slotCount == 0 || slotCount > 4096) {
        violations_.note("UtilityNewTable with an unknown server or a bad slot count");
        return nullptr;
    }
    // Tested after the arguments, so a misuse does not use up a refusal: after refuseNewTables(2),
    // two valid requests get null and the third makes a table.
    if (refuseNewTables_ != 0) {
        --refuseNewTables_;
        return nullptr;
    }
    auto info = std::make_unique<TableInfo>();
    info->name = found->second->name;
    info->version = 0;
    // Slots start null, and the count, 1 to 4096, is fixed for the table's life.
    info->slots.assign(slotCount, nullptr);
    info->server = server;
    Table table = info->slots.data();
    tables_[table] = std::move(info);
    return table;
}

const TableRegistry::ServerInfo* TableRegistry::serverNamed(const std::string& name,
                                                            TableServer* server) const {
    for (const auto& [handle, info] : servers_) {
        if (info->name != name) continue;
        if (server != nullptr) *server = handle;
        return info.get();
    }
    return nullptr;
}

std::vector<TableRegistry::ServedTable> TableRegistry::servedTables(const std::string& name) const {
    std::vector<ServedTable> out;
    for (const auto& [table, info] : tables_) {
        if (info->server == nullptr) continue;
        const ServerInfo* server = servers_.at(info->server).get();
        if (server->name == name) out.push_back({info->server, table, server});
    }
    return out;
}

std::vector<std::string> TableRegistry::serverNames() const {
    std::vector<std::string> names;
    for (const auto& [handle, info] : servers_) names.push_back(info->name);
    return names;
}

std::size_t TableRegistry::destroyServedTables(const std::string& name) {
    std::size_t calls = 0;
    // Collected first: a destroy procedure takes its table out of the registry.
    for (const ServedTable& served : servedTables(name)) {
        // Without a destroy procedure the table stays registered and is not counted. A call that a
        // failure escapes is still counted, since the result of CallPluginVoid is not looked at.
        if (served.info->destroy == nullptr) continue;
        CallPluginVoid(kernel_, served.info->destroy, served.server, served.table,
                       served.info->clientData);
        ++calls;
    }
    return calls;
}

TableRegistry::TableInfo* TableRegistry::pluginTable(Table table) const {
    auto found = tables_.find(table);
    // Viewer tables are treated as unknown here, which keeps destroyTable from freeing one that
    // builtinTables_ still points to and replaceEntry from changing its slots.
    if (found == tables_.end() || found->second->server == nullptr) return nullptr;
    return found->second.get();
}

void TableRegistry::destroyTable(Table table) {
    if (pluginTable(table) == nullptr) {
        violations_.note("UtilityDestroyTable of a table no plug-in made");
        return;
    }
    tables_.erase(table);
}

void TableRegistry::replaceEntry(Table table, std::uint32_t selector, ProcAddress proc) {
    TableInfo* info = pluginTable(table);
    if (info == nullptr || selector >= info->slots.size()) {
        violations_.note("UtilityReplaceTableEntry outside a plug-in's table");
        return;
    }
    // Writes into the array the handle points to, so holders of the table see the new procedure at
    // once.
    info->slots[selector] = proc;
}

std::uint32_t TableRegistry::versionOf(Table table) const {
    auto found = tables_.find(table);
    if (found == tables_.end()) {
        violations_.note("UtilityGetTableVersion of an unknown table");
        return 0;
    }
    const TableInfo& info = *found->second;
    // A plug-in's table skips the overrides and answers its own version, which newTable set to 0.
    // For the viewer's tables, the version reported for all wins over one reported by name.
    if (info.server != nullptr) return info.version;
    if (reportedForAll_) return *reportedForAll_;
    auto reported = reported_.find(info.name);
    if (reported != reported_.end()) return reported->second;
    return info.version;
}

}  // namespace orvhost
