// The figures as C++ sees the public headers, through its own names where
// it has them (orvanne::LoadRecord, orvanne::ImportKernel, lumiver::StepNext).
#include "layout.h"

#define SIZE(record) {#record, sizeof(orvanne::record)},
#define OFFSET(record, field) {#record "." #field, offsetof(orvanne::record, field)},
#define ENTRY(table, sel, name, raising, result, args) {#table "Entries." #name, offsetof(Orvanne##table##Entries, name)},
#define TABLE(id, name, entries) {#id "Entries", sizeof(Orvanne##id##Entries)}, entries(ENTRY, id)
#define SERVICE_ENTRY(sel, name, result, args) {"ServiceEntries." #name, offsetof(LumiverServiceEntries, name)},
#define IMPORT(id, name, version) {"Import" #id, orvanne::Import##id},
#define CONSTANT(name, value) {#name, lumiver::name},

// A namespace-scope const is private to its unit in C++; the linkage given here makes it visible.
extern "C" const LayoutFigure kLayoutOfCxx[] = {
    LAYOUT_RECORDS(SIZE)
    LAYOUT_FIELDS(OFFSET)
    ORVANNE_CALLED_TABLES(TABLE)
    {"ServiceEntries", sizeof(LumiverServiceEntries)},
    LUMIVER_SERVICE_ENTRIES(SERVICE_ENTRY)
    ORVANNE_IMPORT_TABLES(IMPORT)
    {"ImportedTableCount", orvanne::kImportedTableCount},
    LUMIVER_HIGHLIGHT_UNITS(CONSTANT)
    LUMIVER_STEP_MODES(CONSTANT)
    LUMIVER_STEP_CODES(CONSTANT)
    {nullptr, 0}
};
