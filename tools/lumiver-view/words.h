// The words of the reports: counts with their nouns, numbers as a person
// writes them.
#pragma once

#include <cstdint>
#include <string>

namespace lumiver_view {

// "1 hit", "2 hits", "0 hits"; `plural` when it is not the noun and "s".
std::string Count(std::uint64_t n, const std::string& noun, const std::string& plural = "");

// A number without trailing zeros: 10, 2.5, 0.125 (at most six decimals).
std::string Decimal(double value);

}  // namespace lumiver_view
