#include "hlfile/tokenizer.h"

#include <cstddef>
#include <cstring>

#include "hlfile/char_classes.h"

namespace lumiver {

static_assert(sizeof(TokenizerState) == 2056, "two 1024-byte buffers, then two 32-bit fields");

namespace {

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

namespace {

// Steps over the tokens that are no word, from the character in hand, c, on;
// gives the first character of the next word, with *text just past it, or 0
// once the text is used up, with *text on its NUL.
[[gnu::always_inline]] inline std::int32_t SkipToWord(std::int32_t c, const char** text) {
    while (!IsWordChar(c)) {
        if (c == 0) return 0;
        if (c == '!') {
            // A sentence end stops at its 250th character, and what follows
            // it then, a "." say, starts a token of its own.
            std::int32_t taken = 1;
            c = TokenizerReadChar(text);
            while (taken < kTokenMaxLength && ContinuesSentenceEnd(c)) {
                ++taken;
                c = TokenizerReadChar(text);
            }
            continue;
        }
        // White space and runs of other characters are cut into tokens of
        // at most 250 characters, but the pieces are of one kind, so only
        // where the whole run ends matters here. Neither takes the NUL, so
        // the cursor steps over them as over the runs of a word.
        const char* at = *text;
        if (IsSpaceChar(c)) {
            while (IsSpaceChar(static_cast<unsigned char>(*at))) ++at;
        } else {
            while (IsSymbolChar(static_cast<unsigned char>(*at))) ++at;
        }
        *text = at;
        c = TokenizerReadChar(text);
    }
    return c;
}

// The character the next call starts with, taken from the state, which is
// left as a fresh call finds it. Held-back white space is a token of its
// own, stepped over; what ended it comes next.
std::int32_t TakePending(TokenizerState* state) {
    std::int32_t c = state->pending;
    if (c == TokenSpace) c = state->pendingAfter;
    state->pending = 0;
    state->pendingAfter = 0;
    return c;
}

}  // namespace

char* TokenizerNextWord(TokenizerState* state, const char** cursor, std::int32_t* length) {
    // The cursor is held here, and the character in hand in c, until a word
    // is found or the text ends; the state is written once, at the end.
    const char* text = *cursor;
    std::int32_t c = TakePending(state);
    if (c == 0) c = TokenizerReadChar(&text);
    c = SkipToWord(c, &text);
    if (c == 0) {
        *cursor = text;
        return nullptr;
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

char* TokenizerNextWordInPlace(TokenizerState* state, char** cursor, std::int32_t* length) {
    const char* text = *cursor;
    std::int32_t c = TakePending(state);
    // A character in hand was the last one read, just before the cursor; the
    // NUL that ended the last word may stand there, so it is put back.
    if (c != 0) {
        (*cursor)[-1] = static_cast<char>(c);
    } else {
        c = TokenizerReadChar(&text);
    }
    c = SkipToWord(c, &text);
    // The text is the caller's and writable; text only walks through it.
    char* at = *cursor + (text - *cursor);
    if (c == 0) {
        *cursor = at;
        return nullptr;
    }
    if (c == '\'' || c == '(') {
        const char* quoted = at;
        char* word = NextQuotedWord(state, &quoted, c, length);
        *cursor = *cursor + (quoted - *cursor);
        return word;
    }
    // The word's first character is the one just read.
    char* const word = at - 1;
    char* const full = word + kTokenMaxLength;
    while (at < full && IsWordChar(static_cast<unsigned char>(*at))) ++at;
    *length = static_cast<std::int32_t>(at - word);
    const std::int32_t after = static_cast<unsigned char>(*at);
    state->pending = after;
    // Past the character that ended the word, as TokenizerReadChar steps,
    // and a NUL over it: the state holds it until the next call.
    if (after != 0) *at++ = '\0';
    *cursor = at;
    return word;
}

std::int32_t TokenizerReadChar(const char** cursor) {
    const std::int32_t c = static_cast<unsigned char>(**cursor);
    if (c != 0) {
        ++*cursor;
    }
    return c;
}

}  // namespace lumiver
