#include "hits/page_index.h"

#include "boundary/alloc.h"

namespace lumiver {

namespace {

std::uint16_t* NarrowSlots(const PageIndex* index) {
    return reinterpret_cast<std::uint16_t*>(const_cast<PageIndex*>(index) + 1);
}

std::uint32_t* WideSlots(const PageIndex* index) {
    return reinterpret_cast<std::uint32_t*>(const_cast<PageIndex*>(index) + 1);
}

std::uint32_t Slot(const PageIndex* index, std::uint32_t s) {
    return index->wide != 0 ? WideSlots(index)[s] : NarrowSlots(index)[s];
}

// The home slot of a page: the multiplication spreads even consecutive
// page numbers evenly, and its upper bits, scaled to the table, pick the
// slot without a division.
std::uint32_t HomeSlot(const PageIndex* index, std::int32_t page) {
    const std::uint32_t mixed = static_cast<std::uint32_t>(page) * 0x9E3779B1u;
    return static_cast<std::uint32_t>((std::uint64_t{mixed} * index->slotCount) >> 32);
}

// How many entries the slots take before the table must be rebuilt larger:
// a quarter of them stays empty, which keeps probe runs short.
std::uint32_t Room(const PageIndex* index) {
    return index->slotCount - index->slotCount / 4;
}

// Puts entry `entry` in the first empty slot of its probe run. Page numbers
// are unique, so the run holds no slot of the same page.
void Insert(PageIndex* index, const HighlightList* list, std::uint32_t entry) {
    std::uint32_t s = HomeSlot(index, list->pages[entry].page);
    while (Slot(index, s) != 0) s = s + 1 == index->slotCount ? 0 : s + 1;
    if (index->wide != 0) {
        WideSlots(index)[s] = entry + 1;
    } else {
        NarrowSlots(index)[s] = static_cast<std::uint16_t>(entry + 1);
    }
}

}  // namespace

PageIndex* PageIndexCreate(const HighlightList* list) {
    // Room for a quarter more entries than the list holds and its next, in
    // a table a quarter empty at that room: 5/3 slots an entry at the
    // build, 3.3 bytes a page with 16-bit slots, falling to 2.7 as pages
    // are added up to the next rebuild. Growing by a quarter each time
    // makes the rebuilds cost about four insertions a page.
    std::uint64_t room = std::uint64_t{list->pageCount} + 1;
    room += room / 4;
    std::uint64_t slotCount = room + (room + 2) / 3;
    // 16-bit slots as long as the list has fewer than 65535 pages: up to
    // then the table stops at the most slots whose room (65535 entries)
    // keeps every slot value within 16 bits.
    constexpr std::uint64_t kMostNarrowSlots = 87380;
    if (slotCount > kMostNarrowSlots && std::uint64_t{list->pageCount} + 1 <= 0xFFFFu) slotCount = kMostNarrowSlots;
    const bool wide = slotCount - slotCount / 4 > 0xFFFFu;
    const std::uint64_t bytes = sizeof(PageIndex) + slotCount * (wide ? 4 : 2);
    if (bytes > 0xFFFFFFFFu) return nullptr;
    auto* index = static_cast<PageIndex*>(ZeroAlloc(1, static_cast<std::uint32_t>(bytes)));
    if (index == nullptr) return nullptr;
    index->slotCount = static_cast<std::uint32_t>(slotCount);
    index->wide = wide ? 1 : 0;
    for (std::uint32_t i = 0; i < list->pageCount; ++i) Insert(index, list, i);
    return index;
}

bool PageIndexFind(const PageIndex* index, const HighlightList* list, std::int32_t page, std::uint32_t* entry) {
    // The table is never full, so every probe run ends at an empty slot.
    std::uint32_t s = HomeSlot(index, page);
    for (std::uint32_t held = Slot(index, s); held != 0; held = Slot(index, s)) {
        if (list->pages[held - 1].page == page) {
            *entry = held - 1;
            return true;
        }
        s = s + 1 == index->slotCount ? 0 : s + 1;
    }
    return false;
}

bool PageIndexRecord(PageIndex* index, const HighlightList* list) {
    if (list->pageCount > Room(index)) return false;
    Insert(index, list, list->pageCount - 1);
    return true;
}

}  // namespace lumiver
