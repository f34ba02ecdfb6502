// The small text helpers of the highlight file: case-blind comparison,
// colours and hexadecimal digits, decimal values. The locale plays no part.
#pragma once

#include <cstdint>

#include "boundary/viewer.h"

namespace lumiver {

// 0 when a and b are equal apart from the case of the ASCII letters A to Z;
// otherwise the difference of the first pair of bytes that differ, both in
// lower case. The locale plays no part.
std::int16_t TextCompareNoCase(const char* a, const char* b);

// 1 when text is at least six hexadecimal digits (either case) and nothing
// else; then red, green and blue are the digit pairs 1-2, 3-4 and 5-6. 0,
// with the three outputs untouched, for any other text: a shorter one, or one
// with a character that is not a hex digit.
Bool16 ColorParseHex(const char* text, std::int16_t* red, std::int16_t* green, std::int16_t* blue);

// value = the leading hexadecimal digits of text as a number, at most four of
// them, the first the most significant; the text's end or a character that is
// not a hex digit stops it. Always 1.
Bool16 HexDigitsToNumber(const char* text, std::uint16_t* value);

// The C library's conversion of decimal text (leading white space, a sign,
// the digits up to the first other character; 0 without digits), held at
// the ends of the 32-bit range instead of wrapping.
std::int32_t DecimalValue(const char* text);

}  // namespace lumiver
