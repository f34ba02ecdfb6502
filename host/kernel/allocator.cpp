#include "host/kernel/allocator.h"

#include <cstdlib>
#include <cstring>

namespace orvhost {
namespace {

// Fresh memory is filled with this, so a plug-in that relies on zeroed
// blocks it did not zero shows up.
constexpr unsigned char kFreshByte = 0xA5;

}  // namespace

// ---- BlockTable -------------------------------------------------------------

// Fibonacci hashing: the upper bits of the address times 2^64 / phi, so that
// blocks a few bytes apart still land far apart.
std::size_t BlockTable::home(const void* block) const {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> shift_);
}

const std::uint32_t* BlockTable::find(const void* block) const {
    if (count_ == 0 || block == nullptr) return nullptr;
    for (std::size_t i = home(block); slots_[i].block != nullptr; i = next(i)) {
        if (slots_[i].block == block) return &slots_[i].size;
    }
    return nullptr;
}

void BlockTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t size = old.empty() ? 64 : old.size() * 2;
    slots_.assign(size, Slot{nullptr, 0});
    shift_ = 64;
    for (std::size_t n = size; n > 1; n /= 2) --shift_;
    for (const Slot& slot : old) {
        if (slot.block == nullptr) continue;
        std::size_t i = home(slot.block);
        while (slots_[i].block != nullptr) i = next(i);
        slots_[i] = slot;
    }
}

void BlockTable::insert(const void* block, std::uint32_t size) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t i = home(block);
    while (slots_[i].block != nullptr) i = next(i);
    slots_[i] = {block, size};
    ++count_;
}

void BlockTable::erase(const void* block) {
    std::size_t hole = home(block);
    while (slots_[hole].block != block) hole = next(hole);
    // Backward shift: a block further along the run that could sit in the
    // hole moves into it, so that every block stays reachable from its home
    // slot without tombstones.
    for (std::size_t i = next(hole); slots_[i].block != nullptr; i = next(i)) {
        const std::size_t want = home(slots_[i].block);
        // The block at i may stay where it is when its home lies cyclically
        // in (hole, i].
        const bool stays = hole < i ? (hole < want && want <= i) : (hole < want || want <= i);
        if (stays) continue;
        slots_[hole] = slots_[i];
        hole = i;
    }
    slots_[hole] = {nullptr, 0};
    --count_;
}

// ---- Allocator ---------------------------------------------------------------

Allocator::~Allocator() {
    blocks_.forEach([](const void* block, std::uint32_t) { std::free(const_cast<void*>(block)); });
}

bool Allocator::takeRequest(std::uint32_t size, AllocationRequest::Kind kind) {
    std::uint64_t number = requests_.size() + 1;
    bool fail = failAt_ != 0 && (number == failAt_ || (failAfter_ && number > failAt_));
    requests_.push_back({kind, size, !fail});
    if (fail) ++refusals_;
    return !fail;
}

void* Allocator::allocate(std::uint32_t size, AllocationRequest::Kind kind) {
    if (!takeRequest(size, kind)) return nullptr;
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) return nullptr;
    if (fillFresh_) std::memset(block, kFreshByte, size);
    blocks_.insert(block, size);
    liveBytes_ += size;
    return block;
}

void* Allocator::reallocate(void* block, std::uint32_t size) {
    if (block == nullptr) return allocate(size, AllocationRequest::kRealloc);
    std::uint32_t* found = blocks_.find(block);
    if (found == nullptr) {
        violations_.note("UtilityRealloc of a block the viewer did not allocate");
        return nullptr;
    }
    if (!takeRequest(size, AllocationRequest::kRealloc)) return nullptr;
    std::uint32_t old = *found;
    // Out of the table before realloc, which may free it; back in when
    // realloc fails and the block stays as it was.
    blocks_.erase(block);
    void* moved = std::realloc(block, size != 0 ? size : 1);
    if (moved == nullptr) {
        blocks_.insert(block, old);
        return nullptr;
    }
    if (fillFresh_ && size > old) std::memset(static_cast<unsigned char*>(moved) + old, kFreshByte, size - old);
    blocks_.insert(moved, size);
    liveBytes_ = liveBytes_ - old + size;
    return moved;
}

void Allocator::free(void* block) {
    if (block == nullptr) return;
    const std::uint32_t* found = blocks_.find(block);
    if (found == nullptr) {
        violations_.note("UtilityFree of a block the viewer did not allocate");
        return;
    }
    liveBytes_ -= *found;
    blocks_.erase(block);
    std::free(block);
}

void Allocator::failAt(std::uint64_t n, bool andEveryAfter) {
    failAt_ = requests_.size() + n;
    failAfter_ = andEveryAfter;
    refusals_ = 0;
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
