// Splits a NUL-terminated 8-bit text into words, white space, sentence ends
// and runs of other characters. The highlight file reader acts on the words
// alone, so what counts as a word here is the lexical level of the format.
//
// The tokenizer allocates nothing and keeps no globals: everything it holds
// between calls lives in the caller's TokenizerState, and the text is read
// through the caller's cursor, one byte at a time, never past its NUL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hlfile/char_classes.h"

namespace lumiver {

enum TokenKind : std::int32_t {
    TokenParagraphBreak = 301,  // white space with two or more line breaks
    TokenSentenceEnd = 302,     // "!" and what follows it, or "" at the end
    TokenWord = 303,
    TokenSymbols = 304,         // a run of characters of no other class
    TokenLineBreak = 305,       // white space with exactly one line break
    TokenSpace = 306,           // white space without a line break
};

struct TokenizerState {
    // White space that followed the last line break of a break token. It is
    // handed out by the next call as a TokenSpace of its own, so that the
    // indentation of a line never sticks to the break before it.
    char spaceText[1024];
    // The text of the token just handed out. The caller may change it in
    // place; the next call overwrites it.
    char tokenText[1024];
    // What the next call starts with: 0, a fresh character from the text;
    // 1 to 255, the character that ended the previous token; TokenSpace, the
    // held-back text in spaceText.
    std::int32_t pending;
    // While pending is TokenSpace: the character that ended the held-back
    // white space, which becomes pending once spaceText is handed out.
    std::int32_t pendingAfter;
};

// Prepares state for a new text. Only the look-ahead needs clearing: the two
// buffers are written before they are read.
void TokenizerInit(TokenizerState* state);

// TokenizerNext and TokenizerNextWord are not called by the plug-in, which
// reads in place (TokenizerNextWordInPlace). They stay in the module as the
// tokenizer's reference readings: the tests and the benchmark hold the
// in-place reading to them, token by token and word by word.

// Hands out the next token's kind and, in *text, its NUL-terminated text,
// which lies in state and stays valid until the next call with that state.
// At the end of the text every call gives TokenSentenceEnd with "".
std::int32_t TokenizerNext(TokenizerState* state, char** text, const char** cursor);

// The next word: what TokenizerNext hands out for the first TokenWord it
// comes to from here. The tokens of other kinds before it are stepped over
// without being gathered, which is what makes it quicker for a reader that
// acts on words alone. Gives the word's NUL-terminated text, in state as for
// TokenizerNext, and its length in *length; null once the text holds no
// further word. The state is then the one TokenizerNext leaves after that
// word, so the two can be used on one text in turn.
char* TokenizerNextWord(TokenizerState* state, const char** cursor, std::int32_t* length);

// TokenizerNextWord for a text the caller lets the tokenizer write to: the
// word is handed out where it stands in the text instead of being copied
// into state, ended there by a NUL written over the character after it,
// which the state holds and the next call puts back. A quoted word, which
// may run over what the text holds around it, is gathered into state as by
// TokenizerNextWord. The words, lengths and states are those of
// TokenizerNextWord; the text is as it was but for the NUL after the word
// last handed out, as long as nothing else reads the text with that state
// between the calls.
char* TokenizerNextWordInPlace(TokenizerState* state, char** cursor, std::int32_t* length);

// The state's look-ahead, which is all that decides where the next call
// starts: saved before a call and restored, it lets a reader take the same
// word again from the same cursor (after the text there was filled
// further, say). The buffers need no saving: they are written before they
// are read.
struct TokenizerMark {
    std::int32_t pending;
    std::int32_t pendingAfter;
};

inline TokenizerMark TokenizerSave(const TokenizerState* state) { return {state->pending, state->pendingAfter}; }

inline void TokenizerRestore(TokenizerState* state, TokenizerMark mark) {
    state->pending = mark.pending;
    state->pendingAfter = mark.pendingAfter;
}

// What the next call starts with, as `pending` holds it: 0, a fresh
// character from the text (none is in hand: after a word, the text's end
// ended it); 1 to 255, the character that ended the last token, read from
// the text and in hand; TokenSpace, held-back white space.
inline std::int32_t TokenizerInHand(const TokenizerState* state) { return state->pending; }

// Reading ahead by hand, for a reader that knows the shape of what comes
// after a word and reads it byte by byte itself, between two calls of
// TokenizerNextWordInPlace on one state. A look starts where the next call
// would start; the reader moves it on through the text and then either
// resumes the tokenizer where the look stands, or drops the look, which
// leaves the state and the text as they were.
struct TokenizerLook {
    std::int32_t c;  // the character in hand, 0 to 255 (0: the text's end)
    char* at;        // just past it
};

// Where the next call would start: false when white space is held back,
// which the next call hands out first.
inline bool TokenizerLookAhead(const TokenizerState* state, char* cursor, TokenizerLook* look) {
    if (state->pending == TokenSpace) return false;
    look->c = state->pending;
    look->at = cursor;
    return true;
}

// The look moves on to the next character that is not a separator of words:
// over white space and runs of other characters, but not over the "!" that
// opens a sentence end, nor past the text's end.
inline void TokenizerLookSkipSeparators(TokenizerLook* look) {
    std::int32_t c = look->c;
    char* at = look->at;
    while ((kCharClasses[static_cast<std::size_t>(c)] & (ClassSpace | ClassSymbol)) != 0) {
        c = static_cast<unsigned char>(*at++);
    }
    look->c = c;
    look->at = at;
}

// Resume after what the reader read by hand: the next call starts with the
// character at next, as if the tokenizer had read the text up to it.
inline void TokenizerResumeAt(TokenizerState* state, char** cursor, char* next) {
    const std::int32_t c = static_cast<unsigned char>(*next);
    if (c != 0) ++next;
    state->pending = c;
    state->pendingAfter = 0;
    *cursor = next;
}

// Hands out in place, as TokenizerNextWordInPlace does, the word the reader
// found by hand that ends at end: a NUL over the character there, which is
// not the text's NUL, and the state holding that character.
inline void TokenizerTakeWordEndingAt(TokenizerState* state, char** cursor, char* end) {
    state->pending = static_cast<unsigned char>(*end);
    state->pendingAfter = 0;
    *end++ = '\0';
    *cursor = end;
}

// The byte at *cursor as 0 to 255. The cursor moves one byte on unless it
// stands on the terminating NUL, which it never passes.
std::int32_t TokenizerReadChar(const char** cursor);

}  // namespace lumiver
