/* The viewer's function tables: names, versions and, for the four tables the
 * plug-in calls, every entry with its selector, result and argument types.
 *
 * Each list is written once. The plug-in's typed access, a C plug-in's entry
 * records and the reference viewer's tables are all generated from it, so
 * they cannot disagree. An entry list takes X and a table identifier T and
 * expands to X(T, selector, name, result type, (argument types)) per entry,
 * so a generator over all called tables knows which table each entry belongs
 * to. The types are the C names of base.h, which mean the same in C++.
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

#define ORVANNE_KERNEL_ENTRIES(X, T)                                                             \
    X(T, 1, KernelRaise, void, (OrvanneErrorCode))                                               \
    X(T, 2, KernelPushFrame, void, (OrvanneExceptionFrame*, OrvanneRestoreProc))                 \
    X(T, 3, KernelPopFrame, void, (void))                                                        \
    X(T, 4, KernelGetErrorCode, OrvanneErrorCode, (void))                                        \
    X(T, 5, KernelAtomFromString, OrvanneAtom, (const char*))                                    \
    X(T, 6, KernelCallbackCreate, OrvanneHostCallback, (OrvanneExtensionId, OrvanneProcAddress)) \
    X(T, 7, KernelGetTable, OrvanneTable, (OrvanneAtom, uint32_t))

#define ORVANNE_UTILITY_ENTRIES(X, T)                                          \
    X(T, 1, UtilityAlloc, void*, (uint32_t))                                   \
    X(T, 2, UtilityRealloc, void*, (void*, uint32_t))                          \
    X(T, 3, UtilityFree, void, (void*))                                        \
    X(T, 4, UtilityNewTableServer, OrvanneTableServer,                         \
      (const char*, OrvanneTableProvideProc, OrvanneTableDestroyProc, void*))  \
    X(T, 5, UtilityNewTable, OrvanneTable, (OrvanneTableServer, uint32_t))     \
    X(T, 6, UtilityDestroyTable, void, (OrvanneTable))                         \
    X(T, 7, UtilityReplaceTableEntry, void,                                    \
      (OrvanneTable, uint32_t, OrvanneProcAddress, uint32_t))                  \
    X(T, 8, UtilityTransformRect, void,                                        \
      (OrvanneFixedRect*, const OrvanneFixedMatrix*, const OrvanneFixedRect*)) \
    X(T, 9, UtilityGetTableVersion, uint32_t, (OrvanneTable))

#define ORVANNE_DOCMODEL_ENTRIES(X, T)                                               \
    X(T, 1, DocModelAcquirePage, OrvannePage, (OrvanneDocument, int32_t))            \
    X(T, 2, DocModelReleasePage, void, (OrvannePage))                                \
    X(T, 3, DocModelCreateWordFinder, OrvanneWordFinder,                             \
      (OrvanneDocument, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)) \
    X(T, 4, DocModelDestroyWordFinder, void, (OrvanneWordFinder))                    \
    X(T, 5, DocModelCreateCharSelection, OrvanneTextSelection,                       \
      (OrvannePage, const OrvanneHitRange*, uint32_t))                               \
    X(T, 6, DocModelCreateWordSelection, OrvanneTextSelection,                       \
      (OrvannePage, const OrvanneHitRange*, uint32_t, uint16_t))                     \
    X(T, 7, DocModelSelectionGetPage, int32_t, (OrvanneTextSelection))               \
    X(T, 8, DocModelSelectionGetBounds, void, (OrvanneTextSelection, OrvanneFixedRect*))

#define ORVANNE_VIEWER_ENTRIES(X, T)                                                            \
    X(T, 1, ViewerGetActiveDocView, OrvanneDocView, (void))                                     \
    X(T, 2, ViewerDocViewGetDocument, OrvanneDocument, (OrvanneDocView))                        \
    X(T, 3, ViewerGetPageView, OrvannePageView, (OrvanneDocView))                               \
    X(T, 4, ViewerShowAlert, int32_t,                                                           \
      (uint32_t, const char*, const char*, const char*, const char*, uint32_t))                 \
    X(T, 5, ViewerGetLanguage, void, (char*))                                                   \
    X(T, 6, ViewerGetPreferenceText, char*, (const char*, const char*))                         \
    X(T, 7, ViewerGetModifierKeys, uint32_t, (void))                                            \
    X(T, 8, ViewerRegisterNotification, OrvanneBool16,                                          \
      (uint32_t, OrvanneExtensionId, OrvanneHostCallback, void*))                               \
    X(T, 9, ViewerRegisterPageViewProc, OrvanneBool16, (OrvanneHostCallback, void*))            \
    X(T, 10, ViewerHasOpenParamHandler, OrvanneBool16, (OrvanneAtom))                           \
    X(T, 11, ViewerRegisterOpenParamHandler, OrvanneBool16,                                     \
      (OrvanneExtensionId, OrvanneAtom, OrvanneOpenParamHandlerRecord*))                        \
    X(T, 12, ViewerUnregisterOpenParamHandler, OrvanneBool16,                                   \
      (OrvanneExtensionId, OrvanneAtom, OrvanneOpenParamHandlerRecord*))                        \
    X(T, 13, ViewerPageViewGetDocView, OrvanneDocView, (OrvannePageView))                       \
    X(T, 14, ViewerPageViewGetPageNumber, int32_t, (OrvannePageView))                           \
    X(T, 15, ViewerPageViewGoToPage, void, (OrvannePageView, int32_t))                          \
    X(T, 16, ViewerPageViewGetColor, void, (OrvannePageView, OrvanneViewerColor*))              \
    X(T, 17, ViewerPageViewSetColor, void, (OrvannePageView, const OrvanneViewerColor*))        \
    X(T, 18, ViewerPageViewBeginUpdate, void, (OrvannePageView))                                \
    X(T, 19, ViewerPageViewEndUpdate, void, (OrvannePageView))                                  \
    X(T, 20, ViewerPageViewGetAperture, void, (OrvannePageView, OrvanneDeviceRect*))            \
    X(T, 21, ViewerPageViewGetPageToDeviceMatrix, void, (OrvannePageView, OrvanneFixedMatrix*)) \
    X(T, 22, ViewerPageViewScrollTo, void, (OrvannePageView, int16_t, int16_t))                 \
    X(T, 23, ViewerPageViewDrawSelection, void, (OrvannePageView, OrvanneTextSelection))        \
    X(T, 24, ViewerPageViewInvalidateSelection, void, (OrvannePageView, OrvanneTextSelection))  \
    X(T, 25, ViewerPageViewInvalidateArea, void, (OrvannePageView, const OrvanneDeviceRect*))   \
    X(T, 26, ViewerGetToolbar, OrvanneToolbar, (void))                                          \
    X(T, 27, ViewerToolbarHasRoom, OrvanneBool16, (OrvanneToolbar, uint32_t, uint32_t))         \
    X(T, 28, ViewerToolbarGetButtonByName, OrvanneToolButton, (OrvanneToolbar, OrvanneAtom))    \
    X(T, 29, ViewerToolbarAddButton, void,                                                      \
      (OrvanneToolbar, OrvanneToolButton, OrvanneBool16, OrvanneToolButton))                    \
    X(T, 30, ViewerToolbarUpdateButtons, void, (OrvanneToolbar))                                \
    X(T, 31, ViewerToolButtonCreate, OrvanneToolButton,                                         \
      (OrvanneAtom, const OrvanneIconBundle*, uint32_t, uint32_t))                              \
    X(T, 32, ViewerToolButtonRemove, void, (OrvanneToolButton))                                 \
    X(T, 33, ViewerToolButtonSetExecuteProc, void,                                              \
      (OrvanneToolButton, OrvanneHostCallback, void*))                                          \
    X(T, 34, ViewerToolButtonSetEnabledProc, void,                                              \
      (OrvanneToolButton, OrvanneHostCallback, void*))                                          \
    X(T, 35, ViewerToolButtonSetConditionProc, void,                                            \
      (OrvanneToolButton, OrvanneHostCallback, void*))                                          \
    X(T, 36, ViewerToolButtonSetHelpText, void, (OrvanneToolButton, const char*))               \
    X(T, 37, ViewerToolButtonSetFlags, void, (OrvanneToolButton, uint32_t))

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
#define ORVANNE_COUNT_ENTRY(table, sel, name, result, args) +1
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
#define ORVANNE_ENTRY_PLACE(places, sel, name, result, args) places##name,
#define ORVANNE_ENTRY_IN_ORDER(places, sel, name, result, args) \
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
#define ORVANNE_ENTRY_MEMBER(table, sel, name, result, args) result(ORVANNE_CALL* name) args;
#define ORVANNE_ENTRY_BIND(table, sel, name, result, args) \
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
