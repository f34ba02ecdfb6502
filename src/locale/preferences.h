// A reader of the viewer's stored preferences. A preference is addressed by a
// section and a key; its value is one text whose fields a format of letters
// takes apart:
//   b  Bool16*        1 when the field starts with "Y", else 0
//   d  std::int16_t*  atoi
//   f  float*         atof, as single precision
//   l  std::int32_t*  atol
//   x  Fixed*         atof x 65536 rounded to the nearest, halves away from
//                     zero (16.16 fixed point)
//   s  char*, then its size in bytes (a 16-bit number): the rest of the value
//      as text; a rest that starts with the bytes FE FF is hexadecimal UTF-16
//      (four hex digits a unit, either case) and is written in the UTF-16 form
// Fields are separated by runs of blanks (space, tab) and commas, and each
// number is converted from its own field's text alone; any other letter
// takes no argument and no field.
#pragma once

#include <cstdint>

#include "orvanne/base.h"

namespace lumiver {

using orvanne::Bool16;

struct PreferenceContext {
    char* section;  // a BomText owned by the context, or null
};

inline constexpr std::uint16_t kPreferenceNoIndex = 0xFFFF;
inline constexpr char kPreferenceDefaultSection[] = "OrvaKIV";
inline constexpr std::uint32_t kPreferenceKeySize = 32;
inline constexpr std::uint32_t kPreferenceValueSize = 256;

// A new context in the section "OrvaKIV". Raises error 2 when memory is
// short, with nothing left allocated.
PreferenceContext* PreferenceContextOpen();

// Frees the section name and the record; null does nothing.
void PreferenceContextClose(PreferenceContext* context);

void PreferenceSetSection(PreferenceContext* context, const char* name);

// Reads the value of key (index kPreferenceNoIndex), or of key followed by
// the decimal index, and converts its fields by format into the outputs that
// follow. 1 when a non-empty value was found; outputs of fields the value
// lacks are left as they were.
Bool16 PreferenceRead(PreferenceContext* context, const char* key, std::uint16_t index,
                      const char* format, ...);

// vsnprintf into the buffer, whose last byte is then zero whatever the C
// library did; a size of 0 writes nothing.
void FormatBounded(char* buffer, std::uint32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace lumiver
