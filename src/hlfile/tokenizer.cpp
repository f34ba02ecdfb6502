#include "hlfile/tokenizer.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace lumiver {

static_assert(sizeof(TokenizerState) == 2056, "two 1024-byte buffers, then two 32-bit fields");

namespace {

// A token never holds more than this, so the 1024-byte buffers cannot fill.
constexpr std::int32_t kTokenMaxLength = 250;

// The classes are fixed by the format, not by whatever locale the viewer
// process has set, so they are decided here once, at compile time, instead of
// asking the C library's character tests at run time.
enum CharClass : std::uint8_t {
    ClassWord = 1,
    ClassSpace = 2,
    ClassSentenceMark = 4,
    // What a run of other characters goes on over: no word character, no
    // white space, no "!" and not the NUL.
    ClassSymbol = 8,
};

struct ByteRange {
    unsigned char first;
    unsigned char last;
};

// Letters and digits as the "C" locale has them, and the bytes that hold the
// non-ASCII Latin letters and a few signs in code page 850.
constexpr ByteRange kWordRanges[] = {
    {'A', 'Z'}, {'a', 'z'}, {'0', '9'},   {0x14, 0x15}, {0x80, 0xA5},
    {0xB5, 0xB8}, {0xBD, 0xBE}, {0xC6, 0xC7}, {0xCF, 0xD8}, {0xE0, 0xED},
};

// Punctuation that stays inside a word: the tag brackets and the solidus make
// "<Body>" and "</XML>" single words, and "#", "." and "-" keep colours,
// numbers and file names whole.
constexpr std::string_view kWordPunctuation = "`'?-*{}<>._#&()/";
static_assert(kWordPunctuation.size() == 16);

constexpr std::string_view kSpaces = "\t\n\v\f\r ";
constexpr std::string_view kSentenceMarks = ".?!";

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
    return classes;
}

constexpr std::array<std::uint8_t, 256> kCharClasses = BuildCharClasses();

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

// What may follow the "!" that opens a sentence end: "!?." and "! ." close
// one sentence, not several.
constexpr bool ContinuesSentenceEnd(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & ClassSentenceMark) != 0 || c == ' ' ||
           c == '\t';
}

// The token being gathered in state->tokenText.
struct Gather {
    TokenizerState* state;
    const char** cursor;
    std::int32_t length;
};

void Append(Gather* gather, std::int32_t c) {
    gather->state->tokenText[gather->length] = static_cast<char>(c);
    ++gather->length;
}

// Appends the bytes at the cursor while `continues` holds for them and the
// token has room, then reads the byte that ends the run. No byte of a run is
// the NUL, so the cursor steps over them without the test that holds it on
// the NUL: read through TokenizerReadChar, each step would wait for the
// byte before it to be loaded and tested, and that chain, not the work per
// byte, would set the pace.
template <typename Continues>
std::int32_t AppendRunThenRead(Gather* gather, Continues continues) {
    char* const out = gather->state->tokenText;
    const char* text = *gather->cursor;
    std::int32_t length = gather->length;
    while (length < kTokenMaxLength && continues(static_cast<unsigned char>(*text))) {
        out[length++] = *text++;
    }
    gather->length = length;
    *gather->cursor = text;
    return TokenizerReadChar(gather->cursor);
}

// A word that opens with an apostrophe or "(" is quoted: it runs over white
// space and punctuation until its closing character is followed by something
// that cannot continue a word. Returns the character that ended the word.
std::int32_t GatherWord(Gather* gather, std::int32_t c) {
    std::int32_t closer = 0;
    if (c == '\'') {
        closer = '\'';
    } else if (c == '(') {
        closer = ')';
    }
    if (closer == 0) {
        Append(gather, c);
        return AppendRunThenRead(gather, IsWordChar);
    }
    // Whether the character just appended closes the quoted word. The
    // decision waits for the next character, so no byte is looked at twice.
    bool closerAppended = false;
    for (;;) {
        Append(gather, c);
        c = TokenizerReadChar(gather->cursor);
        if (gather->length >= kTokenMaxLength) {
            return c;
        }
        // An unclosed quote ends with the text, not with its 250th byte.
        if (c == 0 || (closerAppended && !IsWordChar(c))) {
            return c;
        }
        closerAppended = c == closer;
    }
}

// White space after the last line break is held back in spaceText and the
// break token ends at that line break. Returns the kind of the break token.
std::int32_t GatherLineBreaks(Gather* gather, std::int32_t c) {
    TokenizerState* const state = gather->state;
    Append(gather, c);
    std::int32_t afterLastBreak = gather->length;
    bool several = false;
    c = TokenizerReadChar(gather->cursor);
    while (IsSpaceChar(c) && gather->length < kTokenMaxLength) {
        Append(gather, c);
        if (c == '\n') {
            afterLastBreak = gather->length;
            several = true;
        }
        c = TokenizerReadChar(gather->cursor);
    }
    const std::int32_t heldBack = gather->length - afterLastBreak;
    if (heldBack > 0) {
        std::memcpy(state->spaceText, state->tokenText + afterLastBreak,
                    static_cast<std::size_t>(heldBack));
        state->spaceText[heldBack] = '\0';
        state->pending = TokenSpace;
        state->pendingAfter = c;
        gather->length = afterLastBreak;
    } else {
        state->pending = c;
    }
    return several ? TokenParagraphBreak : TokenLineBreak;
}

// Returns the token's kind; every path but a break with held-back white space
// leaves the character that ended the token in state->pending.
std::int32_t GatherToken(Gather* gather, std::int32_t c) {
    TokenizerState* const state = gather->state;
    if (IsWordChar(c)) {
        state->pending = GatherWord(gather, c);
        return TokenWord;
    }
    if (c == '\n') {
        return GatherLineBreaks(gather, c);
    }
    if (IsSpaceChar(c)) {
        for (;;) {
            Append(gather, c);
            c = TokenizerReadChar(gather->cursor);
            if (!IsSpaceChar(c) || gather->length >= kTokenMaxLength) {
                break;
            }
            // The blanks before a line break belong to the break token.
            if (c == '\n') {
                return GatherLineBreaks(gather, c);
            }
        }
        state->pending = c;
        return TokenSpace;
    }
    if (c == 0) {
        // The end of the text: nothing to read on, the cursor stays on the NUL.
        state->pending = 0;
        return TokenSentenceEnd;
    }
    if (c == '!') {
        Append(gather, c);
        c = TokenizerReadChar(gather->cursor);
        while (gather->length < kTokenMaxLength && ContinuesSentenceEnd(c)) {
            Append(gather, c);
            c = TokenizerReadChar(gather->cursor);
        }
        state->pending = c;
        return TokenSentenceEnd;
    }
    Append(gather, c);
    state->pending = AppendRunThenRead(gather, IsSymbolChar);
    return TokenSymbols;
}

}  // namespace

void TokenizerInit(TokenizerState* state) {
    state->pending = 0;
    state->pendingAfter = 0;
}

std::int32_t TokenizerNext(TokenizerState* state, char** text, const char** cursor) {
    std::int32_t c = 0;
    if (state->pending != 0) {
        c = state->pending;
        state->pending = state->pendingAfter;
        state->pendingAfter = 0;
        if (c == TokenSpace) {
            *text = state->spaceText;
            return TokenSpace;
        }
    } else {
        c = TokenizerReadChar(cursor);
    }
    Gather gather{state, cursor, 0};
    const std::int32_t kind = GatherToken(&gather, c);
    state->tokenText[gather.length] = '\0';
    *text = state->tokenText;
    return kind;
}

namespace {

// TokenizerNextWord's way with a quoted word, which it leaves to GatherWord;
// kept apart so that the common word's path stays short.
[[gnu::noinline]] char* NextQuotedWord(TokenizerState* state, const char** cursor, std::int32_t c,
                                       std::int32_t* length) {
    Gather gather{state, cursor, 0};
    state->pending = GatherWord(&gather, c);
    state->tokenText[gather.length] = '\0';
    *length = gather.length;
    return state->tokenText;
}

}  // namespace

char* TokenizerNextWord(TokenizerState* state, const char** cursor, std::int32_t* length) {
    // The cursor is held here, and the character in hand in c, until a word
    // is found or the text ends; the state is written once, at the end.
    const char* text = *cursor;
    std::int32_t c = state->pending;
    // Held-back white space is a token of its own, stepped over; what ended
    // it comes next.
    if (c == TokenSpace) c = state->pendingAfter;
    state->pending = 0;
    state->pendingAfter = 0;
    if (c == 0) c = TokenizerReadChar(&text);
    while (!IsWordChar(c)) {
        if (c == 0) {
            *cursor = text;
            return nullptr;
        }
        if (c == '!') {
            // A sentence end stops at its 250th character, and what follows
            // it then, a "." say, starts a token of its own.
            std::int32_t taken = 1;
            c = TokenizerReadChar(&text);
            while (taken < kTokenMaxLength && ContinuesSentenceEnd(c)) {
                ++taken;
                c = TokenizerReadChar(&text);
            }
            continue;
        }
        // White space and runs of other characters are cut into tokens of
        // at most 250 characters, but the pieces are of one kind, so only
        // where the whole run ends matters here. Neither takes the NUL, so
        // the cursor steps over them as over the runs of a word.
        if (IsSpaceChar(c)) {
            while (IsSpaceChar(static_cast<unsigned char>(*text))) ++text;
        } else {
            while (IsSymbolChar(static_cast<unsigned char>(*text))) ++text;
        }
        c = TokenizerReadChar(&text);
    }
    if (c == '\'' || c == '(') {
        *cursor = text;
        return NextQuotedWord(state, cursor, c, length);
    }
    // GatherWord's run, written out with the cursor in hand.
    char* const out = state->tokenText;
    char* const full = out + kTokenMaxLength;
    char* end = out;
    *end++ = static_cast<char>(c);
    while (end < full && IsWordChar(static_cast<unsigned char>(*text))) *end++ = *text++;
    *end = '\0';
    state->pending = TokenizerReadChar(&text);
    *cursor = text;
    *length = static_cast<std::int32_t>(end - out);
    return out;
}

std::int32_t TokenizerReadChar(const char** cursor) {
    const std::int32_t c = static_cast<unsigned char>(**cursor);
    if (c != 0) {
        ++*cursor;
    }
    return c;
}

}  // namespace lumiver
