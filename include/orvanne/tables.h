// The viewer's function tables: names, versions and, for the four tables the
// plug-in calls, every entry with its selector, result and argument types.
//
// Each list is written once. The plug-in's typed access and the reference
// viewer's tables are both generated from it, so the two cannot disagree.
// An entry list takes X and a table identifier T and expands to
// X(T, selector, name, result type, (argument types)) per entry, so a generator
// over all called tables knows which table each entry belongs to.
#pragma once

#include "orvanne/base.h"

namespace orvanne {

// The tables the plug-in imports, in the order of import, with the version it
// asks for: X(identifier, name, version).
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

// What the viewer answers for a table whose version it will not tell.
inline constexpr std::uint32_t kUnknownTableVersion = 0xFFFFFFFFu;

#define ORVANNE_KERNEL_ENTRIES(X, T)                                        \
    X(T, 1, KernelRaise, void, (ErrorCode))                                 \
    X(T, 2, KernelPushFrame, void, (ExceptionFrame*, RestoreProc))          \
    X(T, 3, KernelPopFrame, void, ())                                       \
    X(T, 4, KernelGetErrorCode, ErrorCode, ())                              \
    X(T, 5, KernelAtomFromString, Atom, (const char*))                      \
    X(T, 6, KernelCallbackCreate, HostCallback, (ExtensionId, ProcAddress)) \
    X(T, 7, KernelGetTable, Table, (Atom, std::uint32_t))

#define ORVANNE_UTILITY_ENTRIES(X, T)                                                           \
    X(T, 1, UtilityAlloc, void*, (std::uint32_t))                                               \
    X(T, 2, UtilityRealloc, void*, (void*, std::uint32_t))                                      \
    X(T, 3, UtilityFree, void, (void*))                                                         \
    X(T, 4, UtilityNewTableServer, TableServer,                                                 \
      (const char*, TableProvideProc, TableDestroyProc, void*))                                 \
    X(T, 5, UtilityNewTable, Table, (TableServer, std::uint32_t))                               \
    X(T, 6, UtilityDestroyTable, void, (Table))                                                 \
    X(T, 7, UtilityReplaceTableEntry, void, (Table, std::uint32_t, ProcAddress, std::uint32_t)) \
    X(T, 8, UtilityTransformRect, void, (FixedRect*, const FixedMatrix*, const FixedRect*))     \
    X(T, 9, UtilityGetTableVersion, std::uint32_t, (Table))

#define ORVANNE_DOCMODEL_ENTRIES(X, T)                                                          \
    X(T, 1, DocModelAcquirePage, Page, (Document, std::int32_t))                                \
    X(T, 2, DocModelReleasePage, void, (Page))                                                  \
    X(T, 3, DocModelCreateWordFinder, WordFinder,                                               \
      (Document, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,     \
       std::uint32_t))                                                                          \
    X(T, 4, DocModelDestroyWordFinder, void, (WordFinder))                                      \
    X(T, 5, DocModelCreateCharSelection, TextSelection, (Page, const HitRange*, std::uint32_t)) \
    X(T, 6, DocModelCreateWordSelection, TextSelection,                                         \
      (Page, const HitRange*, std::uint32_t, std::uint16_t))                                    \
    X(T, 7, DocModelSelectionGetPage, std::int32_t, (TextSelection))                            \
    X(T, 8, DocModelSelectionGetBounds, void, (TextSelection, FixedRect*))

#define ORVANNE_VIEWER_ENTRIES(X, T)                                                               \
    X(T, 1, ViewerGetActiveDocView, DocView, ())                                                   \
    X(T, 2, ViewerDocViewGetDocument, Document, (DocView))                                         \
    X(T, 3, ViewerGetPageView, PageView, (DocView))                                                \
    X(T, 4, ViewerShowAlert, std::int32_t,                                                         \
      (std::uint32_t, const char*, const char*, const char*, const char*, std::uint32_t))          \
    X(T, 5, ViewerGetLanguage, void, (char*))                                                      \
    X(T, 6, ViewerGetPreferenceText, char*, (const char*, const char*))                            \
    X(T, 7, ViewerGetModifierKeys, std::uint32_t, ())                                              \
    X(T, 8, ViewerRegisterNotification, Bool16, (std::uint32_t, ExtensionId, HostCallback, void*)) \
    X(T, 9, ViewerRegisterPageViewProc, Bool16, (HostCallback, void*))                             \
    X(T, 10, ViewerHasOpenParamHandler, Bool16, (Atom))                                            \
    X(T, 11, ViewerRegisterOpenParamHandler, Bool16, (ExtensionId, Atom, OpenParamHandlerRecord*)) \
    X(T, 12, ViewerUnregisterOpenParamHandler, Bool16,                                             \
      (ExtensionId, Atom, OpenParamHandlerRecord*))                                                \
    X(T, 13, ViewerPageViewGetDocView, DocView, (PageView))                                        \
    X(T, 14, ViewerPageViewGetPageNumber, std::int32_t, (PageView))                                \
    X(T, 15, ViewerPageViewGoToPage, void, (PageView, std::int32_t))                               \
    X(T, 16, ViewerPageViewGetColor, void, (PageView, ViewerColor*))                               \
    X(T, 17, ViewerPageViewSetColor, void, (PageView, const ViewerColor*))                         \
    X(T, 18, ViewerPageViewBeginUpdate, void, (PageView))                                          \
    X(T, 19, ViewerPageViewEndUpdate, void, (PageView))                                            \
    X(T, 20, ViewerPageViewGetAperture, void, (PageView, DeviceRect*))                             \
    X(T, 21, ViewerPageViewGetPageToDeviceMatrix, void, (PageView, FixedMatrix*))                  \
    X(T, 22, ViewerPageViewScrollTo, void, (PageView, std::int16_t, std::int16_t))                 \
    X(T, 23, ViewerPageViewDrawSelection, void, (PageView, TextSelection))                         \
    X(T, 24, ViewerPageViewInvalidateSelection, void, (PageView, TextSelection))                   \
    X(T, 25, ViewerPageViewInvalidateArea, void, (PageView, const DeviceRect*))                    \
    X(T, 26, ViewerGetToolbar, Toolbar, ())                                                        \
    X(T, 27, ViewerToolbarHasRoom, Bool16, (Toolbar, std::uint32_t, std::uint32_t))                \
    X(T, 28, ViewerToolbarGetButtonByName, ToolButton, (Toolbar, Atom))                            \
    X(T, 29, ViewerToolbarAddButton, void, (Toolbar, ToolButton, Bool16, ToolButton))              \
    X(T, 30, ViewerToolbarUpdateButtons, void, (Toolbar))                                          \
    X(T, 31, ViewerToolButtonCreate, ToolButton,                                                   \
      (Atom, const IconBundle*, std::uint32_t, std::uint32_t))                                     \
    X(T, 32, ViewerToolButtonRemove, void, (ToolButton))                                           \
    X(T, 33, ViewerToolButtonSetExecuteProc, void, (ToolButton, HostCallback, void*))              \
    X(T, 34, ViewerToolButtonSetEnabledProc, void, (ToolButton, HostCallback, void*))              \
    X(T, 35, ViewerToolButtonSetConditionProc, void, (ToolButton, HostCallback, void*))            \
    X(T, 36, ViewerToolButtonSetHelpText, void, (ToolButton, const char*))                         \
    X(T, 37, ViewerToolButtonSetFlags, void, (ToolButton, std::uint32_t))

// The tables the plug-in calls, each with its entry list:
// X(identifier, name, entry list). Every expansion over the called tables (the
// plug-in's callable objects, the reference viewer's declarations, names and
// slots) is generated from this one list.
#define ORVANNE_CALLED_TABLES(X)                      \
    X(Kernel, "Kernel", ORVANNE_KERNEL_ENTRIES)       \
    X(Utility, "Utility", ORVANNE_UTILITY_ENTRIES)    \
    X(DocModel, "DocModel", ORVANNE_DOCMODEL_ENTRIES) \
    X(Viewer, "Viewer", ORVANNE_VIEWER_ENTRIES)

// Number of slots of each called table (entries plus the unused slot 0):
// kKernelSlots, kUtilitySlots, ...
#define ORVANNE_COUNT_ENTRY(table, sel, name, result, args) +1
#define ORVANNE_SLOT_COUNT(id, name, entries) \
    inline constexpr std::uint32_t k##id##Slots = 1 entries(ORVANNE_COUNT_ENTRY, id);
ORVANNE_CALLED_TABLES(ORVANNE_SLOT_COUNT)
#undef ORVANNE_SLOT_COUNT
#undef ORVANNE_COUNT_ENTRY

// The generators index slots by selector, so each list must number its
// entries 1, 2, 3, ... in order: selector n is the n-th entry.
namespace detail {
template <std::size_t N>
constexpr bool SelectorsInOrder(const std::uint32_t (&selectors)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (selectors[i] != i + 1) return false;
    }
    return true;
}
#define ORVANNE_SELECTOR(table, sel, name, result, args) sel,
#define ORVANNE_CHECK_SELECTORS(id, name, entries)                                          \
    inline constexpr std::uint32_t k##id##Selectors[] = {entries(ORVANNE_SELECTOR, id)};    \
    static_assert(SelectorsInOrder(k##id##Selectors),                                       \
                  name " entries must be numbered 1, 2, 3, ... in order");                  \
    static_assert(sizeof k##id##Selectors / sizeof k##id##Selectors[0] + 1 == k##id##Slots, \
                  name " slot count must be its entries plus slot 0");
ORVANNE_CALLED_TABLES(ORVANNE_CHECK_SELECTORS)
#undef ORVANNE_CHECK_SELECTORS
#undef ORVANNE_SELECTOR
}  // namespace detail

// Every called table is also imported, so its identifier names a slot of the
// bound tables.
#define ORVANNE_CHECK_IMPORTED(id, name, entries) \
    static_assert(Import##id < kImportedTableCount, name " must be in the import list");
ORVANNE_CALLED_TABLES(ORVANNE_CHECK_IMPORTED)
#undef ORVANNE_CHECK_IMPORTED

// Typed access to one slot: Entry<selector, result(arguments)>::call(table, ...).
template <std::uint32_t Selector, typename Signature>
struct TableEntry;

template <std::uint32_t Selector, typename Result, typename... Args>
struct TableEntry<Selector, Result(Args...)> {
    static constexpr std::uint32_t selector = Selector;
    using Pointer = Result(ORVANNE_CALL*)(Args...);
    static Result call(Table table, Args... args) {
        return reinterpret_cast<Pointer>(table[Selector])(args...);
    }
};

}  // namespace orvanne

// The contract's names for a namespace that works with them unqualified
// (the plug-in's lumiver, the reference viewer's orvhost): using-declarations,
// so that no header brings in a whole namespace. A name added to the contract
// is added here too. HandshakeProc is left out: the plug-in's own handshake
// procedure has that name.
#define ORVANNE_USE_CONTRACT_NAMES         \
    using orvanne::Bool16;                 \
    using orvanne::Atom;                   \
    using orvanne::ExtensionId;            \
    using orvanne::ErrorCode;              \
    using orvanne::Fixed;                  \
    using orvanne::kTrue;                  \
    using orvanne::kFalse;                 \
    using orvanne::kFixedOne;              \
    using orvanne::ProcAddress;            \
    using orvanne::HostCallback;           \
    using orvanne::TableSlot;              \
    using orvanne::Table;                  \
    using orvanne::DocViewObject;          \
    using orvanne::DocumentObject;         \
    using orvanne::PageViewObject;         \
    using orvanne::PageObject;             \
    using orvanne::WordFinderObject;       \
    using orvanne::TextSelectionObject;    \
    using orvanne::ToolbarObject;          \
    using orvanne::ToolButtonObject;       \
    using orvanne::TableServerObject;      \
    using orvanne::DocView;                \
    using orvanne::Document;               \
    using orvanne::PageView;               \
    using orvanne::Page;                   \
    using orvanne::WordFinder;             \
    using orvanne::TextSelection;          \
    using orvanne::Toolbar;                \
    using orvanne::ToolButton;             \
    using orvanne::TableServer;            \
    using orvanne::ModuleHandle;           \
    using orvanne::IconHandle;             \
    using orvanne::kHandshakeVersion;      \
    using orvanne::LoadRecord;             \
    using orvanne::SetupRecord;            \
    using orvanne::HandshakeRecord;        \
    using orvanne::SetupProc;              \
    using orvanne::PlugInMainProc;         \
    using orvanne::PhaseProc;              \
    using orvanne::ExceptionFrame;         \
    using orvanne::RestoreProc;            \
    using orvanne::ViewerColor;            \
    using orvanne::HitRange;               \
    using orvanne::FixedRect;              \
    using orvanne::FixedMatrix;            \
    using orvanne::DeviceRect;             \
    using orvanne::IconBundle;             \
    using orvanne::OpenParamHandlerRecord; \
    using orvanne::OpenParamHandlerProc;   \
    using orvanne::NotificationProc;       \
    using orvanne::PageViewProc;           \
    using orvanne::ButtonExecuteProc;      \
    using orvanne::ButtonQueryProc;        \
    using orvanne::TableProvideProc;       \
    using orvanne::TableDestroyProc;       \
    using orvanne::ImportedTable;          \
    using orvanne::kImportedTableNames;    \
    using orvanne::kImportedTableVersions; \
    using orvanne::kUnknownTableVersion;   \
    using orvanne::kKernelSlots;           \
    using orvanne::kUtilitySlots;          \
    using orvanne::kDocModelSlots;         \
    using orvanne::kViewerSlots;           \
    using orvanne::TableEntry;             \
    using enum orvanne::ImportedTable;
