// The Utility entries: the allocator (host/kernel/allocator.h), table
// servers and plug-in tables, rectangle transforms and table versions.
#include "host/entries/entries.h"

namespace orvhost {
namespace {

Fixed Multiply(Fixed a, Fixed b) {
    return static_cast<Fixed>((static_cast<std::int64_t>(a) * b) >> 16);
}

}  // namespace

void* ORVANNE_CALL entries::UtilityAlloc(std::uint32_t size) {
    return Host::current().allocator().allocate(size);
}

void* ORVANNE_CALL entries::UtilityRealloc(void* block, std::uint32_t size) {
    return Host::current().allocator().reallocate(block, size);
}

void ORVANNE_CALL entries::UtilityFree(void* block) { Host::current().allocator().free(block); }

TableServer ORVANNE_CALL entries::UtilityNewTableServer(const char* name, TableProvideProc provide,
                                                        TableDestroyProc destroy,
                                                        void* clientData) {
    Host& host = Host::current();
    if (name == nullptr || provide == nullptr) {
        host.noteViolation("UtilityNewTableServer without a name or a provide procedure");
        return nullptr;
    }
    auto info = std::make_unique<Host::ServerInfo>();
    info->name = name;
    info->provide = provide;
    info->destroy = destroy;
    info->clientData = clientData;
    auto server = reinterpret_cast<TableServer>(info.get());
    host.servers_[server] = std::move(info);
    return server;
}

Table ORVANNE_CALL entries::UtilityNewTable(TableServer server, std::uint32_t slotCount) {
    Host& host = Host::current();
    auto found = host.servers_.find(server);
    if (found == host.servers_.end() || slotCount == 0 || slotCount > 4096) {
        host.noteViolation("UtilityNewTable with an unknown server or a bad slot count");
        return nullptr;
    }
    auto info = std::make_unique<Host::TableInfo>();
    info->name = found->second->name;
    info->version = 0;
    info->slots.assign(slotCount, nullptr);
    info->server = server;
    Table table = info->slots.data();
    host.tables_[table] = std::move(info);
    return table;
}

void ORVANNE_CALL entries::UtilityDestroyTable(Table table) {
    Host& host = Host::current();
    auto found = host.tables_.find(table);
    if (found == host.tables_.end() || found->second->server == nullptr) {
        host.noteViolation("UtilityDestroyTable of a table no plug-in made");
        return;
    }
    host.tables_.erase(found);
}

void ORVANNE_CALL entries::UtilityReplaceTableEntry(Table table, std::uint32_t selector,
                                                    ProcAddress proc, std::uint32_t) {
    Host& host = Host::current();
    auto found = host.tables_.find(table);
    if (found == host.tables_.end() || found->second->server == nullptr ||
        selector >= found->second->slots.size()) {
        host.noteViolation("UtilityReplaceTableEntry outside a plug-in's table");
        return;
    }
    found->second->slots[selector] = proc;
}

void ORVANNE_CALL entries::UtilityTransformRect(FixedRect* out, const FixedMatrix* m,
                                                const FixedRect* in) {
    // Each corner is mapped on its own; the corners are not reordered.
    FixedRect r = *in;
    out->x0 = Multiply(m->a, r.x0) + Multiply(m->c, r.y0) + m->h;
    out->y0 = Multiply(m->b, r.x0) + Multiply(m->d, r.y0) + m->v;
    out->x1 = Multiply(m->a, r.x1) + Multiply(m->c, r.y1) + m->h;
    out->y1 = Multiply(m->b, r.x1) + Multiply(m->d, r.y1) + m->v;
}

std::uint32_t ORVANNE_CALL entries::UtilityGetTableVersion(Table table) {
    Host& host = Host::current();
    auto found = host.tables_.find(table);
    if (found == host.tables_.end()) {
        host.noteViolation("UtilityGetTableVersion of an unknown table");
        return 0;
    }
    const Host::TableInfo& info = *found->second;
    if (info.server != nullptr) return info.version;
    if (host.reportedForAll_) return *host.reportedForAll_;
    auto reported = host.reported_.find(info.name);
    if (reported != host.reported_.end()) return reported->second;
    return info.version;
}

}  // namespace orvhost
