// The positions of one page's hits, kept so that telling a new hit from one
// the page already holds costs the same on a page of 100 hits as on a page
// of 65519. Only pages of kIndexedFrom hits or more get a table; below that
// the page's own array is scanned, which is as quick and keeps nothing
// extra.
//
// A table has one of two forms. While the page's positions have only
// ascended (what search engines write), its hit array is sorted: the table
// is then just its header, a position above the greatest is new without a
// look at anything else, and one below it is looked for by halving the
// array. The first new position below the greatest ends that; from then on
// the table is a hash of the positions.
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
// slots. With slots: open addressing with linear probing; a slot holds a
// position, 0 an empty slot, so position 0 itself is kept in holdsZero.
struct PositionIndex {
    std::uint32_t entry;      // the page's entry in the list's pages, which never move
    std::uint32_t slotCount;  // 0 while the page's positions ascend
    std::uint16_t greatest;   // while they ascend: the last hit's position
    Bool16 holdsZero;         // with slots
};

// What a table says of a position, and where a new one goes.
struct PositionLookup {
    enum Answer {
        kHeld,        // the page holds the position
        kNew,         // it does not, and the table can record it as it stands
        kNewNoRoom,   // it does not, but the table must be rebuilt to record it
    };
    Answer answer;
    std::uint16_t* slot;  // kNew in a table with slots: the empty slot for it
};

// A table for entry's hits (kIndexedFrom of them or more) that can take
// `position` as the page's next hit too, or null when the block cannot be
// had. Without slots when the hits ascend and `position` keeps them so (it
// is above the last, or held); else with room for one position more than
// the page holds, and a quarter more.
PositionIndex* PositionIndexCreate(const PageHits& entry, std::uint32_t entryIndex, std::uint16_t position);

// One look at the table, which must hold exactly entry's positions: the
// answer, and for a new position its place.
PositionLookup PositionIndexFind(PositionIndex* index, const PageHits& entry, std::uint16_t position);

// Records a position that `found` (PositionIndexFind's kNew for it, with
// the table unchanged since) said was new, once its hit is in the array.
void PositionIndexRecord(PositionIndex* index, const PositionLookup& found, std::uint16_t position);

}  // namespace lumiver
