/*
 * Turns numbers into short report text; each call works from its arguments alone.
 */
#include "words.h"

#include <cstdio>

namespace lumiver_view {

std::string Count(std::uint64_t n, const std::string& noun, const std::string& plural) {
    return std::to_string(n) + " " + (n == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

std::string Decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0') out.pop_back();
    // 10.000000 is "10." by now: the point ended the loop, which kept the zero of 10.
    if (!out.empty() && out.back() == '.') out.pop_back();
    // A tiny negative such as -0.0000001 rounds to -0.000000 and is trimmed to "-0".
    if (out == "-0") out = "0";
    return out;
}

}  // namespace lumiver_view
