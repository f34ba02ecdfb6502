// The document model's text: UTF-8 word texts counted in UTF-16 code units.
#include <gtest/gtest.h>

#include "host/model/utf16.h"

namespace {

TEST(Utf16, CountsCodeUnitsAndReplacesWhatIsNotUtf8) {
    const struct {
        const char* name;
        std::string utf8;
        std::u16string units;
        std::string back;  // the UTF-8 form of the units
    } cases[] = {
        {"ASCII", "hits", u"hits", "hits"},
        {"two-byte", "caf\xC3\xA9", u"caf\u00E9", "caf\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC", "\xE2\x82\xAC"},
        {"beyond the BMP: a surrogate pair", "\xF0\x9F\x94\x8D", u"\U0001F50D", "\xF0\x9F\x94\x8D"},
        {"a stray continuation byte", "a\x80z", u"a\uFFFDz", "a\xEF\xBF\xBDz"},
        {"cut short", "a\xE2\x82", u"a\uFFFD\uFFFD", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvhost::Utf16FromUtf8(c.utf8), c.units);
        EXPECT_EQ(orvhost::Utf8FromUtf16(c.units), c.back);
    }
    // Half a pair, as a range that cuts a pair in two selects it.
    EXPECT_EQ(orvhost::Utf8FromUtf16(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
    EXPECT_EQ(orvhost::Utf8FromUtf16(std::u16string(1, u'\xDD0D') + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
