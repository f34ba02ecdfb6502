/* The viewer's function tables: names, versions and, for the four tables the
 * plug-in calls, every entry with its selector, result and argument types.
 *
 * Each list is written once. The plug-in's typed access, a C plug-in's entry
 * records and the reference viewer's tables are all generated from it, so
 * they cannot disagree. An entry list takes X and a table identifier T and
 * expands to X(T, selector, name, raising, result type, (argument types))
 * per entry, so a generator over all called tables knows which table each
 * entry belongs to; raising is ORVANNE_MAY_RAISE or ORVANNE_NEVER_RAISES.
 * The types are the C names of base.h, which mean the same in C++.
 *
 * Entries are numbered 1, 2, 3, ... in list order (checked below), and a
 * table's entries are only ever added at its end: a selector, once given,
 * keeps its entry for good.
 *
 * In C, each called table has a record of typed procedure pointers, one per
 * entry and named as the entry, filled from a table by its bind procedure:
 *
 *     OrvanneKernelEntries kernel;
 *     OrvanneKernelBind(&kernel, record->kernelTable);
 *     OrvanneAtom name = kernel.KernelAtomFromString("MyPlugIn");
 *
 * In C++ (namespace orvanne), TableEntry gives one typed callable per slot;
 * see the end of this file. */
#ifndef ORVANNE_TABLES_H
#define ORVANNE_TABLES_H

#include "orvanne/base.h"

/* The tables the plug-in imports, in the order of import, with the version
 * it asks for: X(identifier, name, version). */
#define ORVANNE_IMPORT_TABLES(X)                     \
    X(Utility, "Utility", 0x00060000u)               \
    X(Kernel, "Kernel", 0x00050000u)                 \
    X(ObjectStore, "ObjectStore", 0x00060000u)       \
    X(DocModel, "DocModel", 0x00060000u)             \
    X(ContentWrite, "ContentWrite", 0x00060000u)     \
    X(ContentRead, "ContentRead", 0x00060000u)       \
    X(SystemFonts, "SystemFonts", 0x00040000u)       \
    X(PageContent, "PageContent", 0x00060000u)       \
    X(Viewer, "Viewer", 0x00060000u)                 \
    X(StructureWrite, "StructureWrite", 0x00060000u) \
    X(StructureRead, "StructureRead", 0x00060000u)   \
    X(Platform, "Platform", 0x00050000u)             \
    X(UtilityExtra, "UtilityExtra", 0x00060000u)     \
    X(ViewerDialogs, "ViewerDialogs", 0x00050000u)

/* Each imported table's place in that list: OrvanneImportUtility, ... */
#define ORVANNE_IMPORT_PLACE(id, name, version) OrvanneImport##id,
enum OrvanneImportedTable { ORVANNE_IMPORT_TABLES(ORVANNE_IMPORT_PLACE) OrvanneImportedTableCount };
#undef ORVANNE_IMPORT_PLACE

/* What the viewer answers for a table whose version it will not tell. */
#define ORVANNE_UNKNOWN_TABLE_VERSION 0xFFFFFFFFu

/* Whether an entry may raise, the column after its name: an entry that may
 * raise reports a failure by a raise through the innermost frame; one that
 * never raises reports it in what it returns (the allocator's null) or
 * cannot fail. A viewer may raise from every entry not marked never. The
 * comment above each entry says what it does and who owns what it
 * returns. */
#define ORVANNE_MAY_RAISE 1
#define ORVANNE_NEVER_RAISES 0

#define ORVANNE_KERNEL_ENTRIES(X, T)                                               \
    /* Raises the code through the innermost frame; does not return. */            \
    X(T, 1, KernelRaise, ORVANNE_MAY_RAISE, void, (OrvanneErrorCode))              \
    /* Pushes the caller's frame, which stays the caller's until popped. */        \
    X(T, 2, KernelPushFrame, ORVANNE_MAY_RAISE, void,                              \
      (OrvanneExceptionFrame*, OrvanneRestoreProc))                                \
    /* Pops the innermost frame, on both ways out of a guarded stretch. */         \
    X(T, 3, KernelPopFrame, ORVANNE_MAY_RAISE, void, (void))                       \
    /* The code of the failure being handled. */                                   \
    X(T, 4, KernelGetErrorCode, ORVANNE_NEVER_RAISES, OrvanneErrorCode, (void))    \
    /* The atom of a text (read, not kept); an atom lasts as the viewer does. */   \
    X(T, 5, KernelAtomFromString, ORVANNE_MAY_RAISE, OrvanneAtom, (const char*))   \
    /* Wraps an extension's procedure for the viewer to call; the viewer's. */     \
    X(T, 6, KernelCallbackCreate, ORVANNE_MAY_RAISE, OrvanneHostCallback,          \
      (OrvanneExtensionId, OrvanneProcAddress))                                    \
    /* The table of a name at a version, or null; the viewer's or its server's. */ \
    X(T, 7, KernelGetTable, ORVANNE_MAY_RAISE, OrvanneTable, (OrvanneAtom, uint32_t))

#define ORVANNE_UTILITY_ENTRIES(X, T)                                                         \
    /* A block of that size, or null; the caller's, freed with UtilityFree. */                \
    X(T, 1, UtilityAlloc, ORVANNE_NEVER_RAISES, void*, (uint32_t))                            \
    /* The block resized, or null with the old block still the caller's. */                   \
    X(T, 2, UtilityRealloc, ORVANNE_NEVER_RAISES, void*, (void*, uint32_t))                   \
    /* Frees a block of the viewer's allocator, the caller's until then. */                   \
    X(T, 3, UtilityFree, ORVANNE_NEVER_RAISES, void, (void*))                                 \
    /* A server providing the tables of a name; the viewer keeps it. */                       \
    X(T, 4, UtilityNewTableServer, ORVANNE_MAY_RAISE, OrvanneTableServer,                     \
      (const char*, OrvanneTableProvideProc, OrvanneTableDestroyProc, void*))                 \
    /* A table of that many slots for a server, or null; its until destroyed. */              \
    X(T, 5, UtilityNewTable, ORVANNE_MAY_RAISE, OrvanneTable, (OrvanneTableServer, uint32_t)) \
    /* Destroys a table a server made. */                                                     \
    X(T, 6, UtilityDestroyTable, ORVANNE_MAY_RAISE, void, (OrvanneTable))                     \
    /* Puts a procedure into a slot of a plug-in's table. */                                  \
    X(T, 7, UtilityReplaceTableEntry, ORVANNE_MAY_RAISE, void,                                \
      (OrvanneTable, uint32_t, OrvanneProcAddress, uint32_t))                                 \
    /* Writes the rectangle mapped by the matrix into the caller's record. */                 \
    X(T, 8, UtilityTransformRect, ORVANNE_MAY_RAISE, void,                                    \
      (OrvanneFixedRect*, const OrvanneFixedMatrix*, const OrvanneFixedRect*))                \
    /* The version a table serves, or ORVANNE_UNKNOWN_TABLE_VERSION. */                       \
    X(T, 9, UtilityGetTableVersion, ORVANNE_MAY_RAISE, uint32_t, (OrvanneTable))

#define ORVANNE_DOCMODEL_ENTRIES(X, T)                                                       \
    /* A page of the document, held by the caller until DocModelReleasePage. */              \
    X(T, 1, DocModelAcquirePage, ORVANNE_MAY_RAISE, OrvannePage, (OrvanneDocument, int32_t)) \
    /* Releases a page the caller acquired. */                                               \
    X(T, 2, DocModelReleasePage, ORVANNE_MAY_RAISE, void, (OrvannePage))                     \
    /* A word finder of a version, or null; the caller's, until destroyed. */                \
    X(T, 3, DocModelCreateWordFinder, ORVANNE_MAY_RAISE, OrvanneWordFinder,                  \
      (OrvanneDocument, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t))         \
    /* Destroys a word finder the caller created. */                                         \
    X(T, 4, DocModelDestroyWordFinder, ORVANNE_MAY_RAISE, void, (OrvanneWordFinder))         \
    /* The ranges, in characters, on an acquired page, or null; the viewer's. */             \
    X(T, 5, DocModelCreateCharSelection, ORVANNE_MAY_RAISE, OrvanneTextSelection,            \
      (OrvannePage, const OrvanneHitRange*, uint32_t))                                       \
    /* The ranges, in words of a finder version, or null; the viewer's. */                   \
    X(T, 6, DocModelCreateWordSelection, ORVANNE_MAY_RAISE, OrvanneTextSelection,            \
      (OrvannePage, const OrvanneHitRange*, uint32_t, uint16_t))                             \
    /* The number of the page a selection lies on. */                                        \
    X(T, 7, DocModelSelectionGetPage, ORVANNE_MAY_RAISE, int32_t, (OrvanneTextSelection))    \
    /* Writes a selection's bounds, in page space, into the caller's record. */              \
    X(T, 8, DocModelSelectionGetBounds, ORVANNE_MAY_RAISE, void,                             \
      (OrvanneTextSelection, OrvanneFixedRect*))

#define ORVANNE_VIEWER_ENTRIES(X, T)                                                               \
    /* The front document view, or null; the viewer's. */                                          \
    X(T, 1, ViewerGetActiveDocView, ORVANNE_MAY_RAISE, OrvanneDocView, (void))                     \
    /* The document a view shows; the viewer's. */                                                 \
    X(T, 2, ViewerDocViewGetDocument, ORVANNE_MAY_RAISE, OrvanneDocument, (OrvanneDocView))        \
    /* The page view of a document view, or null; the viewer's. */                                 \
    X(T, 3, ViewerGetPageView, ORVANNE_MAY_RAISE, OrvannePageView, (OrvanneDocView))               \
    /* Shows an alert (texts read, not kept); the number of the button chosen. */                  \
    X(T, 4, ViewerShowAlert, ORVANNE_MAY_RAISE, int32_t,                                           \
      (uint32_t, const char*, const char*, const char*, const char*, uint32_t))                    \
    /* Writes the language code, three bytes and a zero, into the caller's four. */                \
    X(T, 5, ViewerGetLanguage, ORVANNE_MAY_RAISE, void, (char*))                                   \
    /* A preference's text, or null; the caller's, freed with UtilityFree. */                      \
    X(T, 6, ViewerGetPreferenceText, ORVANNE_MAY_RAISE, char*, (const char*, const char*))         \
    /* The modifier keys held down now. */                                                         \
    X(T, 7, ViewerGetModifierKeys, ORVANNE_MAY_RAISE, uint32_t, (void))                            \
    /* Has a callback called on an event; true once registered. */                                 \
    X(T, 8, ViewerRegisterNotification, ORVANNE_MAY_RAISE, OrvanneBool16,                          \
      (uint32_t, OrvanneExtensionId, OrvanneHostCallback, void*))                                  \
    /* Has a callback called with each page view that shows a page anew. */                        \
    X(T, 9, ViewerRegisterPageViewProc, ORVANNE_MAY_RAISE, OrvanneBool16,                          \
      (OrvanneHostCallback, void*))                                                                \
    /* Whether an open-parameter key has a handler. */                                             \
    X(T, 10, ViewerHasOpenParamHandler, ORVANNE_MAY_RAISE, OrvanneBool16, (OrvanneAtom))           \
    /* Registers a handler for a key; the record, held by address, stays the caller's. */          \
    X(T, 11, ViewerRegisterOpenParamHandler, ORVANNE_MAY_RAISE, OrvanneBool16,                     \
      (OrvanneExtensionId, OrvanneAtom, OrvanneOpenParamHandlerRecord*))                           \
    /* Unregisters what the same extension, key and record registered. */                          \
    X(T, 12, ViewerUnregisterOpenParamHandler, ORVANNE_MAY_RAISE, OrvanneBool16,                   \
      (OrvanneExtensionId, OrvanneAtom, OrvanneOpenParamHandlerRecord*))                           \
    /* The document view of a page view; the viewer's. */                                          \
    X(T, 13, ViewerPageViewGetDocView, ORVANNE_MAY_RAISE, OrvanneDocView, (OrvannePageView))       \
    /* The number of the page a page view shows. */                                                \
    X(T, 14, ViewerPageViewGetPageNumber, ORVANNE_MAY_RAISE, int32_t, (OrvannePageView))           \
    /* Shows another page of the document. */                                                      \
    X(T, 15, ViewerPageViewGoToPage, ORVANNE_MAY_RAISE, void, (OrvannePageView, int32_t))          \
    /* Writes the colour selections are drawn in into the caller's record. */                      \
    X(T, 16, ViewerPageViewGetColor, ORVANNE_MAY_RAISE, void,                                      \
      (OrvannePageView, OrvanneViewerColor*))                                                      \
    /* Sets the colour selections are drawn in (the record is read, not kept). */                  \
    X(T, 17, ViewerPageViewSetColor, ORVANNE_MAY_RAISE, void,                                      \
      (OrvannePageView, const OrvanneViewerColor*))                                                \
    /* Opens an update bracket; brackets nest and must balance. */                                 \
    X(T, 18, ViewerPageViewBeginUpdate, ORVANNE_MAY_RAISE, void, (OrvannePageView))                \
    /* Closes the innermost update bracket. */                                                     \
    X(T, 19, ViewerPageViewEndUpdate, ORVANNE_MAY_RAISE, void, (OrvannePageView))                  \
    /* Writes the visible area, in device pixels, into the caller's record. */                     \
    X(T, 20, ViewerPageViewGetAperture, ORVANNE_MAY_RAISE, void,                                   \
      (OrvannePageView, OrvanneDeviceRect*))                                                       \
    /* Writes the page-to-device matrix into the caller's record. */                               \
    X(T, 21, ViewerPageViewGetPageToDeviceMatrix, ORVANNE_MAY_RAISE, void,                         \
      (OrvannePageView, OrvanneFixedMatrix*))                                                      \
    /* Scrolls a device point to the aperture's top left corner. */                                \
    X(T, 22, ViewerPageViewScrollTo, ORVANNE_MAY_RAISE, void, (OrvannePageView, int16_t, int16_t)) \
    /* Draws a selection in the page view's colour. */                                             \
    X(T, 23, ViewerPageViewDrawSelection, ORVANNE_MAY_RAISE, void,                                 \
      (OrvannePageView, OrvanneTextSelection))                                                     \
    /* Has the area of a selection drawn again. */                                                 \
    X(T, 24, ViewerPageViewInvalidateSelection, ORVANNE_MAY_RAISE, void,                           \
      (OrvannePageView, OrvanneTextSelection))                                                     \
    /* Has an area (null: the whole aperture) drawn again. */                                      \
    X(T, 25, ViewerPageViewInvalidateArea, ORVANNE_MAY_RAISE, void,                                \
      (OrvannePageView, const OrvanneDeviceRect*))                                                 \
    /* The main toolbar, or null; the viewer's. */                                                 \
    X(T, 26, ViewerGetToolbar, ORVANNE_MAY_RAISE, OrvanneToolbar, (void))                          \
    /* Whether that many more buttons fit on the toolbar. */                                       \
    X(T, 27, ViewerToolbarHasRoom, ORVANNE_MAY_RAISE, OrvanneBool16,                               \
      (OrvanneToolbar, uint32_t, uint32_t))                                                        \
    /* The button of a name on the toolbar, or null; the viewer's. */                              \
    X(T, 28, ViewerToolbarGetButtonByName, ORVANNE_MAY_RAISE, OrvanneToolButton,                   \
      (OrvanneToolbar, OrvanneAtom))                                                               \
    /* Puts a button after an anchor, or at the end for a null one. */                             \
    X(T, 29, ViewerToolbarAddButton, ORVANNE_MAY_RAISE, void,                                      \
      (OrvanneToolbar, OrvanneToolButton, OrvanneBool16, OrvanneToolButton))                       \
    /* Has the viewer ask every button of the toolbar for its state again. */                      \
    X(T, 30, ViewerToolbarUpdateButtons, ORVANNE_MAY_RAISE, void, (OrvanneToolbar))                \
    /* A new button (icons read when made); the viewer's once on a toolbar. */                     \
    X(T, 31, ViewerToolButtonCreate, ORVANNE_MAY_RAISE, OrvanneToolButton,                         \
      (OrvanneAtom, const OrvanneIconBundle*, uint32_t, uint32_t))                                 \
    /* Takes a button off its toolbar. */                                                          \
    X(T, 32, ViewerToolButtonRemove, ORVANNE_MAY_RAISE, void, (OrvanneToolButton))                 \
    /* Sets the callback a press of the button calls. */                                           \
    X(T, 33, ViewerToolButtonSetExecuteProc, ORVANNE_MAY_RAISE, void,                              \
      (OrvanneToolButton, OrvanneHostCallback, void*))                                             \
    /* Sets the callback that answers whether the button is enabled. */                            \
    X(T, 34, ViewerToolButtonSetEnabledProc, ORVANNE_MAY_RAISE, void,                              \
      (OrvanneToolButton, OrvanneHostCallback, void*))                                             \
    /* Sets the callback that answers the button's condition. */                                   \
    X(T, 35, ViewerToolButtonSetConditionProc, ORVANNE_MAY_RAISE, void,                            \
      (OrvanneToolButton, OrvanneHostCallback, void*))                                             \
    /* Sets a button's help text (copied: the text stays the caller's). */                         \
    X(T, 36, ViewerToolButtonSetHelpText, ORVANNE_MAY_RAISE, void,                                 \
      (OrvanneToolButton, const char*))                                                            \
    /* Sets a button's flags. */                                                                   \
    X(T, 37, ViewerToolButtonSetFlags, ORVANNE_MAY_RAISE, void, (OrvanneToolButton, uint32_t))

/* The tables the plug-in calls, each with its entry list:
 * X(identifier, name, entry list). Every expansion over the called tables
 * (the C entry records, the plug-in's callable objects, the reference
 * viewer's declarations, names and slots) is generated from this one list. */
#define ORVANNE_CALLED_TABLES(X)                      \
    X(Kernel, "Kernel", ORVANNE_KERNEL_ENTRIES)       \
    X(Utility, "Utility", ORVANNE_UTILITY_ENTRIES)    \
    X(DocModel, "DocModel", ORVANNE_DOCMODEL_ENTRIES) \
    X(Viewer, "Viewer", ORVANNE_VIEWER_ENTRIES)

/* Number of slots of each called table (entries plus the unused slot 0):
 * OrvanneKernelSlots, OrvanneUtilitySlots, ... */
#define ORVANNE_COUNT_ENTRY(table, sel, name, raising, result, args) +1
#define ORVANNE_SLOT_COUNT(id, name, entries) \
    enum { Orvanne##id##Slots = 1 entries(ORVANNE_COUNT_ENTRY, id) };
ORVANNE_CALLED_TABLES(ORVANNE_SLOT_COUNT)
#undef ORVANNE_SLOT_COUNT
#undef ORVANNE_COUNT_ENTRY

/* Slots are indexed by selector, so a list must number its entries 1, 2,
 * 3, ... in order: selector n is the n-th entry. ORVANNE_CHECK_ORDER
 * (places, entry list) numbers the entries by their places in the list (an
 * enum, places##name = 0, 1, 2, ...) and fails the build, in C and C++, at
 * the first entry whose selector is not its place plus 1. */
#define ORVANNE_ENTRY_PLACE(places, sel, name, raising, result, args) places##name,
#define ORVANNE_ENTRY_IN_ORDER(places, sel, name, raising, result, args) \
    ORVANNE_STATIC_ASSERT(sel == places##name + 1, name##_is_not_numbered_by_its_place_in_the_list);
#define ORVANNE_CHECK_ORDER(places, entries)                    \
    enum { entries(ORVANNE_ENTRY_PLACE, places) places##End_ }; \
    entries(ORVANNE_ENTRY_IN_ORDER, places)

#define ORVANNE_CHECK_TABLE_ORDER(id, name, entries) \
    ORVANNE_CHECK_ORDER(OrvannePlaceIn##id##_, entries)
ORVANNE_CALLED_TABLES(ORVANNE_CHECK_TABLE_ORDER)
#undef ORVANNE_CHECK_TABLE_ORDER

/* Every called table is also imported, so its identifier names a slot of
 * the bound tables. */
#define ORVANNE_CHECK_IMPORTED(id, name, entries) \
    ORVANNE_STATIC_ASSERT(OrvanneImport##id < OrvanneImportedTableCount, id##_must_be_imported);
ORVANNE_CALLED_TABLES(ORVANNE_CHECK_IMPORTED)
#undef ORVANNE_CHECK_IMPORTED

/* ---- C: one record of typed entries per called table --------------------- */

/* OrvanneKernelEntries, OrvanneUtilityEntries, OrvanneDocModelEntries,
 * OrvanneViewerEntries: one procedure pointer per entry, named as the entry.
 * OrvanneKernelBind (entries, table) and the others fill one from a table of
 * the version this header lists (not null), reading every slot once; call
 * through the record afterwards. */
#define ORVANNE_ENTRY_MEMBER(table, sel, name, raising, result, args) \
    result(ORVANNE_CALL* name) args;
#define ORVANNE_ENTRY_BIND(table, sel, name, raising, result, args) \
    bound->name = ORVANNE_PROC_CAST(result(ORVANNE_CALL*) args, from[sel]);
#define ORVANNE_ENTRY_RECORD(id, name, entries)                                            \
    typedef struct Orvanne##id##Entries {                                                  \
        entries(ORVANNE_ENTRY_MEMBER, id)                                                  \
    } Orvanne##id##Entries;                                                                \
    static inline void Orvanne##id##Bind(Orvanne##id##Entries* bound, OrvanneTable from) { \
        entries(ORVANNE_ENTRY_BIND, id)                                                    \
    }
ORVANNE_CALLED_TABLES(ORVANNE_ENTRY_RECORD)
#undef ORVANNE_ENTRY_RECORD

/* ---- C++: the same lists in namespace orvanne ----------------------------- */
#ifdef __cplusplus

namespace orvanne {

// clang-format off: the list expands to enumerators, not a statement
enum ImportedTable : std::uint32_t {
#define ORVANNE_IMPORT_ENUM(id, name, version) Import##id,
    ORVANNE_IMPORT_TABLES(ORVANNE_IMPORT_ENUM)
#undef ORVANNE_IMPORT_ENUM
        kImportedTableCount
};
// clang-format on

inline constexpr const char* kImportedTableNames[kImportedTableCount] = {
#define ORVANNE_IMPORT_NAME(id, name, version) name,
    ORVANNE_IMPORT_TABLES(ORVANNE_IMPORT_NAME)
#undef ORVANNE_IMPORT_NAME
};

inline constexpr std::uint32_t kImportedTableVersions[kImportedTableCount] = {
#define ORVANNE_IMPORT_VERSION(id, name, version) version,
    ORVANNE_IMPORT_TABLES(ORVANNE_IMPORT_VERSION)
#undef ORVANNE_IMPORT_VERSION
};

inline constexpr std::uint32_t kUnknownTableVersion = ORVANNE_UNKNOWN_TABLE_VERSION;

// kKernelSlots, kUtilitySlots, ...
#define ORVANNE_SLOTS_CONSTANT(id, name, entries) \
    inline constexpr std::uint32_t k##id##Slots = Orvanne##id##Slots;
ORVANNE_CALLED_TABLES(ORVANNE_SLOTS_CONSTANT)
#undef ORVANNE_SLOTS_CONSTANT

// Where a typed entry finds its table: handed in with every call (the
// default, TablePassed), or read at every call from a place, as a type with
// a static table() (TableAt<&variable> for a variable holding the table).
struct TablePassed {};
template <const Table* Where>
struct TableAt {
    static Table table() { return *Where; }
};

// Typed access to one slot, the one template for every table and every
// caller: TableEntry<selector, result(arguments)>::call(table, ...), or an
// object of it called as entry(table, ...); with a source,
// TableEntry<selector, result(arguments), Source> called as entry(...).
template <std::uint32_t Selector, typename Signature, typename Source = TablePassed>
struct TableEntry;

template <std::uint32_t Selector, typename Result, typename... Args>
struct TableEntry<Selector, Result(Args...), TablePassed> {
    static constexpr std::uint32_t selector = Selector;
    using Pointer = Result(ORVANNE_CALL*)(Args...);
    static Result call(Table table, Args... args) {
        return reinterpret_cast<Pointer>(table[Selector])(args...);
    }
    Result operator()(Table table, Args... args) const { return call(table, args...); }
};

template <std::uint32_t Selector, typename Result, typename... Args, typename Source>
struct TableEntry<Selector, Result(Args...), Source> {
    static constexpr std::uint32_t selector = Selector;
    Result operator()(Args... args) const {
        return TableEntry<Selector, Result(Args...)>::call(Source::table(), args...);
    }
};

}  // namespace orvanne

// The contract's names for a namespace that works with them unqualified
// (the plug-in's lumiver, the reference viewer's orvhost): using-declarations,
// so that no header brings in a whole namespace. The types come from base.h's
// list; a name added to the contract is added there or here.
#define ORVANNE_USE_CONTRACT_NAME(name) using orvanne::name;
#define ORVANNE_USE_CONTRACT_NAMES                     \
    ORVANNE_BASE_TYPE_NAMES(ORVANNE_USE_CONTRACT_NAME) \
    using orvanne::kTrue;                              \
    using orvanne::kFalse;                             \
    using orvanne::kFixedOne;                          \
    using orvanne::kHandshakeVersion;                  \
    using orvanne::ImportedTable;                      \
    using orvanne::kImportedTableNames;                \
    using orvanne::kImportedTableVersions;             \
    using orvanne::kUnknownTableVersion;               \
    using orvanne::kKernelSlots;                       \
    using orvanne::kUtilitySlots;                      \
    using orvanne::kDocModelSlots;                     \
    using orvanne::kViewerSlots;                       \
    using orvanne::TablePassed;                        \
    using orvanne::TableAt;                            \
    using orvanne::TableEntry;                         \
    using enum orvanne::ImportedTable;

#endif /* __cplusplus */
#endif /* ORVANNE_TABLES_H */
