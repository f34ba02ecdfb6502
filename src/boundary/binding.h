// Binding the viewer's tables, each at the best version the viewer has.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

// Versions tried, in this order, when a table cannot be had at the version
// asked for together with a version the viewer reports.
inline constexpr std::uint32_t KnownTableVersions[7] = {
    0x00050001u, 0x00050000u, 0x00040005u, 0x00040000u, 0x00020003u, 0x00020002u, 0x00020001u,
};

// Binds one table: 1 when some version was found, else 0 and the debugger
// hears which table failed.
std::uint32_t ImportTable(const char* name, std::uint32_t asked, std::uint32_t* outVersion,
                          Table* outTable);

}  // namespace lumiver
