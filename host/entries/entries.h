// Declarations of every entry the reference viewer serves, generated from the
// contract's lists, so each definition must match the contract exactly.
//
// The plug-in calls the entries, and the platform receivers beside them,
// with no context: they act on the current Host (Host::current()). They are
// the only part of the viewer that asks which Host is current; every other
// part is handed what it acts on when the Host makes it.
#pragma once

#include "host/host.h"

namespace orvhost::entries {

#define ORVHOST_DECLARE_ENTRY(table, sel, name, raising, result, args) \
    result ORVANNE_CALL name args;
#define ORVHOST_DECLARE_TABLE(id, name, entries) entries(ORVHOST_DECLARE_ENTRY, id)
ORVANNE_CALLED_TABLES(ORVHOST_DECLARE_TABLE)
#undef ORVHOST_DECLARE_TABLE
#undef ORVHOST_DECLARE_ENTRY

// An entry's raise: through the current Host's frames.
[[noreturn]] inline void EntryRaise(ErrorCode code) { Raise(Host::current().kernel(), code); }

[[noreturn]] inline void NotProvided() { EntryRaise(kErrorNotProvided); }

// Debugger text the plug-in wrote (OutputDebugStringA): kept for the current
// Host, or written to standard error when none is alive.
void ReceiveDebuggerText(const char* text);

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
