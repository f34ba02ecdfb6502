// The preference reader on arbitrary values, keys, sections and formats, with
// the viewer's allocator refusing a chosen block. Every number must come from
// its own field's text, 16.16 values must be the nearest to atof x 65536, a
// text field must stay within its buffer (a block of exactly its size), and
// every block the reader was handed must be given back.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "locale/preferences.h"

namespace {

using namespace orvanne;
using lumiver::PreferenceContext;

// Outputs of one format letter, each starting from a pattern the reader
// would not write.
struct Slot {
    Bool16 b = 0x5A5A;
    std::int16_t d = 0x5A5A;
    float f = -1234.5f;
    std::int32_t l = 0x5A5A5A5A;
    Fixed x = 0x5A5A5A5A;
};

constexpr int kMaxOutputs = 4;
constexpr char kLetters[] = "bdflxs?z";

struct Call {
    PreferenceContext* context;
    const char* key;
    std::uint16_t index;
    const char* format;
    Slot* slots;
    char* text;
    std::uint16_t textSize;
    Bool16 result = 0;
};

// PreferenceRead takes one output of its exact type per letter, so the
// argument list is built letter by letter, with a text's buffer and size
// last: the walk ends at an "s".
template <int Depth, typename... Outputs>
void Read(Call& call, int letter, int slot, Outputs... outputs) {
    for (; call.format[letter] != '\0'; ++letter) {
        const char c = call.format[letter];
        if (c == 's') {
            call.result = lumiver::PreferenceRead(call.context, call.key, call.index, call.format, outputs...,
                                                  call.text, call.textSize);
            return;
        }
        if constexpr (Depth < kMaxOutputs) {
            switch (c) {
                case 'b': return Read<Depth + 1>(call, letter + 1, slot + 1, outputs..., &call.slots[slot].b);
                case 'd': return Read<Depth + 1>(call, letter + 1, slot + 1, outputs..., &call.slots[slot].d);
                case 'f': return Read<Depth + 1>(call, letter + 1, slot + 1, outputs..., &call.slots[slot].f);
                case 'l': return Read<Depth + 1>(call, letter + 1, slot + 1, outputs..., &call.slots[slot].l);
                case 'x': return Read<Depth + 1>(call, letter + 1, slot + 1, outputs..., &call.slots[slot].x);
                default: break;
            }
        } else {
            FUZZ_CHECK(std::strchr("bdflx", c) == nullptr, "the format takes more outputs than the call has");
        }
    }
    call.result = lumiver::PreferenceRead(call.context, call.key, call.index, call.format, outputs...);
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The 16.16 value of a field: the nearest to atof x 65536, halves away from
// zero, beyond the range the nearest end of it, not a number 0.
void CheckFixed(Fixed got, const std::string& field) {
    const double exact = std::atof(field.c_str()) * 65536.0;
    if (std::isnan(exact)) {
        FUZZ_CHECK(got == 0, "x of \"%s\" is %d, not 0", field.c_str(), got);
    } else if (exact >= 2147483647.5) {
        FUZZ_CHECK(got == 0x7FFFFFFF, "x of \"%s\" is %d, not the top", field.c_str(), got);
    } else if (exact <= -2147483648.5) {
        FUZZ_CHECK(got == -0x7FFFFFFF - 1, "x of \"%s\" is %d, not the bottom", field.c_str(), got);
    } else {
        // In long double the difference is exact wherever a tie is near.
        const long double off = std::fabs(static_cast<long double>(got) - static_cast<long double>(exact));
        FUZZ_CHECK(off < 0.5L || (off == 0.5L && std::fabs(static_cast<double>(got)) > std::fabs(exact)),
                   "x of \"%s\" (%.17g units) is %d", field.c_str(), exact, got);
    }
}

// A text field written to `size` bytes: the rest of the value cut to fit, or
// for the hexadecimal UTF-16 form, whole units ended by two zero bytes.
void CheckText(const std::string& rest, const char* out, const std::vector<char>& before, std::uint16_t size) {
    const bool hex = rest.size() >= 2 && rest[0] == '\xFE' && rest[1] == '\xFF';
    if (hex) {
        if (size < 4) {
            FUZZ_CHECK(std::equal(before.begin(), before.end(), out), "a hexadecimal text into %u bytes", size);
            return;
        }
        // Whole units while four digits and room for a unit and the zero
        // unit remain; a unit of value 0 is a unit like any other.
        const std::size_t digits = std::strlen(rest.c_str() + 2);
        const std::size_t room = size >= 6 ? (size - 6u) / 2 + 1 : 0;
        const std::size_t units = digits / 4 < room ? digits / 4 : room;
        const std::size_t end = 2 + 2 * units;
        FUZZ_CHECK(out[0] == '\xFE' && out[1] == '\xFF', "no FE FF in front");
        FUZZ_CHECK(end + 2 <= size && out[end] == '\0' && out[end + 1] == '\0',
                   "%zu units from %zu digits into %u bytes not ended by a zero unit", units, digits, size);
        FUZZ_CHECK(std::equal(before.begin() + static_cast<std::ptrdiff_t>(end + 2), before.end(), out + end + 2),
                   "written beyond the zero unit");
        for (std::size_t i = 0; i < 2 * units; ++i) {
            const std::string pair = rest.substr(2 + 2 * i, 2);
            if (std::isxdigit(static_cast<unsigned char>(pair[0])) && std::isxdigit(static_cast<unsigned char>(pair[1]))) {
                FUZZ_CHECK(static_cast<unsigned char>(out[2 + i]) == std::strtoul(pair.c_str(), nullptr, 16),
                           "the digits %s became 0x%02x", pair.c_str(), static_cast<unsigned char>(out[2 + i]));
            }
        }
        return;
    }
    if (size == 0) return;
    const std::size_t length = rest.size() < size - 1u ? rest.size() : size - 1u;
    FUZZ_CHECK(std::memcmp(out, rest.data(), length) == 0 && out[length] == '\0', "text field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint16_t index = (flags & 1) != 0 ? in.u16() : lumiver::kPreferenceNoIndex;
    const std::uint64_t refused = flags >> 5;  // the n-th block from now, 0 for none
    std::string section;
    if ((flags & 2) != 0) section = in.take(in.byte() % 24);
    std::string key = in.take(in.byte() % 40);
    for (char& c : key) c = c == '\0' ? 'k' : c;
    // At most kMaxOutputs letters that take an output before the first "s":
    // the call hands over no more.
    std::string format;
    int outputs = 0;
    for (std::uint8_t n = in.byte() % 9; n > 0; --n) {
        const char letter = kLetters[in.byte() % 8];
        if (std::strchr("bdflx", letter) != nullptr && ++outputs > kMaxOutputs) break;
        format += letter;
        if (letter == 's') break;
    }
    const std::uint16_t textSize = in.u16() % 300;
    const std::string stored = in.rest();

    lumiver_fuzz::BoundViewer viewer;
    orvhost::Host& host = viewer.host();
    std::unique_ptr<char[]> sectionText = lumiver_fuzz::ExactCopy(section, 3);
    const std::string sectionName = (flags & 2) != 0 ? std::string(sectionText.get()) : "OrvaKIV";

    // The key is a text in either form; one in the UTF-16 form is cut to
    // whole units and ended by a zero unit, and the viewer reads its name
    // up to the first zero byte.
    std::unique_ptr<char[]> keyBlock = lumiver_fuzz::ExactCopy(key, 3);
    const bool wideKey = key.size() >= 2 && key[0] == '\xFE' && key[1] == '\xFF';
    char keyText[lumiver::kPreferenceKeySize];
    if (index == lumiver::kPreferenceNoIndex) {
        std::snprintf(keyText, wideKey ? sizeof keyText - 1 : sizeof keyText, "%s", key.c_str());
    } else {
        std::snprintf(keyText, sizeof keyText, "%s%d", key.c_str(), index);
    }
    host.settings().setPreference(sectionName, keyText, stored);
    if (refused != 0) host.allocator().failAt(refused);

    std::optional<PreferenceContext*> opened = orvhost::CallPlugin(host.kernel(), &lumiver::PreferenceContextOpen);
    if (!opened) {
        FUZZ_CHECK(refused != 0 && host.kernel().escapedFailures().back() == 2, "opening failed unasked");
        viewer.expectClean();
        return 0;
    }
    PreferenceContext* context = *opened;
    if ((flags & 2) != 0) lumiver::PreferenceSetSection(context, sectionText.get());

    Slot slots[kMaxOutputs];
    std::unique_ptr<char[]> text(new char[textSize]);
    std::memset(text.get(), 0xCC, textSize);
    const std::vector<char> textBefore(text.get(), text.get() + textSize);
    Call call{context, keyBlock.get(), index, format.c_str(), slots, text.get(), textSize};
    Read<0>(call, 0, 0);
    lumiver::PreferenceContextClose(context);
    viewer.expectClean();

    bool anyRefused = false;
    for (const orvhost::AllocationRequest& request : host.allocator().requests()) anyRefused |= !request.granted;
    const std::string value = std::string(stored.c_str()).substr(0, lumiver::kPreferenceValueSize - 1);
    const Slot unset;
    if (call.result == 0) {
        FUZZ_CHECK(value.empty() || anyRefused, "a value of %zu bytes read as none", value.size());
        for (const Slot& slot : slots) {
            FUZZ_CHECK(slot.b == unset.b && slot.d == unset.d && SameBits(slot.f, unset.f) && slot.l == unset.l &&
                           slot.x == unset.x, "an output written by a read that found nothing");
        }
        FUZZ_CHECK(std::equal(textBefore.begin(), textBefore.end(), text.get()), "a text written by a read that found nothing");
        return 0;
    }
    FUZZ_CHECK(!value.empty(), "an empty value read");

    // The walk, field by field, each number from its own text alone.
    std::size_t p = 0;
    int slot = 0;
    for (std::size_t i = 0; i < format.size() && p < value.size() && slot < kMaxOutputs; ++i) {
        const char letter = format[i];
        if (letter == 's') {
            CheckText(value.substr(p), text.get(), textBefore, textSize);
            break;
        }
        if (std::strchr("bdflx", letter) == nullptr) continue;
        std::size_t end = p;
        while (end < value.size() && !IsSeparator(value[end])) ++end;
        const std::string field = value.substr(p, end - p);
        const Slot& out = slots[slot++];
        switch (letter) {
            case 'b': FUZZ_CHECK(out.b == (field[0] == 'Y' ? 1 : 0), "b of \"%s\"", field.c_str()); break;
            case 'd':
                FUZZ_CHECK(out.d == static_cast<std::int16_t>(std::atoi(field.c_str())), "d of \"%s\" is %d",
                           field.c_str(), out.d);
                break;
            case 'f':
                FUZZ_CHECK(SameBits(out.f, static_cast<float>(std::atof(field.c_str()))), "f of \"%s\"", field.c_str());
                break;
            case 'l':
                FUZZ_CHECK(out.l == static_cast<std::int32_t>(std::atol(field.c_str())), "l of \"%s\"", field.c_str());
                break;
            case 'x': CheckFixed(out.x, field); break;
        }
        p = end;
        while (p < value.size() && IsSeparator(value[p])) ++p;
    }
    return 0;
}
