#include "hits/highlight_list.h"

#include <algorithm>
#include <cstring>

#include "boundary/alloc.h"
#include "hits/page_index.h"
#include "hits/position_index.h"

namespace lumiver {

namespace {

// The allocator takes 32-bit sizes; an array whose byte count does not fit
// must be refused, not asked for with a wrapped-around, smaller size.
constexpr std::uint64_t kLargestBlock = 0xFFFFFFFFu;

// The plain duplicate test: the page's hits from the first.
bool PageHitsHoldPosition(const PageHits& entry, std::uint16_t position) {
    for (std::uint32_t k = 0; k < entry.hitCount; ++k) {
        if (entry.hits[k].position == position) return true;
    }
    return false;
}

// Where the table of entry entryIndex stands in hitIndexes, or would stand.
// Adds mostly go to the last page, whose table, once it has one, is the
// last; and a page entry newer than the last table's has none yet.
std::uint32_t HitIndexPlace(const HighlightList* list, std::uint32_t entryIndex) {
    std::uint32_t high = list->hitIndexCount;
    if (high == 0 || list->hitIndexes[high - 1]->entry < entryIndex) return high;
    if (list->hitIndexes[high - 1]->entry == entryIndex) return high - 1;
    std::uint32_t low = 0;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (list->hitIndexes[middle]->entry < entryIndex) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

bool HitIndexesInsert(HighlightList* list, std::uint32_t place, PositionIndex* index) {
    if (list->hitIndexCount == list->hitIndexCapacity) {
        // Doubling from one keeps this array under two pointers a table.
        const std::uint64_t target = list->hitIndexCapacity == 0 ? 1 : std::uint64_t{list->hitIndexCapacity} * 2;
        const std::uint64_t bytes = target * sizeof(PositionIndex*);
        if (bytes > kLargestBlock) return false;
        void* grown = list->hitIndexes == nullptr
                          ? ZeroAlloc(static_cast<std::uint32_t>(target), sizeof(PositionIndex*))
                          : UtilityRealloc(list->hitIndexes, static_cast<std::uint32_t>(bytes));
        if (grown == nullptr) return false;
        list->hitIndexes = static_cast<PositionIndex**>(grown);
        list->hitIndexCapacity = static_cast<std::uint32_t>(target);
    }
    for (std::uint32_t k = list->hitIndexCount; k > place; --k) list->hitIndexes[k] = list->hitIndexes[k - 1];
    list->hitIndexes[place] = index;
    ++list->hitIndexCount;
    return true;
}

void HitIndexesRemove(HighlightList* list, std::uint32_t place) {
    --list->hitIndexCount;
    for (std::uint32_t k = place; k < list->hitIndexCount; ++k) list->hitIndexes[k] = list->hitIndexes[k + 1];
}

// The table of a page of kIndexedFrom hits or more, and in *found what it
// says of `position`. A table is made when the page has none and rebuilt
// when it cannot record a new position as it stands. Null when the block
// for it cannot be had: the page is then scanned, and the next add tries
// again.
PositionIndex* HighlightListIndexPage(HighlightList* list, std::uint32_t entryIndex, std::uint16_t position,
                                      PositionLookup* found) {
    const PageHits& entry = list->pages[entryIndex];
    const std::uint32_t place = HitIndexPlace(list, entryIndex);
    const bool known = place < list->hitIndexCount && list->hitIndexes[place]->entry == entryIndex;
    if (known) {
        PositionIndex* table = list->hitIndexes[place];
        *found = PositionIndexFind(table, entry, position);
        // A full page takes no more positions, so its table need not grow:
        // the add is refused as it is.
        if (found->answer != PositionLookup::kNewNoRoom || entry.hitCount >= kMaxHitsPerPage) return table;
        // The old table goes before the new one is asked for, so that the
        // two are never held at once.
        UtilityFree(table);
    }
    PositionIndex* fresh = PositionIndexCreate(entry, entryIndex, position);
    // A table with slots or the bitmap is never that of a page the record
    // holds to ascend: the quick add would pass it by.
    if (fresh != nullptr && fresh->form != PositionForm::kAscending && list->ascendingEntry == entryIndex + 1) {
        list->ascendingEntry = 0;
    }
    if (known) {
        if (fresh != nullptr) {
            list->hitIndexes[place] = fresh;
        } else {
            HitIndexesRemove(list, place);
        }
    } else if (fresh != nullptr && !HitIndexesInsert(list, place, fresh)) {
        UtilityFree(fresh);
        fresh = nullptr;
    }
    if (fresh != nullptr) *found = PositionIndexFind(fresh, entry, position);
    return fresh;
}

// The entry of `page`, for the adder: by the table of pages on a list of
// kPagesIndexedFrom pages or more, made here when the list has none (a
// copy, or a table the allocator refused before), else by scanning.
bool HighlightListLookUpPage(HighlightList* list, std::int32_t page, std::uint32_t* index) {
    if (list->pageIndex == nullptr && list->pageCount >= kPagesIndexedFrom) list->pageIndex = PageIndexCreate(list);
    return HighlightListFindPage(list, page, index) != 0;
}

// Enters the entry just appended in the table of pages, if the list has one:
// a full table is freed and another built with room, the old one gone
// before the new is asked for. One that cannot be had leaves the list
// without, to be made at the next lookup.
void HighlightListRecordPage(HighlightList* list) {
    if (list->pageIndex == nullptr || PageIndexRecord(list->pageIndex, list)) return;
    UtilityFree(list->pageIndex);
    list->pageIndex = PageIndexCreate(list);
}

}  // namespace

HighlightList* ORVANNE_CALL HighlightListCreate(std::uintptr_t clientData) {
    auto* list = static_cast<HighlightList*>(ZeroAlloc(1, sizeof(HighlightList)));
    if (list != nullptr) list->clientData = clientData;
    return list;
}

PageHits* HighlightListAppendPage(HighlightList* list, std::int32_t page) {
    // In 64 bits, so that neither the count nor the byte size can wrap.
    std::uint64_t target = (std::uint64_t{list->pageCount} + 1) / kPageStep * kPageStep + kPageStep;
    if (target > list->pageCapacity) {
        std::uint64_t bytes = target * sizeof(PageHits);
        if (bytes > kLargestBlock) return nullptr;
        void* grown = list->pages == nullptr
                          ? ZeroAlloc(static_cast<std::uint32_t>(target), sizeof(PageHits))
                          : UtilityRealloc(list->pages, static_cast<std::uint32_t>(bytes));
        if (grown == nullptr) return nullptr;
        list->pages = static_cast<PageHits*>(grown);
        list->pageCapacity = static_cast<std::uint32_t>(target);
    }
    PageHits* entry = &list->pages[list->pageCount];
    *entry = PageHits{page, nullptr, 0, 0};
    ++list->pageCount;
    // A page without hits ascends.
    list->ascendingEntry = list->pageCount;
    return entry;
}

HitRange* PageHitsAppendHit(PageHits* entry, std::uint16_t position, std::uint16_t length) {
    // Past this count the next capacity (65536) no longer fits the 16-bit
    // field, and the slot written would lie beyond the array.
    if (entry->hitCount >= kMaxHitsPerPage) return nullptr;
    std::uint32_t target = (std::uint32_t{entry->hitCount} + 1) / kHitStep * kHitStep + kHitStep;
    if (target > entry->hitCapacity) {
        void* grown = entry->hits == nullptr
                          ? ZeroAlloc(target, sizeof(HitRange))
                          : UtilityRealloc(entry->hits, target * std::uint32_t{sizeof(HitRange)});
        if (grown == nullptr) return nullptr;
        entry->hits = static_cast<HitRange*>(grown);
        entry->hitCapacity = static_cast<std::uint16_t>(target);
    }
    HitRange* slot = &entry->hits[entry->hitCount];
    *slot = HitRange{position, length};
    ++entry->hitCount;
    return slot;
}

namespace {

// The add nearly every hit of a file is: to the last page entry, whose hits
// ascend, above its last position, into a free slot of its array. It is new
// without a look, needs no block, and its page's table, if it has one, is
// the last and without slots (ascendingEntry says so), and only learns the
// new greatest position. False, with nothing changed, for any other add.
bool AddAscendingHit(HighlightList* list, std::int32_t page, std::uint16_t position, std::uint16_t length) {
    if (list->ascendingEntry == 0 || list->ascendingEntry != list->pageCount) return false;
    PageHits& entry = list->pages[list->pageCount - 1];
    const std::uint32_t count = entry.hitCount;
    if (entry.page != page || count == 0 || position <= entry.hits[count - 1].position ||
        count + 1 >= entry.hitCapacity || list->totalHits == 0xFFFFFFFFu) {
        return false;
    }
    if (count >= kIndexedFrom) {
        const std::uint32_t tables = list->hitIndexCount;
        // Without its table the page goes the long way, which makes one.
        if (tables == 0 || list->hitIndexes[tables - 1]->entry != list->pageCount - 1) return false;
        // A table without slots holds only the greatest position.
        list->hitIndexes[tables - 1]->greatest = position;
    }
    entry.hits[count] = HitRange{position, length};
    entry.hitCount = static_cast<std::uint16_t>(count + 1);
    ++list->totalHits;
    return true;
}

// Every other add: the page looked up, made, its table asked, the array grown.
// Apart from the quick one, so that the quick one pays for none of it.
[[gnu::noinline]] Bool16 AddHitSearching(HighlightList* list, std::int32_t page, std::uint16_t position,
                                         std::uint16_t length) {
    std::uint32_t index = 0;
    PageHits* entry;
    // Files list a page's hits together, so the page of the last entry is
    // looked at first; page numbers are unique, so it is the page's entry
    // when it matches, as the scan would find.
    if (list->pageCount != 0 && list->pages[list->pageCount - 1].page == page) {
        index = list->pageCount - 1;
        entry = &list->pages[index];
    } else if (HighlightListLookUpPage(list, page, &index)) {
        entry = &list->pages[index];
    } else {
        entry = HighlightListAppendPage(list, page);
        if (entry == nullptr) return kFalse;
        index = list->pageCount - 1;
        HighlightListRecordPage(list);
    }
    // The table's requests to the allocator come before the hit array's, so
    // that a refused hit array leaves the page as it was. A held position
    // asks for nothing unless the page lacks a table.
    PositionIndex* table = nullptr;
    PositionLookup found{PositionLookup::kNew, nullptr};
    const std::uint16_t count = entry->hitCount;
    const bool ascends = list->ascendingEntry == index + 1;
    bool held;
    if (count >= kIndexedFrom) {
        table = HighlightListIndexPage(list, index, position, &found);
        held = table != nullptr ? found.answer == PositionLookup::kHeld : PageHitsHoldPosition(*entry, position);
    } else if (ascends && (count == 0 || position > entry->hits[count - 1].position)) {
        // Above the greatest position of a page whose hits ascend: new.
        held = false;
    } else {
        held = PageHitsHoldPosition(*entry, position);
    }
    if (held) return kTrue;
    // A count that wrapped would no longer match the pages' hits.
    if (list->totalHits == 0xFFFFFFFFu) return kFalse;
    // Refused on a full page, before the table would be asked to record it.
    if (PageHitsAppendHit(entry, position, length) == nullptr) return kFalse;
    if (table != nullptr) PositionIndexRecord(table, found, position);
    if (ascends && count != 0 && position < entry->hits[count - 1].position) list->ascendingEntry = 0;
    ++list->totalHits;
    return kTrue;
}

// How many of the count hits at run, from the first, ascend (at least 1).
std::uint32_t AscendingPrefix(const HitRange* run, std::uint32_t count) {
    std::uint32_t length = 1;
    while (length < count && run[length].position > run[length - 1].position) ++length;
    return length;
}

// The hits of run that go onto the last page entry as the quick add puts
// them there, one after another, with the array grown once for all of
// them: how many were taken (stored, or one left out with a refused
// growth), 0 when the first would not be added the quick way.
std::uint32_t AppendAscendingRun(HighlightList* list, std::int32_t page, const HitRange* run,
                                 std::uint32_t count) {
    if (list->ascendingEntry == 0 || list->ascendingEntry != list->pageCount) return 0;
    PageHits& entry = list->pages[list->pageCount - 1];
    const std::uint32_t have = entry.hitCount;
    if (entry.page != page || have == 0 || run[0].position <= entry.hits[have - 1].position) return 0;
    // The page's table, if it has one, is the last and without slots
    // (ascendingEntry says so), and only learns the new greatest position.
    // A page without one is given one by the next add that needs it.
    PositionIndex* table = nullptr;
    if (list->hitIndexCount != 0 && list->hitIndexes[list->hitIndexCount - 1]->entry == list->pageCount - 1) {
        table = list->hitIndexes[list->hitIndexCount - 1];
    }
    std::uint32_t take = std::min(AscendingPrefix(run, count), std::uint32_t{kMaxHitsPerPage} - have);
    if (take == 0 || list->totalHits > 0xFFFFFFFFu - take) return 0;
    // One slot always stays free after an append.
    const std::uint32_t room = entry.hitCapacity - 1u - have;
    std::uint32_t taken = take;
    if (take > room) {
        const std::uint32_t target = (have + take) / kHitStep * kHitStep + kHitStep;
        void* grown = UtilityRealloc(entry.hits, target * std::uint32_t{sizeof(HitRange)});
        if (grown != nullptr) {
            entry.hits = static_cast<HitRange*>(grown);
            entry.hitCapacity = static_cast<std::uint16_t>(target);
        } else {
            // The hits that fit stay; the one after them asked for the growth.
            take = room;
            taken = room + 1;
        }
    }
    if (take != 0) {
        std::memcpy(entry.hits + have, run, take * sizeof(HitRange));
        entry.hitCount = static_cast<std::uint16_t>(have + take);
        list->totalHits += take;
        if (table != nullptr) table->greatest = run[take - 1].position;
    }
    return taken;
}

// A run for a page the list does not hold yet: its entry appended and its
// array allocated once for the run, as the adds of the run would leave them.
// How many hits were taken (stored, or the first left out when a block is
// refused, as its add would leave it out), 0 when the list holds the page.
std::uint32_t AppendRunToNewPage(HighlightList* list, std::int32_t page, const HitRange* run, std::uint32_t count) {
    std::uint32_t index = 0;
    if (HighlightListLookUpPage(list, page, &index)) return 0;
    const std::uint32_t take = std::min(AscendingPrefix(run, count), std::uint32_t{kMaxHitsPerPage});
    if (list->totalHits > 0xFFFFFFFFu - take) return 0;
    PageHits* entry = HighlightListAppendPage(list, page);
    if (entry == nullptr) return 1;
    HighlightListRecordPage(list);
    const std::uint32_t target = take / kHitStep * kHitStep + kHitStep;
    void* block = ZeroAlloc(target, sizeof(HitRange));
    // The entry stays, without hits, as the add of the first would leave it.
    if (block == nullptr) return 1;
    entry->hits = static_cast<HitRange*>(block);
    entry->hitCapacity = static_cast<std::uint16_t>(target);
    std::memcpy(entry->hits, run, take * sizeof(HitRange));
    entry->hitCount = static_cast<std::uint16_t>(take);
    list->totalHits += take;
    return take;
}

}  // namespace

void HighlightListAddRun(HighlightList* list, std::int32_t page, const HitRange* run, std::uint32_t count,
                         RunHitOutcome* outcomes) {
    for (std::uint32_t k = 0; k < count;) {
        const std::uint32_t before = list->totalHits;
        std::uint32_t taken = AppendAscendingRun(list, page, run + k, count - k);
        if (taken == 0 && (list->pageCount == 0 || list->pages[list->pageCount - 1].page != page)) {
            taken = AppendRunToNewPage(list, page, run + k, count - k);
        }
        if (taken != 0) {
            if (outcomes != nullptr) {
                // The hits taken are stored from the first; a refused block
                // leaves out the last of them.
                const std::uint32_t stored = list->totalHits - before;
                for (std::uint32_t i = 0; i < taken; ++i) {
                    outcomes[k + i] = i < stored ? RunHitOutcome::kStored : RunHitOutcome::kNotStored;
                }
            }
            k += taken;
            continue;
        }
        const Bool16 added = HighlightListAddHit(list, page, run[k].position, run[k].length);
        if (outcomes != nullptr) {
            outcomes[k] = added == 0                   ? RunHitOutcome::kNotStored
                          : list->totalHits == before ? RunHitOutcome::kAlreadyHeld
                                                      : RunHitOutcome::kStored;
        }
        ++k;
    }
}

Bool16 ORVANNE_CALL HighlightListAddHit(HighlightList* list, std::int32_t page,
                                        std::uint16_t position, std::uint16_t length) {
    return AddAscendingHit(list, page, position, length) ? kTrue : AddHitSearching(list, page, position, length);
}

HighlightList* ORVANNE_CALL HighlightListCopy(const HighlightList* list) {
    HighlightList* copy = HighlightListCreate(list->clientData);
    if (copy == nullptr) return nullptr;
    // The source's pages and positions are already unique, so the copy appends
    // without searching: the same result, and allocations, as adding hit by hit,
    // without the cost of a search per hit on large pages. The copy gets no
    // position tables: a page of it builds one at its first add, if ever.
    for (std::uint32_t i = 0; i < list->pageCount; ++i) {
        const PageHits& source = list->pages[i];
        if (source.hitCount == 0) continue;
        PageHits* entry = HighlightListAppendPage(copy, source.page);
        bool complete = entry != nullptr;
        for (std::uint32_t k = 0; complete && k < source.hitCount; ++k) {
            complete = PageHitsAppendHit(entry, source.hits[k].position, source.hits[k].length) != nullptr;
        }
        if (!complete) {
            // A copy missing hits would be shown and stepped through as if it
            // were the whole list.
            HighlightListFree(copy);
            return nullptr;
        }
        copy->totalHits += source.hitCount;
    }
    // The hits were appended without a look at their order.
    copy->ascendingEntry = 0;
    return copy;
}

void ORVANNE_CALL HighlightListFree(HighlightList* list) {
    if (list->pageIndex != nullptr) UtilityFree(list->pageIndex);
    if (list->hitIndexes != nullptr) {
        for (std::uint32_t k = 0; k < list->hitIndexCount; ++k) UtilityFree(list->hitIndexes[k]);
        UtilityFree(list->hitIndexes);
    }
    if (list->pages != nullptr) {
        for (std::uint32_t i = 0; i < list->pageCount; ++i) {
            if (list->pages[i].hits != nullptr) UtilityFree(list->pages[i].hits);
        }
        UtilityFree(list->pages);
    }
    UtilityFree(list);
}

Bool16 ORVANNE_CALL HighlightListFindPage(const HighlightList* list, std::int32_t page,
                                          std::uint32_t* index) {
    if (list->pageIndex != nullptr) return PageIndexFind(list->pageIndex, list, page, index) ? kTrue : kFalse;
    for (std::uint32_t i = 0; i < list->pageCount; ++i) {
        if (list->pages[i].page == page) {
            *index = i;
            return kTrue;
        }
    }
    return kFalse;
}

Bool16 ORVANNE_CALL HighlightListGetHit(const HighlightList* list, std::uint32_t pageIndex,
                                        std::uint16_t hitIndex, std::int32_t* page,
                                        std::uint16_t* position, std::uint16_t* length) {
    if (pageIndex >= list->pageCount) return kFalse;
    const PageHits& entry = list->pages[pageIndex];
    if (hitIndex >= entry.hitCount) return kFalse;
    *page = entry.page;
    *position = entry.hits[hitIndex].position;
    *length = entry.hits[hitIndex].length;
    return kTrue;
}

std::uint32_t ORVANNE_CALL HighlightListGetPageCount(const HighlightList* list) {
    return list->pageCount;
}

std::uint32_t ORVANNE_CALL HighlightListGetTotalHits(const HighlightList* list) {
    return list->totalHits;
}

std::uintptr_t ORVANNE_CALL HighlightListGetClientData(const HighlightList* list) {
    return list->clientData;
}

void ORVANNE_CALL HighlightListSetClientData(HighlightList* list, std::uintptr_t clientData) {
    list->clientData = clientData;
}

}  // namespace lumiver
