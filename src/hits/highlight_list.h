// The hits of one document, grouped by page. Pages stand in the order in
// which they received their first hit, hits in the order they were added;
// a list only grows and is freed whole by whoever created it.
//
// A page's hits lie in one contiguous array of HitRange values that goes to
// the document model unchanged, so that array's layout is the viewer's, not
// ours. Every block comes from the viewer's allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/viewer.h"

namespace lumiver {

struct PageIndex;
struct PositionIndex;

struct PageHits {
    std::int32_t page;  // the value the hit was added with; compared for equality only
    HitRange* hits;     // null until the page's first hit
    std::uint16_t hitCount;
    std::uint16_t hitCapacity;
};

struct HighlightList {
    PageHits* pages;  // null until the first page
    std::uint32_t pageCount;
    std::uint32_t pageCapacity;
    std::uint32_t totalHits;
    // The creator's; never read by the list. Other plug-ins and the highlight
    // file reader keep a DocView here, hence pointer-sized.
    std::uintptr_t clientData;
    // The position tables of the pages of kIndexedFrom hits or more
    // (hits/position_index.h), ordered by entry; null until the first. They
    // come after the fields above so that those keep their places.
    PositionIndex** hitIndexes;
    std::uint32_t hitIndexCount;
    std::uint32_t hitIndexCapacity;
    // The table of the page entries of a list of kPagesIndexedFrom pages or
    // more (hits/page_index.h); null until the first lookup that needs it.
    PageIndex* pageIndex;
    // 1 + the index of the last entry appended while its hits have only
    // ascended; 0 when they have not, or after a copy. A position above
    // such a page's last is new to it without a look at its hits.
    std::uint32_t ascendingEntry;
};

#if ORVANNE_LAYOUT_32
static_assert(sizeof(PageHits) == 12 && offsetof(PageHits, hitCount) == 8);
static_assert(offsetof(HighlightList, totalHits) == 12 && offsetof(HighlightList, clientData) == 16);
static_assert(sizeof(HighlightList) == 40);
#endif

// Growth steps. One slot always stays free after an append, so a page's
// 16-bit capacity tops out at 65520 and a page holds at most 65519 hits.
inline constexpr std::uint32_t kPageStep = 8;
inline constexpr std::uint32_t kHitStep = 16;
inline constexpr std::uint16_t kMaxHitsPerPage = 65519;

// The operations other plug-ins reach through the exported table use the
// boundary's calling convention. None checks the list pointer.
HighlightList* ORVANNE_CALL HighlightListCreate(std::uintptr_t clientData);
// Null when any block of the copy cannot be allocated; a partial copy is
// never handed out.
HighlightList* ORVANNE_CALL HighlightListCopy(const HighlightList* list);
void ORVANNE_CALL HighlightListFree(HighlightList* list);

// 1 when the hit is in the list afterwards, added now or already there (the
// first length given for a position stays). 0 when storage cannot be had or
// the page is full; a page entry appended for the hit then stays, empty.
// The last page entry is looked at first; a list of kPagesIndexedFrom pages
// or more finds other pages in its table of pages, so the cost of an add
// does not grow with the pages either. A position above the last of a last
// page whose hits ascend is new without a look; on a page of kIndexedFrom
// hits or more the position is looked up in the page's table, so the cost
// of an add does not grow as its page fills. A table the allocator refuses
// only means a scan.
Bool16 ORVANNE_CALL HighlightListAddHit(HighlightList* list, std::int32_t page,
                                        std::uint16_t position, std::uint16_t length);
// The hits of one page whose positions ascend, each above the one before,
// added as that many HighlightListAddHit calls in their order would add
// them, with the page's array grown once for all of them where those calls
// would grow it every kHitStep hits: the record ends the same, capacities
// included. A growth the allocator refuses leaves out the one hit that
// asked for it, as the add of that hit would, and the rest go on. A hit
// that does not ascend is added alone. For readers that hold a page's hits
// together before they are added. With outcomes, what became of each hit,
// in the run's order: what HighlightListAddHit's answer and the list's
// total would have told of it.
enum class RunHitOutcome : std::uint8_t {
    kStored,       // a new hit in the list
    kAlreadyHeld,  // the page held a hit at that position already
    kNotStored,    // left out: a block refused, a full page or a full list
};
void HighlightListAddRun(HighlightList* list, std::int32_t page, const HitRange* run, std::uint32_t count,
                         RunHitOutcome* outcomes = nullptr);
// 1 and *index of the page's entry, or 0 with *index untouched. Uses the
// table of pages when the list has one, else scans.
Bool16 ORVANNE_CALL HighlightListFindPage(const HighlightList* list, std::int32_t page,
                                          std::uint32_t* index);
// 1 and all three outputs when the entry and hit exist, else 0 and none.
Bool16 ORVANNE_CALL HighlightListGetHit(const HighlightList* list, std::uint32_t pageIndex,
                                        std::uint16_t hitIndex, std::int32_t* page,
                                        std::uint16_t* position, std::uint16_t* length);
std::uint32_t ORVANNE_CALL HighlightListGetPageCount(const HighlightList* list);
std::uint32_t ORVANNE_CALL HighlightListGetTotalHits(const HighlightList* list);
std::uintptr_t ORVANNE_CALL HighlightListGetClientData(const HighlightList* list);
void ORVANNE_CALL HighlightListSetClientData(HighlightList* list, std::uintptr_t clientData);

// The adder's two steps: the new entry or slot, or null with nothing changed.
PageHits* HighlightListAppendPage(HighlightList* list, std::int32_t page);
HitRange* PageHitsAppendHit(PageHits* entry, std::uint16_t position, std::uint16_t length);

}  // namespace lumiver
