// The positions of one page's hits, kept so that telling a new hit from one
// the page already holds costs the same on a page of 100 hits as on a page
// of 65519. Only pages of kIndexedFrom hits or more get a table; below that
// the page's own array is scanned, which is as quick and keeps nothing
// extra.
//
// A table has one of three forms, told by its header's `form`:
// - kAscending: while the page's positions have only ascended (what search
//   engines write), its hit array is sorted, and the table is just its
//   header. A position above the greatest is new without a look at
//   anything else, and one below it is looked for by halving the array.
//   The first new position below the greatest ends that form.
// - kSlots: a hash of the positions, for a page out of order that holds
//   fewer than kBitmapFrom hits. It is rebuilt larger when full.
// - kBitmap: one bit for each of the 65536 positions, for a page out of
//   order of kBitmapFrom hits or more. It holds any set of positions, so it
//   is never rebuilt, and at 8 KB it stays in the first-level cache.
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

// From this many hits on, a page out of order is given the bitmap when its
// table is next built. The bitmap's 8 KB and header are then 3.2 bytes a
// hit at most, under the 4 the tables keep to with some margin, and less
// than the table with slots it replaces would take when rebuilt: that
// rebuild asks for 5/3 slots of 2 bytes for each position (3.3 bytes a
// hit), more than the bitmap from about 2,460 hits on.
inline constexpr std::uint16_t kBitmapFrom = 2560;
inline constexpr std::uint32_t kBitmapBytes = 65536 / 8;

enum class PositionForm : std::uint8_t { kAscending, kSlots, kBitmap };

// One block from the viewer's allocator: this header, then by form nothing
// (kAscending), slotCount 16-bit slots (kSlots) or kBitmapBytes bytes, bit
// p % 8 of byte p / 8 for position p (kBitmap).
// The slots are open addressing with linear probing; a slot holds a
// position, 0 an empty slot, so position 0 itself is kept in holdsZero.
struct PositionIndex {
    std::uint32_t entry;      // the page's entry in the list's pages, which never move
    std::uint32_t slotCount;  // kSlots: how many slots follow
    std::uint16_t greatest;   // kAscending: the last hit's position
    PositionForm form;
    bool holdsZero;           // kSlots
};
// The memory figures of the tables count on a 12-byte header in both builds.
static_assert(sizeof(PositionIndex) == 12);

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
// had. kAscending when the hits ascend and `position` keeps them so (it is
// above the last, or held); else kBitmap for kBitmapFrom hits or more, and
// below that kSlots with room for one position more than the page holds,
// and a quarter more.
PositionIndex* PositionIndexCreate(const PageHits& entry, std::uint32_t entryIndex, std::uint16_t position);

// One look at the table, which must hold exactly entry's positions: the
// answer, and for a new position its place.
PositionLookup PositionIndexFind(PositionIndex* index, const PageHits& entry, std::uint16_t position);

// Records a position that `found` (PositionIndexFind's kNew for it, with
// the table unchanged since) said was new, once its hit is in the array.
void PositionIndexRecord(PositionIndex* index, const PositionLookup& found, std::uint16_t position);

}  // namespace lumiver
