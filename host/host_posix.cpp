// What the Host keeps of the stand-in's icons, which the system keeps on
// Windows.
#include "host/host.h"

namespace orvhost {

std::size_t Host::liveIcons(const void* module) const {
    std::size_t count = 0;
    for (const auto& [handle, icon] : icons_) {
        if (icon.module == module) ++count;
    }
    return count;
}

const Host::LiveIcon* Host::liveIcon(const void* handle) const {
    auto found = icons_.find(handle);
    return found != icons_.end() ? &found->second : nullptr;
}

}  // namespace orvhost
