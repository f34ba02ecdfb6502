#include "locale/preferences.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boundary/alloc.h"
#include "boundary/ascii.h"
#include "boundary/guarded.h"
#include "boundary/viewer.h"
#include "locale/bomtext.h"

namespace lumiver {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Past the field at p and the separators after it; never past the end.
char* SkipField(char* p) {
    while (*p != '\0' && !IsSeparator(*p)) ++p;
    while (IsSeparator(*p)) ++p;
    return p;
}

// The field at p alone, as its own NUL-terminated text. The C library's
// conversions read on past a separator and skip leading white space, so
// given the rest of the value an empty field, or one of vertical tabs or
// line breaks, would take the number of the field after it.
struct FieldText {
    char text[kPreferenceValueSize];
};

FieldText FieldAt(const char* p) {
    FieldText field;
    std::size_t length = 0;
    while (p[length] != '\0' && !IsSeparator(p[length])) ++length;
    std::memcpy(field.text, p, length);
    field.text[length] = '\0';
    return field;
}

// atof x 65536 rounded to the nearest 16.16 value, halves away from zero: a
// plain + 0.5 cut toward zero would turn -1.0 into -65535, and the addition
// itself rounds (0.49999999999999994 + 0.5 is 1.0 in a double), so the
// rounding is std::round's, which is exact. Scaling by 65536 is exact too.
// A number beyond the range of Fixed takes the nearest end of it
// (converting it would be undefined), and one that is not a number gives 0.
Fixed ToFixed(const char* p) {
    const double scaled = std::round(std::atof(p) * 65536.0);
    if (!(scaled == scaled)) return 0;
    if (scaled >= 2147483647.0) return 0x7FFFFFFF;
    if (scaled <= -2147483648.0) return -0x7FFFFFFF - 1;
    return static_cast<Fixed>(scaled);
}

// One character of the hexadecimal form: a character that is no hex digit
// counts as 0, so that it cannot spill into the neighbouring digit.
unsigned HexDigit(char c) {
    const int value = HexDigitValue(c);
    return value < 0 ? 0u : static_cast<unsigned>(value);
}

// The rest of the value in the hexadecimal UTF-16 form, after its FE FF
// pair, into size bytes of output in the UTF-16 form.
void ReadHexText(const char* p, char* out, std::uint32_t size) {
    if (size < 4) return;
    out[0] = '\xFE';
    out[1] = '\xFF';
    std::uint32_t at = 2;
    size -= 2;
    // The && stops at the first zero, so nothing past the value is read.
    while (size >= 4 && p[0] != '\0' && p[1] != '\0' && p[2] != '\0' && p[3] != '\0') {
        out[at++] = static_cast<char>(HexDigit(p[0]) << 4 | HexDigit(p[1]));
        out[at++] = static_cast<char>(HexDigit(p[2]) << 4 | HexDigit(p[3]));
        p += 4;
        size -= 2;
    }
    out[at] = '\0';
    out[at + 1] = '\0';
}

// Copies the viewer's value up to its first zero byte, cut to fit. A value
// in the hexadecimal form is an 8-bit text after its FE FF pair, ended by
// one zero byte: measured as UTF-16 it would be searched for a pair of zero
// bytes beyond its end.
void CopyValue(char* value, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > kPreferenceValueSize - 1) length = kPreferenceValueSize - 1;
    std::memcpy(value, text, length);
    value[length] = '\0';
}

}  // namespace

namespace {

void OpenContext(void* raw) {
    auto** context = static_cast<PreferenceContext**>(raw);
    *context = static_cast<PreferenceContext*>(ZeroAllocOrRaise(1, sizeof(PreferenceContext)));
    (*context)->section = BomTextDuplicate(kPreferenceDefaultSection);
}

}  // namespace

PreferenceContext* PreferenceContextOpen() {
    // Made inside a frame, so that a failure the viewer raises on the way
    // frees what was made before it goes on.
    PreferenceContext* context = nullptr;
    const Bool16 made = GuardedCall(&OpenContext, &context);
    if (made != kFalse && context->section != nullptr) return context;
    PreferenceContextClose(context);
    KernelRaise(made != kFalse ? kErrorNoMemory : KernelGetErrorCode());
    return nullptr;  // not reached: KernelRaise does not return
}

void PreferenceContextClose(PreferenceContext* context) {
    if (context == nullptr) return;
    // Forgotten once freed, so that a close the viewer fails between the two
    // frees can be finished by closing again.
    if (context->section != nullptr) UtilityFree(context->section);
    context->section = nullptr;
    UtilityFree(context);
}

void PreferenceSetSection(PreferenceContext* context, const char* name) {
    if (BomTextEqual(context->section, name)) return;
    // Forgotten once freed: a failure raised while the new name is copied
    // must not leave the context holding a freed section.
    if (context->section != nullptr) UtilityFree(context->section);
    context->section = nullptr;
    context->section = BomTextDuplicate(name);
}

void FormatBounded(char* buffer, std::uint32_t size, const char* format, ...) {
    if (size == 0) return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    buffer[size - 1] = '\0';
}

Bool16 PreferenceRead(PreferenceContext* context, const char* key, std::uint16_t index,
                      const char* format, ...) {
    // Without a section (its copy found no memory) there is nothing to ask.
    if (context->section == nullptr) return kFalse;

    char keyText[kPreferenceKeySize];
    if (index == kPreferenceNoIndex) {
        BomTextCopyBounded(keyText, key, sizeof keyText);
    } else {
        FormatBounded(keyText, sizeof keyText, "%s%d", key, index);
    }

    char* text = ViewerGetPreferenceText(context->section, keyText);
    if (text == nullptr) return kFalse;
    char value[kPreferenceValueSize];
    CopyValue(value, text);
    UtilityFree(text);
    if (value[0] == '\0') return kFalse;

    va_list outputs;
    va_start(outputs, format);
    char* p = value;
    const std::uint32_t letters = BomTextLength(format);
    for (std::uint32_t i = 0; i < letters && *p != '\0'; ++i) {
        switch (format[i]) {
            case 'b':
                *va_arg(outputs, Bool16*) = *p == 'Y' ? kTrue : kFalse;
                p = SkipField(p);
                break;
            case 'd':
                *va_arg(outputs, std::int16_t*) = static_cast<std::int16_t>(std::atoi(FieldAt(p).text));
                p = SkipField(p);
                break;
            case 'f':
                *va_arg(outputs, float*) = static_cast<float>(std::atof(FieldAt(p).text));
                p = SkipField(p);
                break;
            case 'l':
                *va_arg(outputs, std::int32_t*) = static_cast<std::int32_t>(std::atol(FieldAt(p).text));
                p = SkipField(p);
                break;
            case 'x':
                *va_arg(outputs, Fixed*) = ToFixed(FieldAt(p).text);
                p = SkipField(p);
                break;
            case 's': {
                char* out = va_arg(outputs, char*);
                // A 16-bit size arrives promoted to int.
                const auto size = static_cast<std::uint16_t>(va_arg(outputs, int));
                if (static_cast<unsigned char>(p[0]) == 0xFE && static_cast<unsigned char>(p[1]) == 0xFF) {
                    ReadHexText(p + 2, out, size);
                } else {
                    BomTextCopyBounded(out, p, size);
                }
                // The text takes the rest of the value: the walk ends.
                *p = '\0';
                break;
            }
            default:
                break;
        }
    }
    va_end(outputs);
    return kTrue;
}

}  // namespace lumiver
