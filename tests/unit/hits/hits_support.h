// Helpers of the hit list and registry suites: what a list holds, read
// through its operations or taken from its record, and what the viewer's
// allocator was asked for.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "hit_lists.h"
#include "hits/highlight_list.h"
#include "host/host.h"

namespace lumiver::test {

// The whole record, the array addresses included, so that "unchanged" means
// unchanged and not merely "reads the same".
struct EntrySnapshot {
    std::int32_t page;
    const HitRange* hits;
    std::uint16_t hitCount;
    std::uint16_t hitCapacity;
    std::vector<std::uint32_t> ranges;  // position << 16 | length, for each hit in use
    bool operator==(const EntrySnapshot&) const = default;
};

struct ListSnapshot {
    const PageHits* pages;
    std::uint32_t pageCount;
    std::uint32_t pageCapacity;
    std::uint32_t totalHits;
    std::uintptr_t clientData;
    std::vector<EntrySnapshot> entries;
    bool operator==(const ListSnapshot&) const = default;
};

inline void PrintTo(const ListSnapshot& s, std::ostream* os) {
    *os << "{pages " << s.pages << ", count " << s.pageCount << ", capacity " << s.pageCapacity
        << ", total " << s.totalHits << ", client " << s.clientData << ", entries [";
    for (const EntrySnapshot& e : s.entries) {
        *os << " {page " << e.page << ", hits " << e.hits << ", " << e.hitCount << "/" << e.hitCapacity
            << "}";
    }
    *os << " ]}";
}

inline ListSnapshot Snapshot(const HighlightList* list) {
    ListSnapshot s{list->pages, list->pageCount, list->pageCapacity, list->totalHits,
                   list->clientData, {}};
    for (std::uint32_t i = 0; i < list->pageCount; ++i) {
        const PageHits& entry = list->pages[i];
        EntrySnapshot e{entry.page, entry.hits, entry.hitCount, entry.hitCapacity, {}};
        for (std::uint16_t k = 0; k < entry.hitCount; ++k) {
            e.ranges.push_back(std::uint32_t{entry.hits[k].position} << 16 | entry.hits[k].length);
        }
        s.entries.push_back(e);
    }
    return s;
}

struct Request {
    orvhost::AllocationRequest::Kind kind;
    std::uint32_t size;
    bool granted;
    bool operator==(const Request&) const = default;
};

inline void PrintTo(const Request& r, std::ostream* os) {
    *os << (r.kind == orvhost::AllocationRequest::kAlloc ? "alloc " : "realloc ") << r.size
        << (r.granted ? "" : " (refused)");
}

inline Request Alloc(std::size_t size) {
    return {orvhost::AllocationRequest::kAlloc, static_cast<std::uint32_t>(size), true};
}
inline Request Realloc(std::size_t size) {
    return {orvhost::AllocationRequest::kRealloc, static_cast<std::uint32_t>(size), true};
}

// The allocator's requests from number `from` (0-based) on.
inline std::vector<Request> RequestsSince(const orvhost::Host& host, std::size_t from) {
    std::vector<Request> out;
    const auto& log = host.allocator().requests();
    for (std::size_t i = from; i < log.size(); ++i) out.push_back({log[i].kind, log[i].size, log[i].granted});
    return out;
}

}  // namespace lumiver::test
