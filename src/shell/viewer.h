// The plug-in's view of the viewer: the fourteen bound tables and a callable
// object per entry of the four tables it calls, so that plug-in code reads as
// `KernelRaise(2)` or `ViewerGetPageView(view)`.
#pragma once

#include "orvanne/tables.h"

namespace lumiver {

using namespace orvanne;

struct BoundTable {
    Table table;
    std::uint32_t version;
};

// Filled by set-up; all zero at load.
extern BoundTable gImports[kImportedTableCount];
extern ExtensionId gExtensionId;
extern ModuleHandle gModuleInstance;

template <ImportedTable Which, std::uint32_t Selector, typename Signature>
struct ViewerEntry;

template <ImportedTable Which, std::uint32_t Selector, typename Result, typename... Args>
struct ViewerEntry<Which, Selector, Result(Args...)> {
    Result operator()(Args... args) const {
        return TableEntry<Selector, Result(Args...)>::call(gImports[Which].table, args...);
    }
};

#define LUMIVER_BIND_KERNEL(sel, name, result, args) \
    inline constexpr ViewerEntry<ImportKernel, sel, result args> name{};
#define LUMIVER_BIND_UTILITY(sel, name, result, args) \
    inline constexpr ViewerEntry<ImportUtility, sel, result args> name{};
#define LUMIVER_BIND_DOCMODEL(sel, name, result, args) \
    inline constexpr ViewerEntry<ImportDocModel, sel, result args> name{};
#define LUMIVER_BIND_VIEWER(sel, name, result, args) \
    inline constexpr ViewerEntry<ImportViewer, sel, result args> name{};
ORVANNE_KERNEL_ENTRIES(LUMIVER_BIND_KERNEL)
ORVANNE_UTILITY_ENTRIES(LUMIVER_BIND_UTILITY)
ORVANNE_DOCMODEL_ENTRIES(LUMIVER_BIND_DOCMODEL)
ORVANNE_VIEWER_ENTRIES(LUMIVER_BIND_VIEWER)
#undef LUMIVER_BIND_KERNEL
#undef LUMIVER_BIND_UTILITY
#undef LUMIVER_BIND_DOCMODEL
#undef LUMIVER_BIND_VIEWER

// Wraps a plug-in procedure for the viewer.
template <typename Proc>
HostCallback WrapProc(Proc proc) {
    return KernelCallbackCreate(gExtensionId, reinterpret_cast<ProcAddress>(proc));
}

}  // namespace lumiver
