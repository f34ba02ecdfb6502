// What tests see of the platform stand-in and steer in it, beside the calls
// the plug-in makes (platform.h). Only tests include it. The stand-in alone
// defines these: on Windows the calls are the system's own, and nothing here
// is there to be called.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumiver::platform {

// How many global memory blocks are allocated and not yet freed, and a way
// to make the n-th GlobalAlloc from now fail (1 = the next one; 0 stops
// failing).
std::size_t GlobalBlocksLive();
void FailGlobalAlloc(unsigned n);

// Icons loaded and not yet destroyed, and the size and resource id of a live
// one (false and 0 for anything else).
std::size_t IconsLive();
bool IconSize(void* icon, int* width, int* height);
std::uint16_t IconId(void* icon);

}  // namespace lumiver::platform
