#include "hits/position_index.h"

#include "boundary/alloc.h"

namespace lumiver {

namespace {

std::uint16_t* Slots(PositionIndex* index) {
    return reinterpret_cast<std::uint16_t*>(index + 1);
}

const std::uint16_t* Slots(const PositionIndex* index) {
    return reinterpret_cast<const std::uint16_t*>(index + 1);
}

// Fibonacci hashing: the multiplication spreads even a run of consecutive
// positions (what search engines write) evenly, and its upper bits, scaled
// to the table, pick the home slot without a division.
std::uint32_t HomeSlot(const PositionIndex* index, std::uint16_t position) {
    const std::uint32_t mixed = std::uint32_t{position} * 0x9E3779B1u;
    return static_cast<std::uint32_t>((std::uint64_t{mixed} * index->slotCount) >> 32);
}

}  // namespace

PositionIndex* PositionIndexCreate(const PageHits& entry, std::uint32_t entryIndex,
                                   std::uint32_t positions) {
    // Room for a quarter more than asked, in a table a quarter empty at that
    // room: 5/3 slots of 2 bytes for each position at the build, 3.3 bytes a
    // hit, falling to 2.7 as the page fills up to the next rebuild. Growing
    // by a quarter each time makes the rebuilds cost about four insertions
    // for each hit over the life of the page.
    std::uint32_t room = positions + positions / 4;
    if (room > kMaxHitsPerPage) room = kMaxHitsPerPage;
    const std::uint32_t slotCount = room + (room + 2) / 3;
    auto* index = static_cast<PositionIndex*>(
        ZeroAlloc(1, sizeof(PositionIndex) + slotCount * std::uint32_t{sizeof(std::uint16_t)}));
    if (index == nullptr) return nullptr;
    index->entry = entryIndex;
    index->slotCount = slotCount;
    index->holdsZero = kFalse;
    for (std::uint32_t k = 0; k < entry.hitCount; ++k) PositionIndexInsert(index, entry.hits[k].position);
    return index;
}

std::uint32_t PositionIndexRoom(const PositionIndex* index) {
    return index->slotCount - index->slotCount / 4;
}

bool PositionIndexHolds(const PositionIndex* index, std::uint16_t position) {
    if (position == 0) return index->holdsZero != 0;
    const std::uint16_t* slots = Slots(index);
    // The table is never full, so every probe run ends at an empty slot.
    for (std::uint32_t s = HomeSlot(index, position);; s = s + 1 == index->slotCount ? 0 : s + 1) {
        if (slots[s] == position) return true;
        if (slots[s] == 0) return false;
    }
}

void PositionIndexInsert(PositionIndex* index, std::uint16_t position) {
    if (position == 0) {
        index->holdsZero = kTrue;
        return;
    }
    std::uint16_t* slots = Slots(index);
    std::uint32_t s = HomeSlot(index, position);
    while (slots[s] != 0) s = s + 1 == index->slotCount ? 0 : s + 1;
    slots[s] = position;
}

}  // namespace lumiver
