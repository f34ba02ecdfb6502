// The positions of one page's hits in a hash table, so that telling a new
// hit from one the page already holds costs the same on a page of 100 hits
// as on a page of 65519. Only pages of kIndexedFrom hits or more get one;
// below that the page's own array is scanned, which is as quick and keeps
// nothing extra.
//
// The table is a cache beside the page's HitRange array, never a second
// record of the hits: it can be dropped at any time and rebuilt from that
// array, so a table that cannot be allocated changes no result, only the
// time the duplicate test takes.
#pragma once

#include <cstdint>

#include "hits/highlight_list.h"

namespace lumiver {

// Below this many hits a page is scanned. At 64 the scan costs about what a
// table lookup does, and the table's memory stays under 4 bytes a hit from
// its first build on (see PositionIndexCreate).
inline constexpr std::uint16_t kIndexedFrom = 64;

// One block from the viewer's allocator: this header, then slotCount 16-bit
// slots. Open addressing with linear probing; a slot holds a position, 0 an
// empty slot, so position 0 itself is kept in holdsZero.
struct PositionIndex {
    std::uint32_t entry;  // the page's entry in the list's pages, which never move
    std::uint32_t slotCount;
    Bool16 holdsZero;
};

// A table holding the positions of entry's hits, built with room for
// `positions` of them (at most kMaxHitsPerPage) and a quarter more, or null
// when the block cannot be had.
PositionIndex* PositionIndexCreate(const PageHits& entry, std::uint32_t entryIndex,
                                   std::uint32_t positions);

// How many positions the table takes before it must be rebuilt larger: a
// quarter of its slots stays empty, which keeps probe runs short.
std::uint32_t PositionIndexRoom(const PositionIndex* index);

bool PositionIndexHolds(const PositionIndex* index, std::uint16_t position);

// Records a position the table does not hold yet; the caller sees to room.
void PositionIndexInsert(PositionIndex* index, std::uint16_t position);

}  // namespace lumiver
