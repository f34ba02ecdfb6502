// The fast readings of a hit tag: the standard run, the common line and
// the plain tag. Each reads a form the word-by-word reading (format.cpp)
// reads too, faster, and keeps one contract:
//
//   it reads what the word-by-word reading reads, or nothing.
//
// For a tag in its form it leaves what that reading leaves: the same
// values of the hit (or, for a run, the same hits in the list), the same
// marks (none left waiting), and the words source and the tokenizer where
// that reading leaves them; only the NULs that reading writes after its
// words, which no later word reads, may be missing. For any other form it
// changes nothing and answers false, and the word-by-word reading takes the
// tag. The differential tests (tests/unit/hlfile/) hold each to it.
//
// Private to the reader, included by format.cpp alone.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "hits/highlight_list.h"
#include "hlfile/char_classes.h"
#include "hlfile/format_words.h"
#include "hlfile/reading.h"
#include "hlfile/tokenizer.h"
#include "hlfile/vocabulary.h"

namespace lumiver::hlformat {

// ---- The plain tag ------------------------------------------------------------------

// A word character that goes on a word of a plain tag: not the ">" that may
// end the tag.
constexpr bool ContinuesPlainWord(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & (ClassWord | ClassTagEnd)) == ClassWord;
}


// The length bytes at text as a number, the first byte lowest, each ASCII
// letter in lower case; other bytes change too, so a match tells letters
// only: every attribute name is letters alone.
template <std::size_t Length>
inline std::uint64_t LowerCaseBytes(const char* text) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, Length);
    constexpr std::uint64_t kCaseBits = 0x2020202020202020u >> (64 - 8 * Length);
    return bytes | kCaseBits;
}

// Up to eight bytes of text, joined from pieces of the vocabulary, as one
// number, the first byte lowest, and how many they are: what a fast reading
// compares eight bytes of the text with at once.
struct TextBytes {
    std::uint64_t bytes;
    std::size_t length;
};

constexpr TextBytes Joined(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    TextBytes out{0, 0};
    for (std::string_view piece : {a, b, c}) {
        for (char ch : piece) {
            // Past eight bytes the shift is no constant expression: a piece
            // too long fails to compile.
            out.bytes |= std::uint64_t{static_cast<unsigned char>(ch)} << (out.length < 8 ? 8 * out.length : 64);
            ++out.length;
        }
    }
    return out;
}

// The name or the alias of a hit's value.
template <HitValue Value, bool Alias>
constexpr std::string_view HitName() {
    return Alias ? kHitTagNames[Value].alias : kHitTagNames[Value].name;
}

template <HitValue Value, bool Alias>
inline bool IsHitNameBytes(const char* word, std::size_t length) {
    constexpr std::string_view name = HitName<Value, Alias>();
    return length == name.size() && LowerCaseBytes<name.size()>(word) == Joined(name).bytes;
}

// Which of the hit's values an attribute name stands for. A name matches
// whatever the case of its letters, as the word-by-word reading has it; the
// word holds word characters alone, and of those only the letters match a
// name's letters apart from case. Decided by the lengths for nearly every
// word.
inline HitValue HitValueNamed(const char* word, std::size_t length) {
#define LUMIVER_HIT_VALUE_NAMED(id, name, alias)                                                 \
    if (IsHitNameBytes<kHit##id, false>(word, length) || IsHitNameBytes<kHit##id, true>(word, length)) { \
        return kHit##id;                                                                          \
    }
    LUMIVER_HIT_NAMES(LUMIVER_HIT_VALUE_NAMED)
#undef LUMIVER_HIT_VALUE_NAMED
    return kNoHitValue;
}

// The rest of a hit tag written the plain way search engines write it
// (` pg="3" pos="120" len="2"/>`), read in one pass over its bytes instead
// of word by word: every attribute name is followed by its value, digits
// alone, and the tag ends with a ">" or "/>" standing alone. What it gives
// is what the word-by-word reading gives for such a tag: the same values,
// the same marks (none left waiting) and the words source where that
// reading leaves it, except that no NUL is written into the text, which no
// later word reads.
//
// Anything else is left to the word-by-word reading: a mark left waiting
// by an earlier tag, a name whose value is not digits or that the tag
// ends before, a value of ten digits or more (it may need holding at the
// end of the 32-bit range), a word with a ">" that is not a bare tag end
// (tags written together among them), a sentence end, a quoted word, a
// word of the longest length, more than four words that are no names, the
// end of the text. Then nothing has been changed and false is returned.
//
// Inlined into both forms of the reading (format.cpp): it runs for nearly
// every tag that is not a standard line, and the call would cost about what
// its own work does. Traced, the words it passes over are reported as the
// word-by-word reading reports them.
template <bool Traced>
[[gnu::always_inline]] inline bool ReadPlainHitTag(FileReading* r, Word tagWord) {
    WordSource& source = r->words;
    if (tagWord.text[tagWord.length - 1] == '>' || r->pageMark || r->positionMark || r->lengthMark ||
        source.nextPiece != nullptr) {
        return false;
    }
    // The character in hand, that ended the tag's own word, and the cursor
    // just past it; none when white space is held back.
    TokenizerLook look;
    if (!TokenizerLookAhead(&source.tokenizer, source.cursor, &look)) return false;
    // A tag word cut at the longest length goes on in the next word, which
    // starts at the character in hand; the word-by-word reading sees to it.
    if (IsWordChar(look.c)) return false;
    std::int32_t values[] = {kNoPage, -1, 0};  // page, position, length
    HitValue waiting = kNoHitValue;            // the value the last name waits for
    // The words passed over, reported once the tag is read (traced); a tag
    // with more of them is left to the word-by-word reading, traced or not.
    constexpr std::size_t kPassedMost = 4;
    const char* passed[kPassedMost];
    std::size_t passedLength[kPassedMost];
    std::size_t passedCount = 0;
    for (;;) {
        TokenizerLookSkipSeparators(&look);
        const std::int32_t c = look.c;
        char* at = look.at;
        const char* const word = at - 1;
        if (waiting != kNoHitValue) {
            // The value: digits up to the end of the word, nine at the most.
            std::uint32_t value = static_cast<std::uint32_t>(c) - unsigned{'0'};
            if (value > 9) return false;
            for (std::uint32_t digit; (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9; ++at) {
                value = value * 10 + digit;
            }
            if (at - word > 9 || ContinuesPlainWord(static_cast<unsigned char>(*at)) || *at == '>') return false;
            values[waiting] = static_cast<std::int32_t>(value);
            waiting = kNoHitValue;
        } else if (c == '>' || c == '/') {
            // A bare tag end, which nothing of a word may follow, nor a NUL,
            // which may be where the copy's filled part ends.
            if (c == '/' && *at++ != '>') return false;
            if (IsWordChar(static_cast<unsigned char>(*at)) || *at == '\0') return false;
            look.at = at;
            break;
        } else {
            // A name, or a word the reading passes over. The scan is not
            // held at the longest length: the NUL ends it, and a word that
            // long is read again, once, word by word.
            if (!IsWordChar(c) || c == '\'' || c == '(') return false;
            while (ContinuesPlainWord(static_cast<unsigned char>(*at))) ++at;
            if (*at == '>' || at - word >= kTokenMaxLength - 1) return false;
            const std::size_t length = static_cast<std::size_t>(at - word);
            waiting = HitValueNamed(word, length);
            if (waiting == kNoHitValue) {
                if (passedCount == kPassedMost) return false;
                passed[passedCount] = word;
                passedLength[passedCount++] = length;
            }
        }
        look.c = static_cast<unsigned char>(*at++);
        look.at = at;
        // The text's NUL ends the word and the tag before it is closed.
        if (look.c == 0) return false;
    }
    if constexpr (Traced) {
        for (std::size_t i = 0; i < passedCount; ++i) {
            NoteToTrace(r, ReaderStep::kWordPassed, passed[i], passedLength[i], 1);
        }
    }
    TokenizerResumeAt(&source.tokenizer, &source.cursor, look.at);
    r->hitPage = values[kHitPage];
    r->hitPosition = values[kHitPosition];
    r->hitLength = values[kHitLength];
    return true;
}

// After a plain hit tag: the next word, when it is a hit tag's own word
// ("<loc" or "<location", any case) standing after a plain run of
// separators, taken as NextWord would take it (a NUL after it, the
// character after it in hand), so that a run of plain hit tags is read
// without a trip through the reader's loop for each. Anything else is left
// untouched for the loop to read.
[[gnu::always_inline]] inline bool NextPlainHitTagWord(FileReading* r, Word* tagWord) {
    WordSource& source = r->words;
    TokenizerLook look;
    if (!TokenizerLookAhead(&source.tokenizer, source.cursor, &look)) return false;
    TokenizerLookSkipSeparators(&look);
    if (look.c != '<') return false;
    char* const word = look.at - 1;
    char* at = look.at;
    while (ContinuesPlainWord(static_cast<unsigned char>(*at))) ++at;
    const std::size_t length = static_cast<std::size_t>(at - word);
    // The scan stops before a ">", so of the hit tags' words only "<loc"
    // and "<location" can be found here.
    if (*at == '>' || *at == '\0' || KeywordOf({word, length}) != Keyword::kHitTag) return false;
    TokenizerTakeWordEndingAt(&source.tokenizer, &source.cursor, at);
    source.wordEnd = at;
    *tagWord = {word, length};
    return true;
}

// ---- The common hit line ----------------------------------------------------------
//
// The line standard writers put out for a hit, `<loc pg="3" pos="120"
// len="2"/>` and its kin: the names in lower case, each followed at once by
// "=" and its value, digits alone, quoted or not; single spaces between the
// attributes; the tag ended by "/>" or ">" (a space before it or not) and
// the line after it. It is matched byte for byte against those forms, eight
// bytes at a time where a name is compared, with no character classes.
// It gives what the plain reading (ReadPlainHitTag) gives for such a tag,
// which gives what the word-by-word reading does. Anything else, and a tag
// within kCommonLineMost bytes of the text's end, is left to the plain
// reading, with nothing changed.

// The most a common line's attribute takes: "position=", a quote, nine
// digits, a quote, " />" and what follows; every eight-byte look at a name
// stays inside the working copy this far from its end.
constexpr std::ptrdiff_t kCommonLineMost = 32;

// Whether the working copy holds kCommonLineMost bytes from at on.
inline bool CommonLineFits(const FileReading* r, const char* at) {
    return r->words.filled - at >= kCommonLineMost;
}

// The eight bytes at text as a number, the first byte lowest.
inline std::uint64_t EightBytes(const char* text) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    return bytes;
}

template <std::size_t Length>
constexpr std::uint64_t FirstBytes(std::uint64_t bytes) {
    return Length >= 8 ? bytes : bytes & ((std::uint64_t{1} << (8 * Length)) - 1);
}

// Whether the eight bytes at `at` begin with a name and the "=" after it;
// a name of eight letters has its "=" as the ninth byte.
template <HitValue Value, bool Alias>
inline bool IsCommonName(std::uint64_t bytes, const char* at) {
    constexpr std::string_view name = HitName<Value, Alias>();
    if constexpr (name.size() < 8) {
        return FirstBytes<name.size() + 1>(bytes) == Joined(name, "=").bytes;
    } else {
        return bytes == Joined(name).bytes && at[8] == '=';
    }
}

// The value an attribute name at `at` stands for, with the "=" after it,
// and `at` moved past both; kNoHitValue for anything else. The aliases,
// which standard writers write, are tried first.
inline HitValue CommonHitName(const char** at) {
    const std::uint64_t bytes = EightBytes(*at);
#define LUMIVER_COMMON_NAME(id, name, alias)             \
    if (IsCommonName<kHit##id, true>(bytes, *at)) {      \
        *at += HitName<kHit##id, true>().size() + 1;      \
        return kHit##id;                                 \
    }
    LUMIVER_HIT_NAMES(LUMIVER_COMMON_NAME)
#undef LUMIVER_COMMON_NAME
#define LUMIVER_COMMON_NAME(id, name, alias)             \
    if (IsCommonName<kHit##id, false>(bytes, *at)) {     \
        *at += HitName<kHit##id, false>().size() + 1;     \
        return kHit##id;                                 \
    }
    LUMIVER_HIT_NAMES(LUMIVER_COMMON_NAME)
#undef LUMIVER_COMMON_NAME
    return kNoHitValue;
}

// The pieces of the line as most writers write it, `<loc pg="3" pos="120"
// len="2"/>` and a line break: the aliases, the values quoted.
constexpr TextBytes kStandardTag = Joined(LUMIVER_HIT_TAG_WORD, " ");
constexpr TextBytes kStandardPage = Joined(HitName<kHitPage, true>(), "=\"");
constexpr TextBytes kStandardPosition = Joined("\" ", HitName<kHitPosition, true>(), "=\"");
constexpr TextBytes kStandardLength = Joined("\" ", HitName<kHitLength, true>(), "=\"");
constexpr TextBytes kStandardEnd = Joined("\"/>");
// The end, a line feed and the next line's tag word, but for the space
// after it.
constexpr TextBytes kStandardEndAndTag = Joined("\"/>\n", LUMIVER_HIT_TAG_WORD);
static_assert(kStandardEndAndTag.length == 8, "the end and the next tag word are compared as eight bytes");

// One to nine digits at *at as a number, *at moved past them; false for
// none or more, found at the tenth digit: no more than ten bytes are read
// (runs are read in the value, which no NUL ends). The values of a
// standard line are short (a page number, a word's place on it, a few
// words), for which a digit at a time is the quickest.
inline bool LineDigits(const char** at, std::uint32_t* number) {
    const char* p = *at;
    const char* const tenth = p + 9;
    std::uint32_t value = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (value > 9) return false;
    for (std::uint32_t digit; (digit = static_cast<unsigned char>(*++p) - unsigned{'0'}) <= 9;) {
        if (p == tenth) return false;
        value = value * 10 + digit;
    }
    *number = value;
    *at = p;
    return true;
}

// The position and the length of the line as most writers write it, from
// the quote after the page number on, `" pos="120" len="2`, and *at moved
// to the quote after the length; or false, with values written before the
// line failed.
inline bool StandardPositionAndLength(const char** at, std::uint32_t* position, std::uint32_t* length) {
    const char* p = *at;
    if (FirstBytes<kStandardPosition.length>(EightBytes(p)) != kStandardPosition.bytes) return false;
    p += kStandardPosition.length;
    if (!LineDigits(&p, position) || FirstBytes<kStandardLength.length>(EightBytes(p)) != kStandardLength.bytes) {
        return false;
    }
    p += kStandardLength.length;
    if (!LineDigits(&p, length)) return false;
    *at = p;
    return true;
}

// The values of the line as most writers write it, `pg="3" pos="120"
// len="2"/>`, in their places, and *at moved to the quote after the last;
// or false, with values written before the line failed.
inline bool StandardHitValues(const char** at, std::uint32_t* page, std::uint32_t* position,
                              std::uint32_t* length) {
    const char* p = *at;
    if (FirstBytes<kStandardPage.length>(EightBytes(p)) != kStandardPage.bytes) return false;
    p += kStandardPage.length;
    if (!LineDigits(&p, page) || !StandardPositionAndLength(&p, position, length)) return false;
    *at = p;
    return true;
}

// The same line with its end, `"/>` and the line break: *at moved to the
// line break.
inline bool StandardHitLine(const char** at, std::int32_t values[3]) {
    const char* p = *at;
    std::uint32_t page = 0, position = 0, length = 0;
    if (!StandardHitValues(&p, &page, &position, &length) ||
        FirstBytes<kStandardEnd.length>(EightBytes(p)) != kStandardEnd.bytes) {
        return false;
    }
    p += kStandardEnd.length;
    if (*p != '\n' && *p != '\r') return false;
    values[kHitPage] = static_cast<std::int32_t>(page);
    values[kHitPosition] = static_cast<std::int32_t>(position);
    values[kHitLength] = static_cast<std::int32_t>(length);
    *at = p;
    return true;
}

// Whether the tag in hand may go on in the common form: its word has
// attributes to come, no name waits for its value, no piece of a word is
// held back, and one space follows the word.
inline bool CommonLineMayFollow(const FileReading* r, Word tagWord) {
    return tagWord.text[tagWord.length - 1] != '>' && !r->pageMark && !r->positionMark && !r->lengthMark &&
           r->words.nextPiece == nullptr && TokenizerInHand(&r->words.tokenizer) == ' ';
}

// The rest of a hit tag in the common form, from the character in hand on,
// read as ReadPlainHitTag reads it; false, with nothing changed, for any
// other form.
inline bool ReadCommonHitLine(FileReading* r, Word tagWord) {
    WordSource& source = r->words;
    if (!CommonLineMayFollow(r, tagWord)) return false;
    const char* at = source.cursor;
    std::int32_t values[] = {kNoPage, -1, 0};  // page, position, length
    // A standard line takes three attributes, each within kCommonLineMost.
    const bool standard = source.filled - at >= 3 * kCommonLineMost && StandardHitLine(&at, values);
    while (!standard) {
        if (!CommonLineFits(r, at)) return false;
        const HitValue value = CommonHitName(&at);
        if (value == kNoHitValue) return false;
        const bool quoted = *at == '"';
        at += quoted ? 1 : 0;
        std::uint32_t number = 0;
        if (!LineDigits(&at, &number)) return false;
        if (quoted && *at++ != '"') return false;
        values[value] = static_cast<std::int32_t>(number);
        if (*at == ' ') {
            ++at;
            if (*at != '/' && *at != '>') continue;
        }
        // The tag's end, and the end of its line. Unquoted, the value and
        // the end make one word ("2/>" or "2>"), of which the word-by-word
        // reading takes the number as well.
        if (*at == '/') {
            if (at[1] != '>') return false;
            at += 2;
        } else if (*at == '>') {
            ++at;
        } else {
            return false;
        }
        if (*at != '\n' && *at != '\r') return false;
        break;
    }
    TokenizerResumeAt(&source.tokenizer, &source.cursor, const_cast<char*>(at));
    r->hitPage = values[kHitPage];
    r->hitPosition = values[kHitPosition];
    r->hitLength = values[kHitLength];
    return true;
}

// After a hit tag's line: the next line's tag word when the line is the
// next hit tag in the common form ("<loc " after the line break and any
// indentation), taken as NextPlainHitTagWord takes it; false, with nothing
// changed, for anything else.
inline bool NextCommonHitTagWord(FileReading* r, Word* tagWord) {
    WordSource& source = r->words;
    char* at = source.cursor;
    const std::int32_t c = TokenizerInHand(&source.tokenizer);
    if (c == '\r' && *at == '\n') {
        ++at;
    } else if (c != '\n') {
        return false;
    }
    while (*at == ' ' || *at == '\t') ++at;
    if (!CommonLineFits(r, at) || FirstBytes<kStandardTag.length>(EightBytes(at)) != kStandardTag.bytes) {
        return false;
    }
    constexpr std::size_t kTagWordLength = kStandardTag.length - 1;
    TokenizerTakeWordEndingAt(&source.tokenizer, &source.cursor, at + kTagWordLength);
    source.wordEnd = at + kTagWordLength;
    *tagWord = {at, kTagWordLength};
    return true;
}

// ---- Runs of standard lines ----------------------------------------------------------
//
// A file is mostly standard lines, one after another, each the next hit of
// its page or the first of the next page. The untraced reading takes such a
// run in one pass: each line read as StandardHitLine reads it, the next
// line's tag word found as NextCommonHitTagWord finds it, the hits of one
// page whose positions ascend held together and handed to the list at once
// (HighlightListAddRun, which grows a page's array once for them), and the
// tokenizer set once, after the last line, where the line-by-line reading
// leaves it. The list ends as that reading leaves it. A line whose values
// make no hit hands over the hits held before it, so that what becomes of
// the lines is settled in their order. Traced, the run is read the same
// way; what became of each line is reported once the list has its hit, or
// at once for a line that makes none.

// How many hits are held before they go to the list.
constexpr std::uint32_t kRunMost = 256;

// Where the next line's tag word "<loc " stands, when it follows the line
// break at `at` ("\n" or "\r\n") and any indentation, kCommonLineMost
// bytes or more before the text's end; null otherwise.
inline const char* NextStandardTag(const char* at, const char* end) {
    if (*at == '\r' && at[1] == '\n') {
        ++at;
    } else if (*at != '\n') {
        return nullptr;
    }
    ++at;
    while (at != end && (*at == ' ' || *at == '\t')) ++at;
    if (end - at < kCommonLineMost || FirstBytes<kStandardTag.length>(EightBytes(at)) != kStandardTag.bytes) {
        return nullptr;
    }
    return at;
}

// What a traced run keeps of a line held until its hit goes to the list.
struct HeldLine {
    TagPlace tag;
    std::uint32_t page;
};

// A line's tag word, at `tag` in the value, as its note names it.
inline TagPlace LineTag(const char* tag, const char* value) {
    return TagPlace{static_cast<std::uint32_t>(tag - value), kStandardTag.length - 1};
}

// The values of a line, in the record, for its note.
inline void SetLineValues(FileReading* r, std::uint32_t page, std::uint32_t position, std::uint32_t length) {
    r->hitPage = static_cast<std::int32_t>(page);
    r->hitPosition = static_cast<std::int32_t>(position);
    r->hitLength = static_cast<std::int32_t>(length);
}

inline ReaderHitOutcome OutcomeOf(RunHitOutcome outcome) {
    switch (outcome) {
        case RunHitOutcome::kStored:
            return ReaderHitOutcome::kAdded;
        case RunHitOutcome::kAlreadyHeld:
            return ReaderHitOutcome::kAlreadyThere;
        case RunHitOutcome::kNotStored:
            break;
    }
    return ReaderHitOutcome::kNotStored;
}

// The hits held, handed to the list; traced, what became of each reported
// at its line, in the lines' order.
template <bool Traced>
void HandOverRun(FileReading* r, std::uint32_t page, const HitRange* run, std::uint32_t count,
                 const HeldLine* lines) {
    if constexpr (Traced) {
        RunHitOutcome outcomes[kRunMost];
        HighlightListAddRun(r->list, static_cast<std::int32_t>(page), run, count, outcomes);
        for (std::uint32_t k = 0; k < count; ++k) {
            SetLineValues(r, lines[k].page, run[k].position, run[k].length);
            NoteHitEnd(r, lines[k].tag, OutcomeOf(outcomes[k]));
        }
    } else {
        HighlightListAddRun(r->list, static_cast<std::int32_t>(page), run, count);
    }
}

// The hit tag in hand and the standard lines after it, read as one run;
// false, with nothing changed, when the tag in hand is no standard line.
// The hits go to the list from here, so the record's values of the current
// hit tag, which each tag's reading sets afresh, are left as they were
// (traced, they are each line's, for its note).
template <bool Traced>
bool ReadStandardHitRun(FileReading* r, Word tagWord) {
    WordSource& source = r->words;
    if (!CommonLineMayFollow(r, tagWord)) return false;
    // The run is read in the value, where the copy would hold the same bytes
    // (the reading has written nothing there yet), so they need not be
    // copied; the tokenizer goes on in the copy after the last line.
    const char* const value = source.value;
    const char* const end = value + (source.end - source.copy);
    const char* at = value + (source.cursor - source.copy);
    const char* lineEnd = nullptr;  // the line break after the last line read
    const char* tag = value + (tagWord.text - source.copy);
    const char* lastTag = tag;
    std::uint32_t page = 0, position = 0, length = 0;
    HitRange run[kRunMost];
    std::uint32_t held = 0;
    std::uint32_t runPage = 0;
    std::uint32_t runLast = 0;  // the position of the last hit held
    HeldLine lines[Traced ? kRunMost : 1];  // traced, the held lines' tags
    // The last line's page number and the quote after it, as eight bytes
    // masked to their length, when they fit: a line of the same page, most
    // lines, is told by one comparison instead of a number read. None at
    // first: no bytes masked to one can equal 0x100.
    std::uint64_t pageText = 0x100;
    std::uint64_t pageMask = 0xFF;
    std::ptrdiff_t pageDigits = 0;
    // No NUL ends the value: every look stays within 3 * kCommonLineMost
    // bytes of a line's start (ten digits at the most for a value), or of
    // the next tag, which the indentation before it may not pass the end
    // to reach.
    while (end - at >= 3 * kCommonLineMost) {
        const char* p = at;
        if (FirstBytes<kStandardPage.length>(EightBytes(p)) != kStandardPage.bytes) break;
        p += kStandardPage.length;
        if ((EightBytes(p) & pageMask) == pageText) {
            p += pageDigits;
        } else {
            const char* const digits = p;
            if (!LineDigits(&p, &page)) break;
            pageDigits = p - digits;
            const bool fits = pageDigits < 8;
            pageMask = fits ? ~std::uint64_t{0} >> (8 * (7 - pageDigits)) : 0xFF;
            pageText = fits ? EightBytes(digits) & pageMask : 0x100;
        }
        if (!StandardPositionAndLength(&p, &position, &length)) break;
        // The line's end and the next line's tag word: mostly `"/>`, a line
        // feed and "<loc " straight after it.
        const char* next;
        if (EightBytes(p) == kStandardEndAndTag.bytes && p[8] == ' ') {
            next = p + kStandardEnd.length + 1;
        } else {
            if (FirstBytes<kStandardEnd.length>(EightBytes(p)) != kStandardEnd.bytes ||
                (p[kStandardEnd.length] != '\n' && p[kStandardEnd.length] != '\r')) {
                break;
            }
            next = NextStandardTag(p + kStandardEnd.length, end);
        }
        lineEnd = p + kStandardEnd.length;
        lastTag = tag;
        // Of a standard line only the position or the length can be too large.
        if (position <= std::uint32_t{kLastPosition} && length <= std::uint32_t{kLastLength}) {
            if (held != 0 && (held == kRunMost || page != runPage || position <= runLast)) {
                HandOverRun<Traced>(r, runPage, run, held, lines);
                held = 0;
            }
            runPage = page;
            runLast = position;
            if constexpr (Traced) lines[held] = HeldLine{LineTag(tag, value), page};
            run[held++] = HitRange{static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(length)};
        } else {
            if (held != 0) HandOverRun<Traced>(r, runPage, run, held, lines);
            held = 0;
            if constexpr (Traced) {
                SetLineValues(r, page, position, length);
                NoteHitEnd(r, LineTag(tag, value), ReaderHitOutcome::kOutOfRange);
            }
        }
        if (next == nullptr) break;
        tag = next;
        at = next + kStandardTag.length;
    }
    if (lineEnd == nullptr) return false;
    if (held != 0) HandOverRun<Traced>(r, runPage, run, held, lines);
    char* const resume = source.copy + (lineEnd - value);
    FillWorkingCopy(&source, resume, gCopyFillStep);
    source.wordEnd = source.copy + (lastTag - value) + (kStandardTag.length - 1);
    TokenizerResumeAt(&source.tokenizer, &source.cursor, resume);
    return true;
}

}  // namespace lumiver::hlformat
