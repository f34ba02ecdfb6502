// Helpers of the locale suites.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace locale_test {

// A text of exactly these bytes, in a heap block of exactly that size, so
// that the sanitizers catch a read past its end. Give the terminator too.
inline std::vector<char> Bytes(std::initializer_list<unsigned> bytes) {
    std::vector<char> out(bytes.size());
    std::size_t at = 0;
    for (unsigned b : bytes) out[at++] = static_cast<char>(b);
    return out;
}

// An 8-bit text with its zero byte, sized the same way.
inline std::vector<char> Text(const std::string& text) {
    std::vector<char> out(text.size() + 1, '\0');
    std::copy(text.begin(), text.end(), out.begin());
    return out;
}

// Bytes as "FE FF 00 41", for messages.
inline std::string Hex(const char* bytes, std::size_t count) {
    std::string out;
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (i != 0) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace locale_test
