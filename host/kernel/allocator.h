// The viewer's allocator, which UtilityAlloc, UtilityRealloc and UtilityFree
// serve: it counts live blocks and bytes, records every request, can fail the
// n-th request (once or from then on) and counts the refusals that came, and
// fills fresh memory with a pattern so that a plug-in relying on zeroes it
// did not write is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/kernel/violations.h"

namespace orvhost {

struct AllocationRequest {
    enum Kind { kAlloc, kRealloc } kind;
    std::uint32_t size;
    bool granted;
};

// The live blocks and their sizes, by address: an open-addressing table
// (linear probing, a power-of-two number of slots, at most half of them in
// use). Every UtilityAlloc and UtilityFree of a plug-in goes through it, and a
// node-based map spent a heap allocation of its own on every block.
class BlockTable {
public:
    std::size_t count() const { return count_; }
    // The size of a live block; null for anything else.
    const std::uint32_t* find(const void* block) const;
    std::uint32_t* find(const void* block) {
        return const_cast<std::uint32_t*>(static_cast<const BlockTable*>(this)->find(block));
    }
    void insert(const void* block, std::uint32_t size);  // block not live
    void erase(const void* block);                       // block live
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Slot& slot : slots_) {
            if (slot.block != nullptr) visit(slot.block, slot.size);
        }
    }

private:
    struct Slot {
        const void* block;  // null: empty
        std::uint32_t size;
    };
    std::size_t home(const void* block) const;
    std::size_t next(std::size_t index) const { return (index + 1) & (slots_.size() - 1); }
    void grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    unsigned shift_ = 64;  // 64 - log2(slots_.size())
};

class Allocator {
public:
    explicit Allocator(Violations& violations) : violations_(violations) {}
    ~Allocator();  // frees what the plug-in left
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Null when the request is to fail or memory is out. Realloc of null is
    // a new block; of a block the allocator did not give, a violation.
    void* allocate(std::uint32_t size, AllocationRequest::Kind kind = AllocationRequest::kAlloc);
    void* reallocate(void* block, std::uint32_t size);
    void free(void* block);  // null does nothing

    std::size_t liveBlocks() const { return blocks_.count(); }
    std::size_t liveBytes() const { return liveBytes_; }
    bool isLive(const void* block) const { return blocks_.find(block) != nullptr; }
    const std::vector<AllocationRequest>& requests() const { return requests_; }

    // Fail the n-th request from now (1 = the next one), and, with
    // `andEveryAfter`, every request after it too.
    void failAt(std::uint64_t n, bool andEveryAfter = false);
    void stopFailing();
    // The requests refused since the last failAt: 0 when the n-th request
    // never came. Stopping keeps the count, for reading afterwards.
    std::uint64_t refusals() const { return refusals_; }
    // Whether fresh memory gets the pattern (on unless turned off). The
    // benchmarks turn it off: a viewer in use hands out blocks as they come,
    // and no baseline they are measured against pays for a pattern.
    void fillFreshMemory(bool fill) { fillFresh_ = fill; }
    // Forgets the requests and stops failing; live blocks stay.
    void clearRequests();

private:
    // Records the request; false when it is to fail.
    bool takeRequest(std::uint32_t size, AllocationRequest::Kind kind);

    Violations& violations_;
    BlockTable blocks_;
    std::size_t liveBytes_ = 0;
    std::vector<AllocationRequest> requests_;
    std::uint64_t failAt_ = 0;  // request number to fail; 0 none
    bool failAfter_ = false;
    std::uint64_t refusals_ = 0;
    bool fillFresh_ = true;
};

}  // namespace orvhost
