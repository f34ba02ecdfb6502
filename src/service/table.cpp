#include "service/table.h"

#include <type_traits>

#include "display/highlights.h"
#include "display/navigation.h"
#include "display/toolbar.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "service/state_access.h"

namespace lumiver {

// The procedures the table's slots hold, one per entry and named as the
// entry. Most are the operations themselves. The list entries are not: a
// list operation trusts its list pointer, but what a client passes through
// the table is not ours to trust, so these answer a null list with 0, null
// or false and touch nothing.
namespace service {

using lumiver::HighlightListCreate;
using lumiver::HighlightsGoToHit;
using lumiver::HighlightsRemove;
using lumiver::HighlightsShowInUnits;
using lumiver::HighlightsShowWords;
using lumiver::HighlightsStep;
using lumiver::HighlightStateGetColor;
using lumiver::HighlightStateGetList;
using lumiver::HighlightStateGetMode;
using lumiver::HighlightStateGetPosition;
using lumiver::HighlightStateSetColor;
using lumiver::HighlightStateSetMode;
using lumiver::ToolbarShowButtons;

HighlightList* ORVANNE_CALL HighlightListCopy(const HighlightList* list) {
    return list != nullptr ? lumiver::HighlightListCopy(list) : nullptr;
}

void ORVANNE_CALL HighlightListFree(HighlightList* list) {
    if (list != nullptr) lumiver::HighlightListFree(list);
}

ClientValue ORVANNE_CALL HighlightListGetClientData(const HighlightList* list) {
    return list != nullptr ? lumiver::HighlightListGetClientData(list) : 0;
}

void ORVANNE_CALL HighlightListSetClientData(HighlightList* list, ClientValue value) {
    if (list != nullptr) lumiver::HighlightListSetClientData(list, value);
}

std::uint32_t ORVANNE_CALL HighlightListGetTotalHits(const HighlightList* list) {
    return list != nullptr ? lumiver::HighlightListGetTotalHits(list) : 0;
}

std::uint32_t ORVANNE_CALL HighlightListGetPageCount(const HighlightList* list) {
    return list != nullptr ? lumiver::HighlightListGetPageCount(list) : 0;
}

Bool16 ORVANNE_CALL HighlightListGetHit(const HighlightList* list, std::uint32_t pageIndex,
                                        std::uint16_t hitIndex, std::int32_t* page,
                                        std::uint16_t* position, std::uint16_t* length) {
    if (list == nullptr) return kFalse;
    return lumiver::HighlightListGetHit(list, pageIndex, hitIndex, page, position, length);
}

Bool16 ORVANNE_CALL HighlightListAddHit(HighlightList* list, std::int32_t page,
                                        std::uint16_t position, std::uint16_t length) {
    return list != nullptr ? lumiver::HighlightListAddHit(list, page, position, length) : kFalse;
}

Bool16 ORVANNE_CALL HighlightListFindPage(const HighlightList* list, std::int32_t page,
                                          std::uint32_t* index) {
    return list != nullptr ? lumiver::HighlightListFindPage(list, page, index) : kFalse;
}

// Each slot's procedure has exactly the signature clients call it with.
#define LUMIVER_CHECK_ENTRY(sel, name, result, args)                                    \
    static_assert(std::is_same_v<decltype(&service::name), result(ORVANNE_CALL*) args>, \
                  "entry " #sel " (" #name ") differs from the published list");
LUMIVER_SERVICE_ENTRIES(LUMIVER_CHECK_ENTRY)
#undef LUMIVER_CHECK_ENTRY

}  // namespace service

Bool16 TableServerCreate() {
    gState.serviceTable = nullptr;
    gState.serviceServer =
        UtilityNewTableServer(kServiceTableName, &TableProvide, &TableDestroy, nullptr);
    return gState.serviceServer != nullptr ? kTrue : kFalse;
}

Table ORVANNE_CALL TableProvide(TableServer, std::uint32_t version, void*) {
    if (version > kServiceTableVersion) return nullptr;
    if (gState.serviceTableAsked == kFalse) {
        gState.serviceTableAsked = kTrue;
        TableBuild();
    }
    return gState.serviceTable;
}

void TableBuild() {
    Table table = UtilityNewTable(gState.serviceServer, kServiceTableSlots);
    if (table == nullptr) return;
#define LUMIVER_FILL_ENTRY(sel, name, result, args) \
    UtilityReplaceTableEntry(table, sel, WrapProc(&service::name), 0);
    LUMIVER_SERVICE_ENTRIES(LUMIVER_FILL_ENTRY)
#undef LUMIVER_FILL_ENTRY
    gState.serviceTable = table;
}

void ORVANNE_CALL TableDestroy(TableServer, Table, void*) {
    // Nothing was built, or it is gone already: nothing to hand the viewer.
    // Forgotten before the viewer is asked, so that a failure raised while
    // it destroys the table never leaves a table behind to be handed out.
    Table table = gState.serviceTable;
    if (table == nullptr) return;
    gState.serviceTable = nullptr;
    UtilityDestroyTable(table);
}

}  // namespace lumiver
