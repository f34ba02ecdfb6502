// The Utility entries: the allocator (host/kernel/allocator.h), table
// servers and plug-in tables, rectangle transforms and table versions.
#include "host/entries/entries.h"

namespace orvhost {
namespace {

// Forwards memory, table server and table calls to the current host's allocator and registry,
// which hold the state between calls. A plug-in table starts from a server handle, which
// UtilityNewTable takes together with the slot count. Only the rectangle transform computes its
// result here, with this helper multiplying fixed-point numbers that carry 16 fraction bits.
Fixed Multiply(Fixed a, Fixed b) {
    // Widening before the multiplication keeps the high bits that the shift brings down: 0x18000
    // (1.5) times 0x20000 (2.0) is 0x300000000, which shifts to 0x30000 (3.0).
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
    return Host::current().registry().newServer(name, provide, destroy, clientData);
}

Table ORVANNE_CALL entries::UtilityNewTable(TableServer server, std::uint32_t slotCount) {
    return Host::current().registry().newTable(server, slotCount);
}

void ORVANNE_CALL entries::UtilityDestroyTable(Table table) {
    Host::current().registry().destroyTable(table);
}

void ORVANNE_CALL entries::UtilityReplaceTableEntry(Table table, std::uint32_t selector,
                                                    ProcAddress proc, std::uint32_t) {
    Host::current().registry().replaceEntry(table, selector, proc);
}

void ORVANNE_CALL entries::UtilityTransformRect(FixedRect* out, const FixedMatrix* m,
                                                const FixedRect* in) {
    // Each corner is mapped on its own; the corners are not reordered.
    FixedRect r = *in;
    // Reading from the copy lets out and in be the same rectangle; otherwise the new x0 would feed
    // into y0 below. The offset is already fixed-point and is added unscaled.
    out->x0 = Multiply(m->a, r.x0) + Multiply(m->c, r.y0) + m->h;
    out->y0 = Multiply(m->b, r.x0) + Multiply(m->d, r.y0) + m->v;
    out->x1 = Multiply(m->a, r.x1) + Multiply(m->c, r.y1) + m->h;
    out->y1 = Multiply(m->b, r.x1) + Multiply(m->d, r.y1) + m->v;
}

std::uint32_t ORVANNE_CALL entries::UtilityGetTableVersion(Table table) {
    return Host::current().registry().versionOf(table);
}

}  // namespace orvhost
