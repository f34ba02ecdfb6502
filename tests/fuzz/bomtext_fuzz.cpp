// The two-encoding strings on arbitrary bytes: two texts in either form,
// each in a block of exactly its bytes and three zero bytes (so a UTF-16
// text is ended whatever its length), copied into blocks of exactly the size
// given. Lengths, cut copies, comparisons and duplicates must agree with what
// the texts hold, and nothing may be read or written outside the blocks.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "host/entries/entries.h"
#include "locale/bomtext.h"

namespace {

using orvanne::Bool16;

// Null is not wide, and neither is a lone FE: the second byte is looked at only after the first
// matches.
bool IsWide(const char* text) {
    return text != nullptr && text[0] == '\xFE' && text[1] == '\xFF';
}

// The length by the definition: bytes before the first zero unit (counted
// from the FE FF pair) or before the zero byte.
std::size_t ModelLength(const char* text) {
    if (text == nullptr) return 0;
    if (!IsWide(text)) return std::strlen(text);
    // Counting starts at the FE FF pair, so a wide length is even and at least 2. Whole units are
    // tested: in FE FF 41 00 00 42 the two adjacent zeros belong to different units and end
    // nothing. FE FF 41 with three zero bytes after it gives 4, the last two zeros being the
    // ending unit.
    std::size_t n = 0;
    while (!(text[n] == '\0' && text[n + 1] == '\0')) n += 2;
    return n;
}

int Sign(std::int32_t v) { return (v > 0) - (v < 0); }

void CheckBoundedCopy(const char* source, std::uint32_t size) {
    const std::size_t length = ModelLength(source);
    std::unique_ptr<char[]> out(new char[size]);
    // The fill is not zero, so a missing terminator or a stray write shows.
    std::memset(out.get(), 0xCC, size);
    const Bool16 whole = lumiver::BomTextCopyBounded(out.get(), source, size);
    if (IsWide(source)) {
        // An odd last byte cannot hold half a unit. With size 7, 6 bytes count: a text of 4 fits
        // with its two-byte terminator, one of 6 is cut to 4.
        const std::uint32_t even = size & ~1u;
        if (even < 2) {
            FUZZ_CHECK(whole == 0, "a UTF-16 text fitted in %u bytes", size);
            for (std::uint32_t i = 0; i < size; ++i) FUZZ_CHECK(out[i] == '\xCC', "written into %u bytes", size);
            return;
        }
        FUZZ_CHECK(whole == (length + 2 <= even ? 1 : 0), "UTF-16 fit of %zu bytes in %u", length, size);
        // With room for 2 bytes, nothing is kept, not even the FE FF pair, and the result is only
        // the terminator.
        const std::size_t kept = whole != 0 ? length : even - 2;
        FUZZ_CHECK(std::memcmp(out.get(), source, kept) == 0 && out[kept] == '\0' && out[kept + 1] == '\0',
                   "UTF-16 copy of %zu bytes into %u", length, size);
        return;
    }
    // Returning here also keeps `size - 1` below from wrapping around.
    if (size == 0) {
        FUZZ_CHECK(whole == 0, "a text fitted in 0 bytes");
        return;
    }
    FUZZ_CHECK(whole == (length + 1 <= size ? 1 : 0), "fit of %zu bytes in %u", length, size);
    const std::size_t kept = whole != 0 ? length : size - 1;
    // A null source must copy as an empty text; memcmp needs a valid pointer even for zero bytes.
    FUZZ_CHECK(std::memcmp(out.get(), source == nullptr ? "" : source, kept) == 0 && out[kept] == '\0',
               "copy of %zu bytes into %u", length, size);
}

void CheckCompare(const char* a, const char* b) {
    const std::int32_t ab = lumiver::BomTextCompare(a, b);
    const std::int32_t ba = lumiver::BomTextCompare(b, a);
    FUZZ_CHECK(ab >= -1 && ab <= 1, "compare gave %d", ab);
    FUZZ_CHECK(Sign(ab) == -Sign(ba), "compare is not antisymmetric: %d and %d", ab, ba);
    FUZZ_CHECK(lumiver::BomTextCompare(a, a) == 0, "a text differs from itself");
    // The lengths are compared first, so memcmp stays inside both texts. Null and an empty narrow
    // text count as the same here, so they must compare as 0.
    const bool sameBytes = ModelLength(a) == ModelLength(b) && IsWide(a) == IsWide(b) &&
                           std::memcmp(a == nullptr ? "" : a, b == nullptr ? "" : b, ModelLength(a)) == 0;
    if (sameBytes) FUZZ_CHECK(ab == 0, "equal texts compare as %d", ab);
    const Bool16 equal = lumiver::BomTextEqual(a, b);
    // Equality, unlike the comparison, tells null from an empty text: only two nulls are equal.
    if (a == nullptr || b == nullptr) {
        FUZZ_CHECK(equal == ((a == nullptr) == (b == nullptr) ? 1 : 0), "equality with null");
    } else {
        FUZZ_CHECK(equal == (ab == 0 ? 1 : 0), "equality differs from the comparison");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint32_t sizeA = in.byte();
    const std::uint32_t sizeB = in.byte();
    const std::string first = in.take(in.byte());
    const std::string second = in.rest();
    std::unique_ptr<char[]> blockA = lumiver_fuzz::ExactCopy(first, 3);
    std::unique_ptr<char[]> blockB = lumiver_fuzz::ExactCopy(second, 3);
    const char* a = (flags & 1) != 0 ? nullptr : blockA.get();
    const char* b = (flags & 2) != 0 ? nullptr : blockB.get();

    FUZZ_CHECK(lumiver::BomTextLength(a) == ModelLength(a), "length %u, not %zu", lumiver::BomTextLength(a),
               ModelLength(a));
    CheckBoundedCopy(a, sizeA);
    CheckBoundedCopy(b, sizeB);
    CheckCompare(a, b);

    if (a != nullptr) {
        // Two spare bytes hold the terminator of either form.
        std::unique_ptr<char[]> whole(new char[ModelLength(a) + 2]);
        FUZZ_CHECK(lumiver::BomTextCopy(whole.get(), a) == whole.get(), "the copy's result");
        FUZZ_CHECK(lumiver::BomTextCompare(whole.get(), a) == 0 && ModelLength(whole.get()) == ModelLength(a),
                   "a whole copy differs");
    }

    lumiver_fuzz::BoundViewer viewer;
    if ((flags & 4) != 0) viewer.host().allocator().failAt(1);
    char* duplicate = lumiver::BomTextDuplicate(a);
    // A null text gives no duplicate even when memory is available.
    if (a == nullptr || (flags & 4) != 0) {
        FUZZ_CHECK(duplicate == nullptr, "a duplicate of null or without memory");
    } else {
        FUZZ_CHECK(duplicate != nullptr && lumiver::BomTextEqual(duplicate, a) == 1, "the duplicate differs");
        viewer.host().allocator().stopFailing();
        // The duplicate is the caller's to free; left alone, it would count as a live block in the
        // check below, which expects none.
        orvhost::entries::UtilityFree(duplicate);
    }
    viewer.expectClean();
    return 0;
}
