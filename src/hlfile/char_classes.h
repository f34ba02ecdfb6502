// The classes of the bytes of a highlight file: what makes words, white
// space, sentence ends and runs of other characters. The tokenizer cuts the
// text by them; the reader's plain-tag path (format.cpp) reads hit tags by
// them in one pass, so both see the same words.
//
// The classes are fixed by the format, not by whatever locale the viewer
// process has set, so they are decided here once, at compile time, instead of
// asking the C library's character tests at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumiver {

// A token never holds more than this, so the tokenizer's 1024-byte buffers
// cannot fill; a longer word is handed out in pieces of this length.
inline constexpr std::int32_t kTokenMaxLength = 250;

enum CharClass : std::uint8_t {
    ClassWord = 1,
    ClassSpace = 2,
    ClassSentenceMark = 4,
    // What a run of other characters goes on over: no word character, no
    // white space, no "!" and not the NUL.
    ClassSymbol = 8,
    // ">", a word character that may end a tag.
    ClassTagEnd = 16,
};

namespace char_classes_detail {

struct ByteRange {
    unsigned char first;
    unsigned char last;
};

// Letters and digits as the "C" locale has them, and the bytes that hold the
// non-ASCII Latin letters and a few signs in code page 850.
inline constexpr ByteRange kWordRanges[] = {
    {'A', 'Z'}, {'a', 'z'}, {'0', '9'},   {0x14, 0x15}, {0x80, 0xA5},
    {0xB5, 0xB8}, {0xBD, 0xBE}, {0xC6, 0xC7}, {0xCF, 0xD8}, {0xE0, 0xED},
};

// Punctuation that stays inside a word: the tag brackets and the solidus make
// "<Body>" and "</XML>" single words, and "#", "." and "-" keep colours,
// numbers and file names whole.
inline constexpr std::string_view kWordPunctuation = "`'?-*{}<>._#&()/";
static_assert(kWordPunctuation.size() == 16);

inline constexpr std::string_view kSpaces = "\t\n\v\f\r ";
inline constexpr std::string_view kSentenceMarks = ".?!";

constexpr std::array<std::uint8_t, 256> BuildCharClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (const ByteRange range : kWordRanges) {
        for (unsigned byte = range.first; byte <= range.last; ++byte) {
            classes[byte] |= ClassWord;
        }
    }
    for (const char ch : kWordPunctuation) {
        classes[static_cast<unsigned char>(ch)] |= ClassWord;
    }
    for (const char ch : kSpaces) {
        classes[static_cast<unsigned char>(ch)] |= ClassSpace;
    }
    for (const char ch : kSentenceMarks) {
        classes[static_cast<unsigned char>(ch)] |= ClassSentenceMark;
    }
    for (unsigned byte = 1; byte < 256; ++byte) {
        if ((classes[byte] & (ClassWord | ClassSpace)) == 0 && byte != '!') {
            classes[byte] |= ClassSymbol;
        }
    }
    classes['>'] |= ClassTagEnd;
    return classes;
}

}  // namespace char_classes_detail

inline constexpr std::array<std::uint8_t, 256> kCharClasses = char_classes_detail::BuildCharClasses();

// The NUL that ends the text must end every run, so it belongs to no class.
static_assert(kCharClasses[0] == 0);

// c is a byte value, 0 to 255.
constexpr bool IsWordChar(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & ClassWord) != 0;
}

constexpr bool IsSpaceChar(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & ClassSpace) != 0;
}

constexpr bool IsSymbolChar(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & ClassSymbol) != 0;
}

}  // namespace lumiver
