// Texts in either of the two encodings the viewer's preferences and language
// codes come in (a BomText):
// - UTF-16: the bytes FE FF, then code units stored most significant byte
//   first, ended by a unit of two zero bytes. The FE FF pair belongs to the
//   text: it is copied with it and counted in its length.
// - 8-bit: any other byte string, ended by one zero byte. A null pointer is
//   an empty 8-bit text.
// Lengths are in bytes, without the terminator.
#pragma once

#include <cstdint>

#include "orvanne/base.h"

namespace lumiver {

using orvanne::Bool16;

std::uint32_t BomTextLength(const char* text);

// Copies source with its terminator; the destination must hold it.
char* BomTextCopy(char* destination, const char* source);

// Copies as much of source as fits in size bytes, always terminated in the
// source's form (two zero bytes for UTF-16, in an even number of bytes), and
// never writes beyond size bytes; a size too small for the terminator alone
// writes nothing. 1 when the whole text fitted.
Bool16 BomTextCopyBounded(char* destination, const char* source, std::uint32_t size);

// Two UTF-16 texts compare unit by unit after their FE FF pairs; anything
// else compares byte by byte as 8-bit texts. -1, 0 or +1.
std::int32_t BomTextCompare(const char* a, const char* b);

// Either may be null; two nulls are equal, a null and a text are not.
Bool16 BomTextEqual(const char* a, const char* b);

// A copy from the viewer's allocator, freed with UtilityFree; null for null
// or when the viewer has no memory.
char* BomTextDuplicate(const char* text);

}  // namespace lumiver
