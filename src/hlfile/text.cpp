#include "hlfile/text.h"

#include <cstddef>

#include "boundary/ascii.h"

namespace lumiver {

std::int16_t TextCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int difference =
            static_cast<unsigned char>(AsciiLower(*a)) - static_cast<unsigned char>(AsciiLower(*b));
        if (difference != 0 || *a == '\0') return static_cast<std::int16_t>(difference);
    }
}

Bool16 ColorParseHex(const char* text, std::int16_t* red, std::int16_t* green, std::int16_t* blue) {
    std::size_t digits = 0;
    for (; text[digits] != '\0'; ++digits) {
        if (HexDigitValue(text[digits]) < 0) return kFalse;
    }
    // Fewer than six digits leave components with nothing to come from.
    if (digits < 6) return kFalse;
    std::int16_t* const components[] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        std::uint16_t value = 0;
        HexDigitsToNumber(pair, &value);
        *components[i] = static_cast<std::int16_t>(value);
    }
    return kTrue;
}

Bool16 HexDigitsToNumber(const char* text, std::uint16_t* value) {
    std::uint16_t number = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) break;
        number = static_cast<std::uint16_t>(number * 16 + digit);
    }
    *value = number;
    return kTrue;
}

// Written out rather than asked of strtoll, whose calls cost about a tenth
// of reading a hit line.
std::int32_t DecimalValue(const char* text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    // Once past the 32-bit range the digits no longer count: the value is
    // held at its end. Below that bound the sum fits 64 bits with room.
    std::int64_t magnitude = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*at - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace lumiver
