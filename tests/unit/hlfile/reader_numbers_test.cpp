// The reader's decimal values against the C library's conversion they are
// defined by: strtoll's reading of the word, held at the ends of the 32-bit
// range. Pages carry the values, since every 32-bit page but -1 adds a hit.
#include <cstdlib>
#include <string>
#include <vector>

#include "reader_support.h"

namespace lumiver::test {
namespace {

std::int32_t CLibraryValue(const std::string& word) {
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

class ReaderNumbers : public ReaderTest {};

TEST_F(ReaderNumbers, PagesReadAsTheCLibraryReadsThemHeldAtThe32BitEnds) {
    const std::vector<std::string> words = {
        "0",           "-0",          "7",           "-7",          "007",
        "2147483647",  "2147483648",  "-2147483647", "-2147483648", "-2147483649",
        "9223372036854775807",        "9223372036854775808",        "-9223372036854775809",
        "99999999999999999999999999", "-99999999999999999999999999", "12ab",
        "3-4",         "-",           "--5",         "-x",          "x5",
        "\xB5" "5",    "0000000000000000000042",     "21474836470", "-21474836480"};
    std::string hits;
    std::vector<Hit> want;
    std::vector<std::int32_t> pageOrder;
    std::vector<std::vector<Hit>> byPage;
    for (std::size_t i = 0; i < words.size(); ++i) {
        hits += "<loc pg=\"" + words[i] + "\" pos=" + std::to_string(i) + " len=1/>\n";
        const std::int32_t page = CLibraryValue(words[i]);
        ASSERT_NE(page, -1) << "a page of -1 adds no hit; no word here reads as -1";
        std::size_t k = 0;
        while (k < pageOrder.size() && pageOrder[k] != page) ++k;
        if (k == pageOrder.size()) {
            pageOrder.push_back(page);
            byPage.emplace_back();
        }
        byPage[k].push_back({page, static_cast<std::uint16_t>(i), 1});
    }
    for (const std::vector<Hit>& page : byPage) want.insert(want.end(), page.begin(), page.end());

    Outcome out = Open("<XML>\n<Body>\n<highlights>\n" + hits + "</highlights>\n</Body>\n</XML>\n");
    ASSERT_NE(out.state, nullptr);
    EXPECT_EQ(out.hits, want);
}

}  // namespace
}  // namespace lumiver::test
