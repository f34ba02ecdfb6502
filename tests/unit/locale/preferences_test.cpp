// The preference reader against the reference viewer's preferences: keys and
// sections asked for, every format letter, the hexadecimal UTF-16 form, cut
// values, and the accounting of every block it allocates.
#include <cstring>
#include <string>

#include "locale/preferences.h"
#include "locale_support.h"
#include "lumiver_test.h"

namespace {

using namespace orvanne;
using locale_test::Hex;
using lumiver::PreferenceContext;
using lumiver_test::CoreTest;

// Stores a value under a section and key in the simulated viewer, reads it back through the
// variadic PreferenceRead, and checks the outputs, the return value and the viewer's call log. The
// fixture opens a context before each of its tests and closes it before the base class tears down,
// so blocks taken by a read must be given back by then. Many outputs are filled beforehand with a
// marker value, so that one left alone can be told from one written. The last two tests do without
// the fixture: one needs a host with no context open, the other needs no host.
constexpr char kSection[] = "OrvaKIV";

class Preferences : public lumiver_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        std::optional<PreferenceContext*> opened = orvhost::CallPlugin(host.kernel(), &lumiver::PreferenceContextOpen);
        ASSERT_TRUE(opened.has_value());
        context = *opened;
        ASSERT_NE(context, nullptr);
        host.clearLog();
    }
    void TearDown() override {
        lumiver::PreferenceContextClose(context);
        CoreTest::TearDown();
    }

    // The (section, key) pairs the viewer was asked for, as the call log has them.
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const orvhost::CallRecord& call : host.log().callsTo("ViewerGetPreferenceText")) {
            out.push_back(call.arguments);
        }
        return out;
    }

    PreferenceContext* context = nullptr;
};

// One output for each format letter, named after it. The starting values differ from every result
// in the table below; 0x5A5A in b, for instance, is neither the 1 of a yes nor the 0 of a no.
struct Fields {
    Bool16 b = 0x5A5A;
    std::int16_t d = 0x5A5A;
    float f = 1234.5f;
    std::int32_t l = 0x5A5A5A5A;
    Fixed x = 0x5A5A5A5A;
};

TEST_F(Preferences, ConvertsEachFieldByItsLetter) {
    using Read = Bool16 (*)(PreferenceContext*, Fields&);
    const Fields unset;
    const struct {
        const char* value;
        const char* format;
        Read read;
        Fields expected;
    } cases[] = {
        {"Y, 12,3.5", "bdf",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "bdf", &o.b, &o.d, &o.f); },
         {1, 12, 3.5f, unset.l, unset.x}},
        {"N,7", "bd",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "bd", &o.b, &o.d); },
         {0, 7, unset.f, unset.l, unset.x}},
        {"1.5", "x", [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "x", &o.x); },
         {unset.b, unset.d, unset.f, unset.l, 0x00018000}},
        {"70000 -3", "ld",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "ld", &o.l, &o.d); },
         {unset.b, -3, unset.f, 70000, unset.x}},
        // Tabs separate too; x is atof x 65536 rounded to the nearest value.
        {"Yes\t\t,  -2.25", "bx",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "bx", &o.b, &o.x); },
         {1, unset.d, unset.f, unset.l, -0x00024000}},
        {"-1", "x", [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "x", &o.x); },
         {unset.b, unset.d, unset.f, unset.l, -0x00010000}},
        {"0.00001", "x", [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "x", &o.x); },
         {unset.b, unset.d, unset.f, unset.l, 1}},
        // A letter the reader does not know takes neither an output nor a field.
        {"Y,12", "b?d",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "b?d", &o.b, &o.d); },
         {1, 12, unset.f, unset.l, unset.x}},
        // Fields the value lacks leave their outputs as they were.
        {"Y", "bdl",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "bdl", &o.b, &o.d, &o.l); },
         {1, unset.d, unset.f, unset.l, unset.x}},
        // Beyond the range of 16.16: the nearest end of it.
        {"40000,-40000", "xl",
         [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "xl", &o.x, &o.l); },
         {unset.b, unset.d, unset.f, -40000, 0x7FFFFFFF}},
        {"-40000", "x", [](PreferenceContext* c, Fields& o) { return lumiver::PreferenceRead(c, "F", 0xFFFF, "x", &o.x); },
         {unset.b, unset.d, unset.f, unset.l, -0x7FFFFFFF - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " read with " + c.format);
        host.settings().setPreference(kSection, "F", c.value);
        Fields out;
        EXPECT_EQ(c.read(context, out), 1);
        EXPECT_EQ(out.b, c.expected.b);
        EXPECT_EQ(out.d, c.expected.d);
        EXPECT_EQ(out.f, c.expected.f);
        EXPECT_EQ(out.l, c.expected.l);
        EXPECT_EQ(out.x, c.expected.x);
    }
}

TEST_F(Preferences, EachNumberComesFromItsOwnFieldAlone) {
    // The C library's conversions skip leading white space and read on past
    // a separator; given the rest of the value, a field of nothing but white
    // space took the number of the field after it.
    const struct {
        const char* what;
        const char* value;
        const char* format;
        std::int16_t expected[3];
    } cases[] = {
        {"20 35 2C 37", " 5,7", "dd", {0, 5, 0x5A5A}},
        {"2C 35 2C 37", ",5,7", "dd", {0, 5, 0x5A5A}},
        {"31 2C 0B 20 39", "1,\v 9", "ddd", {1, 0, 9}},
        {"a field of a line break", "\n,4", "dd", {0, 4, 0x5A5A}},
        {"digits after a letter", "x5 6", "dd", {0, 6, 0x5A5A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.settings().setPreference(kSection, "N", c.value);
        std::int16_t out[3] = {0x5A5A, 0x5A5A, 0x5A5A};
        EXPECT_EQ(lumiver::PreferenceRead(context, "N", 0xFFFF, c.format, &out[0], &out[1], &out[2]), 1);
        EXPECT_EQ(out[0], c.expected[0]);
        EXPECT_EQ(out[1], c.expected[1]);
        EXPECT_EQ(out[2], c.expected[2]);
    }
    // The other numeric letters the same way: a field of a vertical tab is 0.
    host.settings().setPreference(kSection, "N", "\v 2.5,\v 3");
    float f = 1;
    std::int32_t l = 1;
    Fixed x = 1;
    std::int16_t d = 1;
    EXPECT_EQ(lumiver::PreferenceRead(context, "N", 0xFFFF, "fdlx", &f, &d, &l, &x), 1);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(x, 0x00030000);
}

TEST_F(Preferences, FixedPointRoundsExactly) {
    // In units of 1/65536: just below a half rounds to 0 (an addition of 0.5
    // rounds the sum itself up to 1), a half rounds away from zero.
    const struct {
        const char* value;
        Fixed expected;
    } cases[] = {
        {"7.6293945312499992e-06", 0},
        {"-7.6293945312499992e-06", 0},
        {"7.62939453125e-06", 1},
        {"-7.62939453125e-06", -1},
        {"2.2888183593749997e-05", 1},  // 1.4999999999999998 units
        {"3.814697265625e-05", 3},      // 2.5 units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        host.settings().setPreference(kSection, "X", c.value);
        Fixed x = 0x5A5A5A5A;
        EXPECT_EQ(lumiver::PreferenceRead(context, "X", 0xFFFF, "x", &x), 1);
        EXPECT_EQ(x, c.expected);
    }
}

TEST_F(Preferences, ReadsTextFieldsCutToTheirBuffer) {
    const std::string wideAB = "\xFE\xFF" "00410042";
    const struct {
        const char* what;
        std::string value;
        std::uint16_t size;
        std::vector<char> written;
    } cases[] = {
        {"three letters into 4", "ENU", 4, locale_test::Bytes({'E', 'N', 'U', 0})},
        {"seven letters into 4", "ENGLISH", 4, locale_test::Bytes({'E', 'N', 'G', 0})},
        {"hexadecimal UTF-16 into 8", wideAB, 8, locale_test::Bytes({0xFE, 0xFF, 0, 0x41, 0, 0x42, 0, 0})},
        {"hexadecimal UTF-16 into 2: nothing", wideAB, 2, {}},
        {"hexadecimal UTF-16 into 7 keeps whole units", wideAB, 7, locale_test::Bytes({0xFE, 0xFF, 0, 0x41, 0, 0})},
        {"a half unit at the end is dropped", "\xFE\xFF" "0041004", 16,
         locale_test::Bytes({0xFE, 0xFF, 0, 0x41, 0, 0})},
        {"lower-case hex digits", "\xFE\xFF" "00e4fffe", 16, locale_test::Bytes({0xFE, 0xFF, 0, 0xE4, 0xFF, 0xFE, 0, 0})},
        {"upper-case hex digits", "\xFE\xFF" "00E4FFFE", 16, locale_test::Bytes({0xFE, 0xFF, 0, 0xE4, 0xFF, 0xFE, 0, 0})},
        {"a character that is no hex digit counts as 0", "\xFE\xFF" "0g4z", 16,
         locale_test::Bytes({0xFE, 0xFF, 0x00, 0x40, 0, 0})},
        {"an empty hexadecimal text", "\xFE\xFF", 4, locale_test::Bytes({0xFE, 0xFF, 0, 0})},
        {"a text into 0 bytes: nothing", "ENU", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.settings().setPreference(kSection, "Text", c.value);
        char out[20];
        std::memset(out, 0xCC, sizeof out);
        EXPECT_EQ(lumiver::PreferenceRead(context, "Text", 0xFFFF, "s", out, c.size), 1);
        std::vector<char> expected = c.written;
        expected.resize(sizeof out, static_cast<char>(0xCC));
        EXPECT_EQ(Hex(out, sizeof out), Hex(expected.data(), expected.size()));
    }
}

TEST_F(Preferences, TextTakesTheRestOfTheValueAndEndsTheWalk) {
    host.settings().setPreference(kSection, "Mixed", "Y, rest, of it 5");
    Bool16 b = 0;
    char text[32];
    std::int16_t d = 99;
    EXPECT_EQ(lumiver::PreferenceRead(context, "Mixed", 0xFFFF, "bsd", &b, text, 32, &d), 1);
    EXPECT_EQ(b, 1);
    EXPECT_STREQ(text, "rest, of it 5");
    EXPECT_EQ(d, 99);
}

TEST_F(Preferences, AValueOf300BytesIsReadAsFarAs255) {
    std::string value(300, 'v');
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
    host.settings().setPreference(kSection, "Long", value);
    char out[400];
    std::memset(out, 0xCC, sizeof out);
    EXPECT_EQ(lumiver::PreferenceRead(context, "Long", 0xFFFF, "s", out, 400), 1);
    EXPECT_EQ(std::string(out), value.substr(0, 255));
    // Freed: the viewer's text is gone, and TearDown sees nothing left.
    EXPECT_EQ(host.log().callsTo("UtilityFree").size(), 1u);
}

TEST_F(Preferences, NoValueOrAnEmptyOneReadsNothing) {
    host.settings().setPreference(kSection, "Empty", "");
    const char* keys[] = {"Missing", "Empty"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        char out[8] = "intact";
        EXPECT_EQ(lumiver::PreferenceRead(context, key, 0xFFFF, "s", out, 8), 0);
        EXPECT_STREQ(out, "intact");
    }
}

TEST_F(Preferences, TheIndexIsAppendedInDecimalAndLongKeysAreCut) {
    host.settings().setPreference(kSection, "Item", "Y");
    const std::string longKey(40, 'K');
    Bool16 b = 0;
    lumiver::PreferenceRead(context, "Item", 0xFFFF, "b", &b);
    lumiver::PreferenceRead(context, "Item", 0, "b", &b);
    lumiver::PreferenceRead(context, "Item", 3, "b", &b);
    lumiver::PreferenceRead(context, "Item", 65534, "b", &b);
    lumiver::PreferenceRead(context, longKey.c_str(), 0xFFFF, "b", &b);
    lumiver::PreferenceRead(context, longKey.c_str(), 12, "b", &b);
    const std::string cut = "\"" + std::string(31, 'K') + "\"";
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "\"OrvaKIV\", \"Item\"",
                           "\"OrvaKIV\", \"Item0\"",
                           "\"OrvaKIV\", \"Item3\"",
                           "\"OrvaKIV\", \"Item65534\"",
                           "\"OrvaKIV\", " + cut,
                           "\"OrvaKIV\", " + cut,
                       }));
}

TEST_F(Preferences, SectionsAreCopiedOnlyWhenTheyChange) {
    host.settings().setPreference("General", "Language", "DEU");
    char out[4];
    EXPECT_EQ(lumiver::PreferenceRead(context, "Language", 0xFFFF, "s", out, 4), 0);
    lumiver::PreferenceSetSection(context, "General");
    const std::size_t allocations = host.allocator().requests().size();
    lumiver::PreferenceSetSection(context, "General");
    EXPECT_EQ(host.allocator().requests().size(), allocations) << "the same section again allocates nothing";
    EXPECT_EQ(lumiver::PreferenceRead(context, "Language", 0xFFFF, "s", out, 4), 1);
    EXPECT_STREQ(out, "DEU");
    EXPECT_EQ(asked(), (std::vector<std::string>{"\"OrvaKIV\", \"Language\"", "\"General\", \"Language\""}));
}

TEST_F(Preferences, ASectionThatFoundNoMemoryIsNotAskedFor) {
    host.settings().setPreference("General", "Language", "DEU");
    host.allocator().failAt(1);
    lumiver::PreferenceSetSection(context, "General");
    EXPECT_EQ(context->section, nullptr);
    char out[4] = "ENU";
    EXPECT_EQ(lumiver::PreferenceRead(context, "Language", 0xFFFF, "s", out, 4), 0);
    EXPECT_STREQ(out, "ENU");
    EXPECT_TRUE(asked().empty());
}

TEST_F(CoreTest, PreferenceContextOpenRaisesTwoWithNothingLeftAllocated) {
    // The record, then the copy of its section's name.
    for (std::uint64_t failing : {1u, 2u}) {
        SCOPED_TRACE(failing);
        host.clearLog();
        host.allocator().failAt(failing);
        const std::size_t escapedBefore = host.kernel().escapedFailures().size();
        std::optional<PreferenceContext*> opened = orvhost::CallPlugin(host.kernel(), &lumiver::PreferenceContextOpen);
        EXPECT_FALSE(opened.has_value());
        ASSERT_EQ(host.kernel().escapedFailures().size(), escapedBefore + 1);
        EXPECT_EQ(host.kernel().escapedFailures().back(), 2);
        EXPECT_EQ(host.allocator().liveBlocks(), 0u);
    }
    host.allocator().stopFailing();
    std::optional<PreferenceContext*> opened = orvhost::CallPlugin(host.kernel(), &lumiver::PreferenceContextOpen);
    ASSERT_TRUE(opened.has_value());
    EXPECT_STREQ((*opened)->section, "OrvaKIV");
    lumiver::PreferenceContextClose(*opened);
    lumiver::PreferenceContextClose(nullptr);
}

// "Language12" has 10 characters; a size of 8 leaves room for 7 and the zero byte, and the 4 bytes
// behind stay 0xCC.
TEST(FormatBounded, CutsAndTerminatesWithinTheBuffer) {
    char buffer[12];
    std::memset(buffer, 0xCC, sizeof buffer);
    lumiver::FormatBounded(buffer, 8, "%s%d", "Language", 12);
    EXPECT_EQ(Hex(buffer, sizeof buffer), Hex("Languag\0\xCC\xCC\xCC\xCC", 12));
    lumiver::FormatBounded(buffer, 0, "%s", "nothing");
    // A size of 0 writes not even a terminator, so the L of the previous text is still there.
    EXPECT_EQ(buffer[0], 'L');
    lumiver::FormatBounded(buffer, sizeof buffer, "%s%d", "Item", 3);
    EXPECT_STREQ(buffer, "Item3");
}

}  // namespace
