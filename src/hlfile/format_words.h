// The words of the working copy as the reading of the format takes them,
// and the keywords among them: what the word-by-word reading (format.cpp)
// and the fast readings (fast_readings.h) share. Private to the reader,
// included by format.cpp alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "boundary/ascii.h"
#include "hlfile/reading.h"
#include "hlfile/tokenizer.h"
#include "hlfile/vocabulary.h"

namespace lumiver::hlformat {

// ---- Words ---------------------------------------------------------------------

// AsciiLower of every byte, looked up rather than decided for each byte of
// each keyword test.
constexpr std::array<unsigned char, 256> BuildLowerCase() {
    std::array<unsigned char, 256> lower{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        lower[byte] = static_cast<unsigned char>(AsciiLower(static_cast<char>(byte)));
    }
    return lower;
}
inline constexpr std::array<unsigned char, 256> kLowerCase = BuildLowerCase();

// A word or piece: NUL-terminated, changeable in place until the next word
// is taken; text is null once the text is used up.
struct Word {
    char* text;
    std::size_t length;
};

// The first ">" of the length bytes at text that a "<" follows, or null.
// Words are short: a plain look at each byte is quicker than a call.
inline char* FindJoinedTags(char* text, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == '>' && text[i + 1] == '<') return text + i;
    }
    return nullptr;
}

// The tokenizer came to the end of the copy's filled part, where the NUL
// that stands there may have ended what it read too soon. The bytes it read
// are made the value's again (it writes a NUL after a word), the copy is
// filled further, and the word is taken anew from where it started: the
// same word the tokenizer would have found with the whole text copied.
[[gnu::noinline]] inline char* NextWordPastFilled(WordSource* source, char* start, TokenizerMark mark,
                                           std::int32_t* length) {
    for (;;) {
        // The byte before the start is where a word in hand may have put
        // back the character after it.
        char* const from = start != source->copy ? start - 1 : start;
        const std::size_t read = static_cast<std::size_t>(source->filled - from);
        std::memcpy(from, source->value + (from - source->copy), read);
        // Twice what was read each time, so that a long run of separators is
        // read again no more than a few times.
        FillWorkingCopy(source, source->filled, gCopyFillStep > 2 * read ? gCopyFillStep : 2 * read);
        source->cursor = start;
        TokenizerRestore(&source->tokenizer, mark);
        char* const word = TokenizerNextWordInPlace(&source->tokenizer, &source->cursor, length);
        if (source->cursor != source->filled || source->filled == source->end) return word;
    }
}

// Inlined into the reader's three loops, whatever the compiler would judge:
// it runs for every word, and the call costs about what its own work does.
[[gnu::always_inline]] inline Word NextWord(WordSource* source) {
    char* word = source->nextPiece;
    if (word != nullptr) {
        *word = '<';
        source->nextPiece = nullptr;
    } else {
        std::int32_t length = 0;
        char* const start = source->cursor;
        const TokenizerMark mark = TokenizerSave(&source->tokenizer);
        word = TokenizerNextWordInPlace(&source->tokenizer, &source->cursor, &length);
        if (source->cursor == source->filled && source->filled != source->end) [[unlikely]] {
            word = NextWordPastFilled(source, start, mark, &length);
        }
        if (word == nullptr) return {nullptr, 0};
        source->wordEnd = word + length;
    }
    if (char* split = FindJoinedTags(word, static_cast<std::size_t>(source->wordEnd - word))) {
        source->nextPiece = split + 1;
        *source->nextPiece = '\0';
        return {word, static_cast<std::size_t>(source->nextPiece - word)};
    }
    return {word, static_cast<std::size_t>(source->wordEnd - word)};
}

// NextWord in the reading's form: traced, a quoted word's place in the copy
// is kept, for the notes about it or its pieces.
template <bool Traced>
[[gnu::always_inline]] inline Word NextWordOf(FileReading* r) {
    const Word word = NextWord(&r->words);
    if constexpr (Traced) {
        WordSource& source = r->words;
        if (word.text == source.tokenizer.tokenText) {
            // The tokenizer read the word's bytes one after another, and the
            // one that ended it, unless that was the text's end.
            const std::ptrdiff_t gathered = source.wordEnd - source.tokenizer.tokenText;
            r->tokenTextAt = source.cursor - (TokenizerInHand(&source.tokenizer) != 0 ? 1 : 0) - gathered;
        }
    }
    return word;
}

// Whether the length bytes of word are keyword, apart from the case of the
// ASCII letters: what TextCompareNoCase finds equal, decided by the lengths
// for nearly every word.
inline bool Is(const char* word, std::size_t length, std::string_view keyword) {
    if (length != keyword.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (kLowerCase[static_cast<unsigned char>(word[i])] !=
            kLowerCase[static_cast<unsigned char>(keyword[i])]) {
            return false;
        }
    }
    return true;
}

inline bool Is(Word word, std::string_view keyword) { return Is(word.text, word.length, keyword); }

// What a word outside a tag is to the reader.
enum class Keyword { kNone, kHeader, kBodyTag, kSectionOpen, kSectionClose, kHitTag, kBodyEnd, kFileEnd };

struct KeywordText {
    std::string_view text;
    Keyword keyword;
};

// Every keyword (vocabulary.h), in its order.
#define LUMIVER_KEYWORD_ENTRY(kind, text) {text, Keyword::k##kind},
constexpr KeywordText kKeywords[] = {LUMIVER_KEYWORDS(LUMIVER_KEYWORD_ENTRY)};
#undef LUMIVER_KEYWORD_ENTRY

// Which keyword a word is. Keywords all start with "<": any other word is
// told at its first byte, and most of the rest by their lengths.
inline Keyword KeywordOf(Word word) {
    if (word.text[0] != '<') return Keyword::kNone;
    for (const KeywordText& keyword : kKeywords) {
        if (Is(word, keyword.text)) return keyword.keyword;
    }
    return Keyword::kNone;
}


constexpr std::int32_t kNoPage = -1;

// A tag's own word, as a note names it once the tag's other words are read.
struct TagPlace {
    std::uint32_t place;
    std::size_t length;
};

// Traced: reports what became of the hit of the tag just read (the
// record's values), with the names still waiting for their values.
void NoteHitEnd(const FileReading* r, TagPlace tag, ReaderHitOutcome outcome);

// The hit's three values, as their names pick them (vocabulary.h), or none.
using HitValue = HitTagNamePlace;
#define LUMIVER_HIT_VALUE_COUNT(id, name, alias) +1
constexpr HitValue kNoHitValue = static_cast<HitValue>(0 LUMIVER_HIT_NAMES(LUMIVER_HIT_VALUE_COUNT));
#undef LUMIVER_HIT_VALUE_COUNT

}  // namespace lumiver::hlformat
