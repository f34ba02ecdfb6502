// Texts in either encoding: measured, compared, copied within bounds and
// duplicated through the viewer's allocator.
#include <cstring>

#include "locale/bomtext.h"
#include "locale_support.h"
#include "lumiver_test.h"

namespace {

using lumiver_test::CoreTest;
using locale_test::Bytes;
using locale_test::Hex;
using locale_test::Text;

// Null is a flag of its own because a null pointer and an empty text give different results in
// some rows. The bytes include the terminator, and U's lists write its zeros out.
struct Operand {
    bool isNull;
    std::vector<char> bytes;
    // The pointer is good while this operand lives and its bytes are left alone.
    const char* get() const { return isNull ? nullptr : bytes.data(); }
};

Operand Null() { return {true, {}}; }
Operand T(const std::string& text) { return {false, Text(text)}; }
Operand U(std::initializer_list<unsigned> bytes) { return {false, Bytes(bytes)}; }

// "A", "B" and "AB" in the UTF-16 form.
Operand WideA() { return U({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00}); }
Operand WideB() { return U({0xFE, 0xFF, 0x00, 0x42, 0x00, 0x00}); }
// Eight bytes: the mark FE FF, one unit each for A and B with the high byte first, and a zero
// unit. Its length is 6, as the mark counts and the terminator does not.
Operand WideAB() { return U({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42, 0x00, 0x00}); }

// Picks the function a row calls, and with it the fields of Case that the row uses.
enum class Op { Length, Compare, Equal, CopyBounded };

struct Case {
    const char* what;
    Op op;
    Operand a;
    Operand b;             // Compare, Equal
    std::uint32_t size;    // CopyBounded
    // For Compare exactly -1, 0 or 1; for Equal 1 or 0; for CopyBounded 1 when the whole text
    // fitted and 0 when it was cut or nothing was written.
    std::int32_t result;
    std::vector<char> written;  // CopyBounded: every byte it writes
};

TEST(BomText, MeasuresComparesAndCopiesBothForms) {
    // Lengths and sizes are in bytes. AB cut into 7 takes 2 for the mark, 2 for A and 2 for the
    // terminator, and the one byte left holds no whole unit; into 5 there is room for the mark and
    // the terminator alone. When one text is UTF-16 and the other is not, the bytes decide: FE
    // comes after the E of ENU, so the result is 1. Null counts as empty for Length, Compare and
    // CopyBounded, but Equal tells the two apart.
    const Case cases[] = {
        {"UTF-16 A has length 4, its FE FF counted", Op::Length, WideA(), {}, 0, 4, {}},
        {"8-bit ENU has length 3", Op::Length, T("ENU"), {}, 0, 3, {}},
        {"null has length 0", Op::Length, Null(), {}, 0, 0, {}},
        {"empty UTF-16 is its FE FF", Op::Length, U({0xFE, 0xFF, 0, 0}), {}, 0, 2, {}},
        {"zero high bytes do not end UTF-16", Op::Length, WideAB(), {}, 0, 6, {}},
        {"a zero low byte does not end UTF-16", Op::Length, U({0xFE, 0xFF, 0x41, 0, 0, 0}), {}, 0, 4, {}},
        {"FE without FF is 8-bit", Op::Length, U({0xFE, 0x41, 0}), {}, 0, 2, {}},

        {"UTF-16 A before B", Op::Compare, WideA(), WideB(), 0, -1, {}},
        {"UTF-16 B after A", Op::Compare, WideB(), WideA(), 0, 1, {}},
        {"equal UTF-16 texts", Op::Compare, WideA(), WideA(), 0, 0, {}},
        {"a UTF-16 prefix comes first", Op::Compare, WideA(), WideAB(), 0, -1, {}},
        {"units compare unsigned", Op::Compare, U({0xFE, 0xFF, 0x80, 0x00, 0, 0}),
         U({0xFE, 0xFF, 0x7F, 0xFF, 0, 0}), 0, 1, {}},
        {"equal 8-bit texts", Op::Compare, T("ENU"), T("ENU"), 0, 0, {}},
        {"8-bit DEU before ENU", Op::Compare, T("DEU"), T("ENU"), 0, -1, {}},
        {"case counts", Op::Compare, T("enu"), T("ENU"), 0, 1, {}},
        {"UTF-16 against 8-bit compares bytes", Op::Compare, WideA(), T("ENU"), 0, 1, {}},
        {"null is the empty text", Op::Compare, Null(), T(""), 0, 0, {}},
        {"null before a text", Op::Compare, Null(), T("A"), 0, -1, {}},

        {"two nulls are equal", Op::Equal, Null(), Null(), 0, 1, {}},
        {"null and ENU differ", Op::Equal, Null(), T("ENU"), 0, 0, {}},
        {"ENU and null differ", Op::Equal, T("ENU"), Null(), 0, 0, {}},
        {"ENU equals ENU", Op::Equal, T("ENU"), T("ENU"), 0, 1, {}},
        {"UTF-16 A is not B", Op::Equal, WideA(), WideB(), 0, 0, {}},
        {"UTF-16 A equals A", Op::Equal, WideA(), WideA(), 0, 1, {}},
        {"null is not the empty text", Op::Equal, Null(), T(""), 0, 0, {}},

        {"Language into 4 is cut", Op::CopyBounded, T("Language"), {}, 4, 0, Bytes({'L', 'a', 'n', 0})},
        {"ENU into 4 fits", Op::CopyBounded, T("ENU"), {}, 4, 1, Bytes({'E', 'N', 'U', 0})},
        {"UTF-16 AB into 5 uses 4", Op::CopyBounded, WideAB(), {}, 5, 0, Bytes({0xFE, 0xFF, 0, 0})},
        {"UTF-16 AB into 7 keeps A", Op::CopyBounded, WideAB(), {}, 7, 0,
         Bytes({0xFE, 0xFF, 0, 0x41, 0, 0})},
        {"UTF-16 AB into 8 fits", Op::CopyBounded, WideAB(), {}, 8, 1,
         Bytes({0xFE, 0xFF, 0, 0x41, 0, 0x42, 0, 0})},
        {"nothing fits in 0 bytes", Op::CopyBounded, T("ENU"), {}, 0, 0, {}},
        {"no UTF-16 terminator fits in 1 byte", Op::CopyBounded, WideA(), {}, 1, 0, {}},
        {"null copies as empty", Op::CopyBounded, Null(), {}, 4, 1, Bytes({0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.op) {
            case Op::Length:
                EXPECT_EQ(lumiver::BomTextLength(c.a.get()), static_cast<std::uint32_t>(c.result));
                break;
            case Op::Compare:
                EXPECT_EQ(lumiver::BomTextCompare(c.a.get(), c.b.get()), c.result);
                break;
            case Op::Equal:
                EXPECT_EQ(lumiver::BomTextEqual(c.a.get(), c.b.get()), c.result);
                break;
            case Op::CopyBounded: {
                // The destination is larger than size, so a write beyond
                // size shows in the bytes after it.
                char destination[16];
                // No row writes the byte 0xCC, so a byte that still has this value was not
                // touched.
                std::memset(destination, 0xCC, sizeof destination);
                EXPECT_EQ(lumiver::BomTextCopyBounded(destination, c.a.get(), c.size), c.result);
                std::vector<char> expected = c.written;
                // The rest of the expected bytes stay as filled. A row that writes nothing, such
                // as ENU into 0 bytes, therefore expects the fill in all 16.
                expected.resize(sizeof destination, static_cast<char>(0xCC));
                EXPECT_EQ(Hex(destination, sizeof destination), Hex(expected.data(), expected.size()));
                break;
            }
        }
    }
}

// This copy takes no size, so the caller must provide room for the text and its terminator; the
// longest row needs 8 of the 12 bytes below.
TEST(BomText, CopyTakesTheWholeTextWithItsTerminator) {
    const struct {
        const char* what;
        Operand source;
        std::vector<char> written;
    } cases[] = {
        {"UTF-16 through its zero unit", WideAB(), Bytes({0xFE, 0xFF, 0, 0x41, 0, 0x42, 0, 0})},
        {"8-bit through its zero byte", T("DEU"), Bytes({'D', 'E', 'U', 0})},
        {"null as the empty text", Null(), Bytes({0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char destination[12];
        std::memset(destination, 0xCC, sizeof destination);
        // The result is the destination itself, also when the source is null and one zero byte is
        // written.
        EXPECT_EQ(lumiver::BomTextCopy(destination, c.source.get()), destination);
        std::vector<char> expected = c.written;
        expected.resize(sizeof destination, static_cast<char>(0xCC));
        EXPECT_EQ(Hex(destination, sizeof destination), Hex(expected.data(), expected.size()));
    }
}

// The two extra bytes have room for a zero unit, which a UTF-16 text needs; an 8-bit text uses one
// of them. General takes 7 + 2 = 9, AB in UTF-16 takes 6 + 2 = 8, and the empty text takes 2.
TEST_F(CoreTest, BomTextDuplicateAsksTheViewerForLengthPlusTwo) {
    const struct {
        Operand text;
        std::uint32_t asked;
    } cases[] = {{T("General"), 9}, {WideAB(), 8}, {T(""), 2}};
    for (const auto& c : cases) {
        // Each round must start with no requests listed, or the check for exactly one would fail
        // from the second round on.
        host.clearLog();
        char* copy = lumiver::BomTextDuplicate(c.text.get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(host.allocator().requests().size(), 1u);
        EXPECT_EQ(host.allocator().requests()[0].size, c.asked);
        EXPECT_TRUE(host.allocator().isLive(copy));
        // Compare and Length together: the copy has the same content and the same end, so its
        // terminator was copied or added in the right form.
        EXPECT_EQ(lumiver::BomTextCompare(copy, c.text.get()), 0);
        EXPECT_EQ(lumiver::BomTextLength(copy), lumiver::BomTextLength(c.text.get()));
        // The caller owns the copy and gives it back through the viewer's allocator, where it came
        // from.
        orvhost::entries::UtilityFree(copy);
    }
}

// Null comes back for two reasons, told apart by the requests: a null text asks for no memory,
// while a refused request is listed.
TEST_F(CoreTest, BomTextDuplicateGivesNullForNullAndWithoutMemory) {
    EXPECT_EQ(lumiver::BomTextDuplicate(nullptr), nullptr);
    EXPECT_TRUE(host.allocator().requests().empty());
    host.allocator().failAt(1);
    EXPECT_EQ(lumiver::BomTextDuplicate("ENU"), nullptr);
    // One request, so a refusal is passed on as null without a second try.
    EXPECT_EQ(host.allocator().requests().size(), 1u);
}

}  // namespace
