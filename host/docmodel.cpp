// The document model entries of the reference viewer.
//
// An entry whose behaviour the reference viewer does not have yet raises
// kErrorNotProvided, so no test can pass on an invented answer.
#include "host/entries.h"

namespace orvhost::entries {

Page ORVANNE_CALL DocModelAcquirePage(Document, std::int32_t) { NotProvided(); }
void ORVANNE_CALL DocModelReleasePage(Page) { NotProvided(); }
WordFinder ORVANNE_CALL DocModelCreateWordFinder(Document, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { NotProvided(); }
void ORVANNE_CALL DocModelDestroyWordFinder(WordFinder) { NotProvided(); }
TextSelection ORVANNE_CALL DocModelCreateCharSelection(Page, const HitRange*, std::uint32_t) { NotProvided(); }
TextSelection ORVANNE_CALL DocModelCreateWordSelection(Page, const HitRange*, std::uint32_t, std::uint16_t) { NotProvided(); }
std::int32_t ORVANNE_CALL DocModelSelectionGetPage(TextSelection) { NotProvided(); }
void ORVANNE_CALL DocModelSelectionGetBounds(TextSelection, FixedRect*) { NotProvided(); }

}  // namespace orvhost::entries
