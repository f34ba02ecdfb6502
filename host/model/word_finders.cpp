/*
 * Keeps one record for every finder made and marks it on destruction instead of erasing it, so
 * handles given out earlier still lead to their own records and a second destroy can be told from
 * the first.
 */
#include "host/model/word_finders.h"

#include "host/kernel/errors.h"
#include "host/model/documents.h"

namespace orvhost {

ErrorCode WordFinders::make(OpenDocument& document, std::uint32_t version, WordFinder* out) {
    *out = nullptr;
    // The range test must come before the cast: 0x10001 cut to 16 bits would be asked about as
    // version 1.
    if (version > 0xFFFFu || !document.canMakeWordFinder(static_cast<std::uint16_t>(version))) {
        return refusal_ == Refusal::kRaise ? kErrorNoWordFinder : 0;
    }
    made_.push_back({document.handle(), version, false});
    *out = reinterpret_cast<WordFinder>(static_cast<std::uintptr_t>(made_.size()));
    return 0;
}

ErrorCode WordFinders::destroy(WordFinder finder) {
    const auto index = reinterpret_cast<std::uintptr_t>(finder);
    if (index == 0 || index > made_.size() || made_[index - 1].destroyed) {
        violations_.note("DocModelDestroyWordFinder of a finder not made or destroyed already");
        return kErrorBadArgument;
    }
    made_[index - 1].destroyed = true;
    return 0;
}

std::size_t WordFinders::live() const {
    std::size_t n = 0;
    for (const WordFinderRecord& finder : made_) n += finder.destroyed ? 0 : 1;
    return n;
}

}  // namespace orvhost
