/*
 * Keeps the frame stack, gives strings atom numbers and looks up wrapped procedures. Misuse and a
 * full atom table are noted as violations, and the call returns normally. Each atom sits in both
 * atoms_ and atomTexts_, which must grow together.
 */
#include "host/kernel/kernel.h"

namespace orvhost {

void Kernel::popPluginFrame() {
    if (frames_.empty() || frames_.back().viewerOwn) {
        violations_.note("KernelPopFrame with no frame of the plug-in pushed");
        return;
    }
    frames_.pop_back();
}

void Kernel::unwindTo(std::size_t depth) {
    if (frames_.size() > depth) frames_.resize(depth);
}

orvanne::Atom Kernel::atom(std::string_view text) {
    auto found = atoms_.find(text);
    if (found != atoms_.end()) return found->second;
    // Atom 0 means none, so numbers run from 1 to 0xFFFE; texts already known still resolve
    // afterwards.
    if (atomTexts_.size() >= 0xFFFEu) {
        violations_.note("atom table full");
        return 0;
    }
    atomTexts_.emplace_back(text);
    auto atom = static_cast<orvanne::Atom>(atomTexts_.size());
    atoms_.emplace(text, atom);
    return atom;
}

std::optional<std::string> Kernel::atomText(orvanne::Atom atom) const {
    if (atom == 0 || atom > atomTexts_.size()) return std::nullopt;
    return atomTexts_[atom - 1u];
}

std::optional<orvanne::ExtensionId> Kernel::wrapperOf(orvanne::ProcAddress proc) const {
    auto found = wrapped_.find(proc);
    if (found == wrapped_.end()) return std::nullopt;
    return found->second;
}

}  // namespace orvhost
