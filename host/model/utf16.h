// Text of the document model: word texts are UTF-8, and a page's characters
// are counted in UTF-16 code units, as the viewer counts them.
#pragma once

#include <string>

namespace orvhost {

// The UTF-16 code units of a UTF-8 text. A byte that does not begin a
// well-formed sequence (an overlong form, a surrogate, beyond U+10FFFF, cut
// short) counts as one U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);

// The UTF-8 form of UTF-16 code units; a surrogate without its partner (as a
// range that cuts a pair in two selects) becomes U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);

}  // namespace orvhost
