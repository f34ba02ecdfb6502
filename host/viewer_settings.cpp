// The viewer entries of the reference viewer: language, preferences and modifier keys.
//
// An entry whose behaviour the reference viewer does not have yet raises
// kErrorNotProvided, so no test can pass on an invented answer.
#include "host/entries.h"

namespace orvhost::entries {

void ORVANNE_CALL ViewerGetLanguage(char*) { NotProvided(); }
char* ORVANNE_CALL ViewerGetPreferenceText(const char*, const char*) { NotProvided(); }
std::uint32_t ORVANNE_CALL ViewerGetModifierKeys() { NotProvided(); }

}  // namespace orvhost::entries
