// Hits as tests write them, and the hits a list holds, read back through
// its own operations.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "hits/highlight_list.h"

namespace lumiver::test {

struct Hit {
    std::int32_t page;
    std::uint16_t position;
    std::uint16_t length;
    bool operator==(const Hit&) const = default;
};

inline void PrintTo(const Hit& hit, std::ostream* os) {
    *os << "{page " << hit.page << ", " << hit.position << ", " << hit.length << "}";
}

// Every hit, entry by entry, as HighlightListGetHit hands them out.
inline std::vector<Hit> ReadHits(const HighlightList* list) {
    std::vector<Hit> hits;
    for (std::uint32_t i = 0; i < HighlightListGetPageCount(list); ++i) {
        Hit hit{};
        for (std::uint16_t j = 0; HighlightListGetHit(list, i, j, &hit.page, &hit.position, &hit.length);
             ++j) {
            hits.push_back(hit);
        }
    }
    return hits;
}

}  // namespace lumiver::test
