// The library entry: what the module does when the operating system loads
// it, called by the platform's own hook. On attach it keeps the module's
// instance, from which the plug-in's texts and icons are loaded.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace lumiver {

// 1, as the loader expects of an entry that accepts the load.
int LibraryEntry(platform::NativeModule module, std::uint32_t reason, void* reserved);

}  // namespace lumiver
