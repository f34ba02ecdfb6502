/*
 * Measures, copies, compares and duplicates strings whose first two bytes decide whether they are
 * walked in byte pairs or single bytes. The form is tested afresh from the text, so no state is
 * kept between calls. Both copies and the duplicate size themselves by the length function; the
 * bounded copy and the duplicate leave the full copy to the plain one once the room is settled.
 */
#include "locale/bomtext.h"

#include <cstring>

#include "boundary/viewer.h"

namespace lumiver {

namespace {

unsigned Byte(const char* text, std::uint32_t at) { return static_cast<unsigned char>(text[at]); }

unsigned Unit(const char* text, std::uint32_t at) { return Byte(text, at) << 8 | Byte(text, at + 1); }

bool BomTextIsWide(const char* text) {
    // The second byte is read only when the first is not the terminator.
    return text != nullptr && Byte(text, 0) == 0xFE && Byte(text, 1) == 0xFF;
}

}  // namespace

std::uint32_t BomTextLength(const char* text) {
    if (text == nullptr) return 0;
    if (!BomTextIsWide(text)) return static_cast<std::uint32_t>(std::strlen(text));
    // Steps by pairs, since one zero byte may be half of a unit: FE FF 00 41 00 00 gives 4.
    std::uint32_t length = 0;
    while (text[length] != '\0' || text[length + 1] != '\0') length += 2;
    return length;
}

char* BomTextCopy(char* destination, const char* source) {
    if (BomTextIsWide(source)) {
        std::memcpy(destination, source, BomTextLength(source) + std::size_t{2});
    } else if (source == nullptr) {
        destination[0] = '\0';
    } else {
        std::memcpy(destination, source, BomTextLength(source) + std::size_t{1});
    }
    return destination;
}

Bool16 BomTextCopyBounded(char* destination, const char* source, std::uint32_t size) {
    const std::uint64_t length = BomTextLength(source);
    if (BomTextIsWide(source)) {
        const std::uint32_t even = size & ~1u;
        if (length + 2 <= even) {
            BomTextCopy(destination, source);
            return kTrue;
        }
        // The text is longer than the room here, so the read stays inside source. With size 5,
        // four bytes are copied and the last two zeroed; with 2, the zeros replace FE FF itself.
        if (even >= 2) {
            std::memcpy(destination, source, even);
            destination[even - 2] = '\0';
            destination[even - 1] = '\0';
        }
        return kFalse;
    }
    if (length + 1 <= size) {
        BomTextCopy(destination, source);
        return kTrue;
    }
    if (size >= 1) {
        std::memcpy(destination, source, size);
        destination[size - 1] = '\0';
    }
    return kFalse;
}

std::int32_t BomTextCompare(const char* a, const char* b) {
    if (BomTextIsWide(a) && BomTextIsWide(b)) {
        for (std::uint32_t at = 2;; at += 2) {
            const unsigned ua = Unit(a, at);
            const unsigned ub = Unit(b, at);
            if (ua != ub) return ua < ub ? -1 : 1;
            if (ua == 0) return 0;
        }
    }
    // With mixed forms the first two bytes already differ, so strcmp never runs into the UTF-16
    // units.
    const int order = std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Bool16 BomTextEqual(const char* a, const char* b) {
    // Nulls are settled here because the comparison would take null for "".
    if (a == nullptr) return b == nullptr ? kTrue : kFalse;
    if (b == nullptr) return kFalse;
    return BomTextCompare(a, b) == 0 ? kTrue : kFalse;
}

char* BomTextDuplicate(const char* text) {
    if (text == nullptr) return nullptr;
    // Two bytes end either form; the 64-bit sum cannot wrap before the check.
    const std::uint64_t size = std::uint64_t{BomTextLength(text)} + 2;
    if (size > 0xFFFFFFFFu) return nullptr;
    auto* copy = static_cast<char*>(UtilityAlloc(static_cast<std::uint32_t>(size)));
    if (copy == nullptr) return nullptr;
    return BomTextCopy(copy, text);
}

}  // namespace lumiver
