// The viewer's function tables: names, versions and, for the four tables the
// plug-in calls, every entry with its selector, result and argument types.
//
// Each list is written once. The plug-in's typed access and the reference
// viewer's tables are both generated from it, so the two cannot disagree.
// A list macro takes X(selector, name, result type, (argument types)).
#pragma once

#include "orvanne/base.h"

namespace orvanne {

// The tables the plug-in imports, in the order of import, with the version it
// asks for: X(identifier, name, version).
#define ORVANNE_IMPORT_TABLES(X)                 \
    X(Utility, "Utility", 0x00060000u)           \
    X(Kernel, "Kernel", 0x00050000u)             \
    X(ObjectStore, "ObjectStore", 0x00060000u)   \
    X(DocModel, "DocModel", 0x00060000u)         \
    X(ContentWrite, "ContentWrite", 0x00060000u) \
    X(ContentRead, "ContentRead", 0x00060000u)   \
    X(SystemFonts, "SystemFonts", 0x00040000u)   \
    X(PageContent, "PageContent", 0x00060000u)   \
    X(Viewer, "Viewer", 0x00060000u)             \
    X(StructureWrite, "StructureWrite", 0x00060000u) \
    X(StructureRead, "StructureRead", 0x00060000u)   \
    X(Platform, "Platform", 0x00050000u)         \
    X(UtilityExtra, "UtilityExtra", 0x00060000u) \
    X(ViewerDialogs, "ViewerDialogs", 0x00050000u)

enum ImportedTable : std::uint32_t {
#define ORVANNE_IMPORT_ENUM(id, name, version) Import##id,
    ORVANNE_IMPORT_TABLES(ORVANNE_IMPORT_ENUM)
#undef ORVANNE_IMPORT_ENUM
    kImportedTableCount
};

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

#define ORVANNE_KERNEL_ENTRIES(X)                                              \
    X(1, KernelRaise, void, (ErrorCode))                                       \
    X(2, KernelPushFrame, void, (ExceptionFrame*, RestoreProc))                \
    X(3, KernelPopFrame, void, ())                                             \
    X(4, KernelGetErrorCode, ErrorCode, ())                                    \
    X(5, KernelAtomFromString, Atom, (const char*))                            \
    X(6, KernelCallbackCreate, HostCallback, (ExtensionId, ProcAddress))       \
    X(7, KernelGetTable, Table, (Atom, std::uint32_t))

#define ORVANNE_UTILITY_ENTRIES(X)                                                    \
    X(1, UtilityAlloc, void*, (std::uint32_t))                                        \
    X(2, UtilityRealloc, void*, (void*, std::uint32_t))                               \
    X(3, UtilityFree, void, (void*))                                                  \
    X(4, UtilityNewTableServer, TableServer,                                          \
      (const char*, TableProvideProc, TableDestroyProc, void*))                       \
    X(5, UtilityNewTable, Table, (TableServer, std::uint32_t))                        \
    X(6, UtilityDestroyTable, void, (Table))                                          \
    X(7, UtilityReplaceTableEntry, void, (Table, std::uint32_t, ProcAddress, std::uint32_t)) \
    X(8, UtilityTransformRect, void, (FixedRect*, const FixedMatrix*, const FixedRect*)) \
    X(9, UtilityGetTableVersion, std::uint32_t, (Table))

#define ORVANNE_DOCMODEL_ENTRIES(X)                                                  \
    X(1, DocModelAcquirePage, Page, (Document, std::int32_t))                        \
    X(2, DocModelReleasePage, void, (Page))                                          \
    X(3, DocModelCreateWordFinder, WordFinder,                                       \
      (Document, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,         \
       std::uint32_t, std::uint32_t))                                                \
    X(4, DocModelDestroyWordFinder, void, (WordFinder))                              \
    X(5, DocModelCreateCharSelection, TextSelection,                                 \
      (Page, const HitRange*, std::uint32_t))                                        \
    X(6, DocModelCreateWordSelection, TextSelection,                                 \
      (Page, const HitRange*, std::uint32_t, std::uint16_t))                         \
    X(7, DocModelSelectionGetPage, std::int32_t, (TextSelection))                    \
    X(8, DocModelSelectionGetBounds, void, (TextSelection, FixedRect*))

#define ORVANNE_VIEWER_ENTRIES(X)                                                           \
    X(1, ViewerGetActiveDocView, DocView, ())                                               \
    X(2, ViewerDocViewGetDocument, Document, (DocView))                                     \
    X(3, ViewerGetPageView, PageView, (DocView))                                            \
    X(4, ViewerShowAlert, std::int32_t,                                                     \
      (std::uint32_t, const char*, const char*, const char*, const char*, std::uint32_t))   \
    X(5, ViewerGetLanguage, void, (char*))                                                  \
    X(6, ViewerGetPreferenceText, char*, (const char*, const char*))                        \
    X(7, ViewerGetModifierKeys, std::uint32_t, ())                                          \
    X(8, ViewerRegisterNotification, Bool16, (std::uint32_t, ExtensionId, HostCallback, void*)) \
    X(9, ViewerRegisterPageViewProc, Bool16, (HostCallback, void*))                         \
    X(10, ViewerHasOpenParamHandler, Bool16, (Atom))                                        \
    X(11, ViewerRegisterOpenParamHandler, Bool16,                                           \
      (ExtensionId, Atom, OpenParamHandlerRecord*))                                         \
    X(12, ViewerUnregisterOpenParamHandler, Bool16,                                         \
      (ExtensionId, Atom, OpenParamHandlerRecord*))                                         \
    X(13, ViewerPageViewGetDocView, DocView, (PageView))                                    \
    X(14, ViewerPageViewGetPageNumber, std::int32_t, (PageView))                            \
    X(15, ViewerPageViewGoToPage, void, (PageView, std::int32_t))                           \
    X(16, ViewerPageViewGetColor, void, (PageView, ViewerColor*))                           \
    X(17, ViewerPageViewSetColor, void, (PageView, const ViewerColor*))                     \
    X(18, ViewerPageViewBeginUpdate, void, (PageView))                                      \
    X(19, ViewerPageViewEndUpdate, void, (PageView))                                        \
    X(20, ViewerPageViewGetAperture, void, (PageView, DeviceRect*))                         \
    X(21, ViewerPageViewGetPageToDeviceMatrix, void, (PageView, FixedMatrix*))              \
    X(22, ViewerPageViewScrollTo, void, (PageView, std::int16_t, std::int16_t))             \
    X(23, ViewerPageViewDrawSelection, void, (PageView, TextSelection))                     \
    X(24, ViewerPageViewInvalidateSelection, void, (PageView, TextSelection))               \
    X(25, ViewerPageViewInvalidateArea, void, (PageView, const DeviceRect*))                \
    X(26, ViewerGetToolbar, Toolbar, ())                                                    \
    X(27, ViewerToolbarHasRoom, Bool16, (Toolbar, std::uint32_t, std::uint32_t))            \
    X(28, ViewerToolbarGetButtonByName, ToolButton, (Toolbar, Atom))                        \
    X(29, ViewerToolbarAddButton, void, (Toolbar, ToolButton, Bool16, ToolButton))          \
    X(30, ViewerToolbarUpdateButtons, void, (Toolbar))                                      \
    X(31, ViewerToolButtonCreate, ToolButton,                                               \
      (Atom, const IconBundle*, std::uint32_t, std::uint32_t))                              \
    X(32, ViewerToolButtonRemove, void, (ToolButton))                                       \
    X(33, ViewerToolButtonSetExecuteProc, void, (ToolButton, HostCallback, void*))          \
    X(34, ViewerToolButtonSetEnabledProc, void, (ToolButton, HostCallback, void*))          \
    X(35, ViewerToolButtonSetConditionProc, void, (ToolButton, HostCallback, void*))        \
    X(36, ViewerToolButtonSetHelpText, void, (ToolButton, const char*))                     \
    X(37, ViewerToolButtonSetFlags, void, (ToolButton, std::uint32_t))

// Number of slots of each called table (entries plus the unused slot 0).
#define ORVANNE_COUNT_ENTRY(sel, name, result, args) +1
inline constexpr std::uint32_t kKernelSlots = 1 ORVANNE_KERNEL_ENTRIES(ORVANNE_COUNT_ENTRY);
inline constexpr std::uint32_t kUtilitySlots = 1 ORVANNE_UTILITY_ENTRIES(ORVANNE_COUNT_ENTRY);
inline constexpr std::uint32_t kDocModelSlots = 1 ORVANNE_DOCMODEL_ENTRIES(ORVANNE_COUNT_ENTRY);
inline constexpr std::uint32_t kViewerSlots = 1 ORVANNE_VIEWER_ENTRIES(ORVANNE_COUNT_ENTRY);
#undef ORVANNE_COUNT_ENTRY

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
