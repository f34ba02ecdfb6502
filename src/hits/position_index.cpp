#include "hits/position_index.h"

#include "boundary/alloc.h"

namespace lumiver {

namespace {

std::uint16_t* Slots(PositionIndex* index) {
    return reinterpret_cast<std::uint16_t*>(index + 1);
}

std::uint8_t* BitmapByte(PositionIndex* index, std::uint16_t position) {
    return reinterpret_cast<std::uint8_t*>(index + 1) + position / 8;
}

std::uint8_t BitmapBit(std::uint16_t position) {
    return static_cast<std::uint8_t>(1u << (position % 8));
}

// Fibonacci hashing: the multiplication spreads even a run of consecutive
// positions evenly, and its upper bits, scaled to the table, pick the home
// slot without a division.
std::uint32_t HomeSlot(const PositionIndex* index, std::uint16_t position) {
    const std::uint32_t mixed = std::uint32_t{position} * 0x9E3779B1u;
    return static_cast<std::uint32_t>((std::uint64_t{mixed} * index->slotCount) >> 32);
}

// How many positions the slots take before the table must be rebuilt
// larger: a quarter of them stays empty, which keeps probe runs short.
std::uint32_t Room(const PositionIndex* index) {
    return index->slotCount - index->slotCount / 4;
}

bool HitsAscend(const PageHits& entry) {
    for (std::uint32_t k = 1; k < entry.hitCount; ++k) {
        if (entry.hits[k - 1].position >= entry.hits[k].position) return false;
    }
    return true;
}

// On a page whose positions ascend, by halving its hit array.
bool SortedHitsHold(const PageHits& entry, std::uint16_t position) {
    std::uint32_t low = 0;
    std::uint32_t high = entry.hitCount;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (entry.hits[middle].position < position) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < entry.hitCount && entry.hits[low].position == position;
}

// The slot holding `position` (not 0), or the empty slot that ends its
// probe run. The table is never full, so every run ends at an empty slot.
std::uint16_t* Probe(PositionIndex* index, std::uint16_t position) {
    std::uint16_t* slots = Slots(index);
    std::uint32_t s = HomeSlot(index, position);
    while (slots[s] != position && slots[s] != 0) s = s + 1 == index->slotCount ? 0 : s + 1;
    return &slots[s];
}

}  // namespace

PositionIndex* PositionIndexCreate(const PageHits& entry, std::uint32_t entryIndex, std::uint16_t position) {
    if (entry.hitCount != 0 && HitsAscend(entry)) {
        const std::uint16_t last = entry.hits[entry.hitCount - 1].position;
        if (position >= last || SortedHitsHold(entry, position)) {
            auto* index = static_cast<PositionIndex*>(ZeroAlloc(1, sizeof(PositionIndex)));
            if (index == nullptr) return nullptr;
            index->entry = entryIndex;
            index->greatest = last;
            index->form = PositionForm::kAscending;
            return index;
        }
    }
    if (entry.hitCount >= kBitmapFrom) {
        auto* index = static_cast<PositionIndex*>(ZeroAlloc(1, sizeof(PositionIndex) + kBitmapBytes));
        if (index == nullptr) return nullptr;
        index->entry = entryIndex;
        index->form = PositionForm::kBitmap;
        for (std::uint32_t k = 0; k < entry.hitCount; ++k) {
            const std::uint16_t held = entry.hits[k].position;
            *BitmapByte(index, held) |= BitmapBit(held);
        }
        return index;
    }
    // Room for a quarter more than the page's next hit, in a table a quarter
    // empty at that room: 5/3 slots of 2 bytes for each position at the
    // build, 3.3 bytes a hit, falling to 2.7 as the page fills up to the
    // next rebuild. Growing by a quarter each time makes the rebuilds cost
    // about four insertions for each hit up to kBitmapFrom, and past it the
    // bitmap takes over and is never rebuilt; a page whose positions ascend
    // has no rebuilds.
    std::uint32_t room = std::uint32_t{entry.hitCount} + 1;
    room += room / 4;
    const std::uint32_t slotCount = room + (room + 2) / 3;
    auto* index = static_cast<PositionIndex*>(
        ZeroAlloc(1, sizeof(PositionIndex) + slotCount * std::uint32_t{sizeof(std::uint16_t)}));
    if (index == nullptr) return nullptr;
    index->entry = entryIndex;
    index->slotCount = slotCount;
    index->form = PositionForm::kSlots;
    for (std::uint32_t k = 0; k < entry.hitCount; ++k) {
        const std::uint16_t held = entry.hits[k].position;
        if (held == 0) {
            index->holdsZero = true;
        } else {
            *Probe(index, held) = held;
        }
    }
    return index;
}

PositionLookup PositionIndexFind(PositionIndex* index, const PageHits& entry, std::uint16_t position) {
    if (index->form == PositionForm::kAscending) {
        if (position > index->greatest) return {PositionLookup::kNew, nullptr};
        if (position == index->greatest || SortedHitsHold(entry, position)) return {PositionLookup::kHeld, nullptr};
        // New, but below the greatest: the hits would no longer ascend.
        return {PositionLookup::kNewNoRoom, nullptr};
    }
    if (index->form == PositionForm::kBitmap) {
        const bool held = (*BitmapByte(index, position) & BitmapBit(position)) != 0;
        return {held ? PositionLookup::kHeld : PositionLookup::kNew, nullptr};
    }
    std::uint16_t* slot = nullptr;
    if (position == 0) {
        if (index->holdsZero) return {PositionLookup::kHeld, nullptr};
    } else {
        slot = Probe(index, position);
        if (*slot != 0) return {PositionLookup::kHeld, nullptr};
    }
    // Position 0 takes no slot, but counting it keeps the rule simple.
    if (entry.hitCount >= Room(index)) return {PositionLookup::kNewNoRoom, nullptr};
    return {PositionLookup::kNew, slot};
}

void PositionIndexRecord(PositionIndex* index, const PositionLookup& found, std::uint16_t position) {
    if (index->form == PositionForm::kAscending) {
        index->greatest = position;
    } else if (index->form == PositionForm::kBitmap) {
        *BitmapByte(index, position) |= BitmapBit(position);
    } else if (position == 0) {
        index->holdsZero = true;
    } else {
        *found.slot = position;
    }
}

}  // namespace lumiver
