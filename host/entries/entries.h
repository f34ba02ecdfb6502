// Declarations of every entry the reference viewer serves, generated from the
// contract's lists, so each definition must match the contract exactly.
#pragma once

#include "host/host.h"

namespace orvhost::entries {

#define ORVHOST_DECLARE_ENTRY(table, sel, name, raising, result, args) \
    result ORVANNE_CALL name args;
#define ORVHOST_DECLARE_TABLE(id, name, entries) entries(ORVHOST_DECLARE_ENTRY, id)
ORVANNE_CALLED_TABLES(ORVHOST_DECLARE_TABLE)
#undef ORVHOST_DECLARE_TABLE
#undef ORVHOST_DECLARE_ENTRY

[[noreturn]] inline void NotProvided() { Raise(kErrorNotProvided); }

}  // namespace orvhost::entries

namespace orvhost {

// The viewer's own tables, built from the lists with a logging thunk per
// entry: the slots of `name` (one of "Kernel", "Utility", "DocModel",
// "Viewer"), or an empty table of one unused slot for any other name.
std::vector<TableSlot> BuildTableSlots(const std::string& name);

// Whether the entry of that name (as the call log names it) may raise, as
// its list in include/orvanne/tables.h says; true for a name that is no
// entry. A sweep that injects raises skips the entries that never raise:
// they report their failures in what they return.
bool EntryMayRaise(const std::string& entry);

}  // namespace orvhost
