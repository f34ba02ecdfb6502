// The page entries of a list of many pages, kept so that finding a page's
// entry costs the same with 10,000 pages as with 10, whatever order the
// pages come in. Only lists of kPagesIndexedFrom pages or more get a table;
// below that the page array is scanned, which is as quick and keeps
// nothing extra.
//
// The table is a hash of entry indexes (open addressing, linear probing,
// Fibonacci hashing of the page number), one block from the viewer's
// allocator: this header, then slotCount slots of 16 bits, or of 32 bits
// when the list has too many pages for 16. A slot holds 1 + an entry's
// index, 0 an empty slot. It is rebuilt larger when full.
//
// Like the position tables (hits/position_index.h), the table is a cache
// beside the page array, never a second record of the pages: it can be
// dropped at any time and rebuilt from that array, so a table that cannot
// be allocated changes no result, only the time a page lookup takes.
#pragma once

#include <cstdint>

#include "hits/highlight_list.h"

namespace lumiver {

// From this many pages on, a list keeps a table of its pages. At 32 the
// table costs 3.6 bytes a page at most, under the 4 bytes a hit the caches
// keep to (every page added through the adder holds a hit).
inline constexpr std::uint32_t kPagesIndexedFrom = 32;

struct PageIndex {
    std::uint32_t slotCount;
    std::uint32_t wide;  // 1: 32-bit slots; 0: 16-bit slots
};
static_assert(sizeof(PageIndex) == 8);

// A table of all of list's entries with room for at least one more, or
// null when the block cannot be had.
PageIndex* PageIndexCreate(const HighlightList* list);

// The entry of `page`: true and *index, or false.
bool PageIndexFind(const PageIndex* index, const HighlightList* list, std::int32_t page, std::uint32_t* entry);

// Records the list's last entry, just appended. False when the table had no
// room for it: the caller then drops the table and builds another.
bool PageIndexRecord(PageIndex* index, const HighlightList* list);

}  // namespace lumiver
