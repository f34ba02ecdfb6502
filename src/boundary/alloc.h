// Zero-filled records from the viewer's allocator: every new record of the
// plug-in comes from one of these two.
#pragma once

#include <cstdint>

namespace lumiver {

// count x size bytes, zero-filled, or null when the viewer has no memory or
// the product does not fit the allocator's 32-bit size.
void* ZeroAlloc(std::uint32_t count, std::uint32_t size);

// The same, but a failure raises error 2 through the viewer instead.
void* ZeroAllocOrRaise(std::uint32_t count, std::uint32_t size);

inline constexpr std::int32_t kErrorNoMemory = 2;

}  // namespace lumiver
