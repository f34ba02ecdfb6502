// The viewer's allocator, which UtilityAlloc, UtilityRealloc and UtilityFree
// serve: it counts live blocks and bytes, records every request, can fail the
// n-th request (once or from then on), and fills fresh memory with a pattern
// so that a plug-in relying on zeroes it did not write is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/kernel/violations.h"

namespace orvhost {

struct AllocationRequest {
    enum Kind { kAlloc, kRealloc } kind;
    std::uint32_t size;
    bool granted;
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

    std::size_t liveBlocks() const { return blocks_.size(); }
    std::size_t liveBytes() const { return liveBytes_; }
    bool isLive(const void* block) const { return blocks_.count(block) != 0; }
    const std::vector<AllocationRequest>& requests() const { return requests_; }

    // Fail the n-th request from now (1 = the next one), and, with
    // `andEveryAfter`, every request after it too.
    void failAt(std::uint64_t n, bool andEveryAfter);
    void stopFailing();
    // Forgets the requests and stops failing; live blocks stay.
    void clearRequests();

private:
    // Records the request; false when it is to fail.
    bool takeRequest(std::uint32_t size, AllocationRequest::Kind kind);

    Violations& violations_;
    std::unordered_map<const void*, std::uint32_t> blocks_;
    std::size_t liveBytes_ = 0;
    std::vector<AllocationRequest> requests_;
    std::uint64_t failAt_ = 0;  // request number to fail; 0 none
    bool failAfter_ = false;
};

}  // namespace orvhost
