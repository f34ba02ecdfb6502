// Splits a NUL-terminated 8-bit text into words, white space, sentence ends
// and runs of other characters. The highlight file reader acts on the words
// alone, so what counts as a word here is the lexical level of the format.
//
// The tokenizer allocates nothing and keeps no globals: everything it holds
// between calls lives in the caller's TokenizerState, and the text is read
// through the caller's cursor, one byte at a time, never past its NUL.
#pragma once

#include <cstdint>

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

// The byte at *cursor as 0 to 255. The cursor moves one byte on unless it
// stands on the terminating NUL, which it never passes.
std::int32_t TokenizerReadChar(const char** cursor);

}  // namespace lumiver
