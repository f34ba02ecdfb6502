#include "boundary/alloc.h"

#include <cstring>

#include "boundary/viewer.h"

namespace lumiver {

void* ZeroAlloc(std::uint32_t count, std::uint32_t size) {
    // A product that wraps around would hand out a block smaller than the
    // caller is about to fill.
    std::uint64_t bytes = std::uint64_t{count} * size;
    if (bytes > 0xFFFFFFFFu) return nullptr;
    void* block = UtilityAlloc(static_cast<std::uint32_t>(bytes));
    if (block != nullptr) std::memset(block, 0, static_cast<std::size_t>(bytes));
    return block;
}

void* ZeroAllocOrRaise(std::uint32_t count, std::uint32_t size) {
    void* block = ZeroAlloc(count, size);
    if (block == nullptr) KernelRaise(kErrorNoMemory);
    return block;
}

}  // namespace lumiver
