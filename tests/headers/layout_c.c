/* The figures as C (C99) sees the public headers. */
#include "layout.h"

#define SIZE(record) {#record, sizeof(Orvanne##record)},
#define OFFSET(record, field) {#record "." #field, offsetof(Orvanne##record, field)},
#define ENTRY(table, sel, name, raising, result, args) {#table "Entries." #name, offsetof(Orvanne##table##Entries, name)},
/* Puts the whole table's size first, then one row for each entry's offset. */
#define TABLE(id, name, entries) {#id "Entries", sizeof(Orvanne##id##Entries)}, entries(ENTRY, id)
#define SERVICE_ENTRY(sel, name, result, args) {"ServiceEntries." #name, offsetof(LumiverServiceEntries, name)},
#define IMPORT(id, name, version) {"Import" #id, OrvanneImport##id},
#define CONSTANT(name, value) {#name, Lumiver##name},

const LayoutFigure kLayoutOfC[] = {
    LAYOUT_RECORDS(SIZE)
    LAYOUT_FIELDS(OFFSET)
    ORVANNE_CALLED_TABLES(TABLE)
    {"ServiceEntries", sizeof(LumiverServiceEntries)},
    LUMIVER_SERVICE_ENTRIES(SERVICE_ENTRY)
    ORVANNE_IMPORT_TABLES(IMPORT)
    {"ImportedTableCount", OrvanneImportedTableCount},
    LUMIVER_HIGHLIGHT_UNITS(CONSTANT)
    LUMIVER_STEP_MODES(CONSTANT)
    LUMIVER_STEP_CODES(CONSTANT)
    {NULL, 0}
};
