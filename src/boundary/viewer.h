// The plug-in's view of the viewer: the fourteen bound tables and a callable
// object per entry of the four tables it calls, so that plug-in code reads as
// `KernelRaise(2)` or `ViewerGetPageView(view)`.
#pragma once

#include "boundary/state.h"
#include "orvanne/tables.h"

namespace lumiver {

ORVANNE_USE_CONTRACT_NAMES

// Where the plug-in's entries find their tables: the bound table of the
// import list's slot.
template <ImportedTable Which>
struct ImportedTableSource {
    static Table table() { return gState.imports[Which].table; }
};

#define LUMIVER_BIND_ENTRY(table, sel, name, raising, result, args) \
    inline constexpr TableEntry<sel, result args, ImportedTableSource<Import##table>> name{};
#define LUMIVER_BIND_TABLE(id, name, entries) entries(LUMIVER_BIND_ENTRY, id)
ORVANNE_CALLED_TABLES(LUMIVER_BIND_TABLE)
#undef LUMIVER_BIND_TABLE
#undef LUMIVER_BIND_ENTRY

// Wraps a plug-in procedure for the viewer.
template <typename Proc>
HostCallback WrapProc(Proc proc) {
    return KernelCallbackCreate(gState.extensionId, reinterpret_cast<ProcAddress>(proc));
}

}  // namespace lumiver
