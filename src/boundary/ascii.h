// The ASCII character rules the plug-in's formats share: the case of the
// letters A to Z and the value of a hexadecimal digit. Decided by the bytes
// alone, never by the locale the viewer process has set.
#pragma once

namespace lumiver {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 0 to 15 for the digits and the letters a to f in either case; -1 for any
// other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace lumiver
