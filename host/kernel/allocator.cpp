#include "host/kernel/allocator.h"

#include <cstdlib>
#include <cstring>

namespace orvhost {
namespace {

// Fresh memory is filled with this, so a plug-in that relies on zeroed
// blocks it did not zero shows up.
constexpr unsigned char kFreshByte = 0xA5;

}  // namespace

Allocator::~Allocator() {
    for (auto& [block, size] : blocks_) std::free(const_cast<void*>(block));
}

bool Allocator::takeRequest(std::uint32_t size, AllocationRequest::Kind kind) {
    std::uint64_t number = requests_.size() + 1;
    bool fail = failAt_ != 0 && (number == failAt_ || (failAfter_ && number > failAt_));
    requests_.push_back({kind, size, !fail});
    return !fail;
}

void* Allocator::allocate(std::uint32_t size, AllocationRequest::Kind kind) {
    if (!takeRequest(size, kind)) return nullptr;
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) return nullptr;
    std::memset(block, kFreshByte, size);
    blocks_[block] = size;
    liveBytes_ += size;
    return block;
}

void* Allocator::reallocate(void* block, std::uint32_t size) {
    if (block == nullptr) return allocate(size, AllocationRequest::kRealloc);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) {
        violations_.note("UtilityRealloc of a block the viewer did not allocate");
        return nullptr;
    }
    if (!takeRequest(size, AllocationRequest::kRealloc)) return nullptr;
    std::uint32_t old = found->second;
    void* moved = std::realloc(block, size != 0 ? size : 1);
    if (moved == nullptr) return nullptr;
    if (size > old) std::memset(static_cast<unsigned char*>(moved) + old, kFreshByte, size - old);
    if (moved == block) {
        found->second = size;
    } else {
        blocks_.erase(found);
        blocks_[moved] = size;
    }
    liveBytes_ = liveBytes_ - old + size;
    return moved;
}

void Allocator::free(void* block) {
    if (block == nullptr) return;
    auto found = blocks_.find(block);
    if (found == blocks_.end()) {
        violations_.note("UtilityFree of a block the viewer did not allocate");
        return;
    }
    liveBytes_ -= found->second;
    blocks_.erase(found);
    std::free(block);
}

void Allocator::failAt(std::uint64_t n, bool andEveryAfter) {
    failAt_ = requests_.size() + n;
    failAfter_ = andEveryAfter;
}

void Allocator::stopFailing() {
    failAt_ = 0;
    failAfter_ = false;
}

void Allocator::clearRequests() {
    requests_.clear();
    stopFailing();
}

}  // namespace orvhost
