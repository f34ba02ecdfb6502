// Helpers shared by the tokenizer tests: running a text through the
// tokenizer, the character classes of the highlight file format written out
// the way the format lists them, independently of the tokenizer's table, and
// random texts that stress its rules.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hlfile/tokenizer.h"

namespace lumiver::test {

struct Token {
    std::int32_t kind;
    std::string text;

    bool operator==(const Token& other) const = default;
};

inline const char* KindName(std::int32_t kind) {
    switch (kind) {
        case TokenParagraphBreak: return "ParagraphBreak";
        case TokenSentenceEnd: return "SentenceEnd";
        case TokenWord: return "Word";
        case TokenSymbols: return "Symbols";
        case TokenLineBreak: return "LineBreak";
        case TokenSpace: return "Space";
        default: return "?";
    }
}

// Bytes outside printable ASCII show as \xNN so that a failing token is legible.
inline std::string Visible(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

inline void PrintTo(const Token& token, std::ostream* os) {
    *os << KindName(token.kind) << " \"" << Visible(token.text) << "\" (" << token.text.size()
        << ")";
}

// The byte classes as the format documents them.
inline bool DocumentedWordByte(unsigned byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    if (byte != 0 && std::string_view("`'?-*{}<>._#&()/").find(static_cast<char>(byte)) !=
                         std::string_view::npos) {
        return true;
    }
    return byte == 0x14 || byte == 0x15 || (byte >= 0x80 && byte <= 0xA5) ||
           (byte >= 0xB5 && byte <= 0xB8) || byte == 0xBD || byte == 0xBE || byte == 0xC6 ||
           byte == 0xC7 || (byte >= 0xCF && byte <= 0xD8) || (byte >= 0xE0 && byte <= 0xED);
}

inline bool DocumentedSpaceByte(unsigned byte) {
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20;
}

// What may follow the "!" of a sentence end inside the same token.
inline bool DocumentedSentenceTailByte(unsigned byte) {
    return byte == '.' || byte == '?' || byte == '!' || byte == ' ' || byte == '\t';
}

inline bool DocumentedOtherByte(unsigned byte) {
    return byte != 0 && byte != '!' && !DocumentedWordByte(byte) && !DocumentedSpaceByte(byte);
}

// Tokens of a text up to the first empty sentence end, which marks its end.
// The call count is capped so that a tokenizer that never ends fails instead
// of hanging.
struct Run {
    std::vector<Token> tokens;
    bool ended = false;
};

inline Run TokenizeAll(const char* text, std::size_t maxCalls) {
    Run run;
    TokenizerState state;
    TokenizerInit(&state);
    const char* cursor = text;
    for (std::size_t call = 0; call < maxCalls; ++call) {
        char* out = nullptr;
        const std::int32_t kind = TokenizerNext(&state, &out, &cursor);
        if (kind == TokenSentenceEnd && out[0] == '\0') {
            run.ended = true;
            return run;
        }
        run.tokens.push_back(Token{kind, out});
    }
    return run;
}

// A random text from an alphabet that stresses the tokenizer's rules: quotes
// and parentheses that open and close quoted words, white space of every
// kind with line breaks (held-back indentation), sentence marks and long
// runs of them after "!", symbols, tags, bytes above 0x7F, runs long enough
// to cross the 250 limit, and now and then a NUL with text after it that
// must never be read. Up to maxRuns runs of one character each.
inline std::string RandomText(std::uint32_t seed, std::uint32_t maxRuns) {
    std::mt19937 random(seed);
    // Below bound, from the engine's raw output, which the standard fixes for
    // every platform; the distributions are left to each library.
    const auto draw = [&random](std::uint32_t bound) {
        return static_cast<std::uint32_t>(random() % bound);
    };
    static const char kAlphabet[] = {'\'', '"', '(', ')', '\n', ' ', '\t', '\r', '!', '.', '?', '=',
                                     'a',  'Z', '7', '<', '>',  '/', '#',  '\v', '-', ';', '+', '`'};
    std::string text;
    const std::uint32_t runs = draw(maxRuns);
    for (std::uint32_t run = 0; run < runs; ++run) {
        char ch = 0;
        const std::uint32_t pick = draw(64);
        if (pick < 44) {
            ch = kAlphabet[pick % sizeof kAlphabet];
        } else if (pick < 60) {
            ch = static_cast<char>(0x80 + draw(0x80));
        } else if (pick < 63) {
            ch = static_cast<char>(0x01 + draw(0x7F));
        } else {
            ch = '\0';
        }
        // Mostly short runs, now and then one long enough to be cut.
        const std::uint32_t length = draw(10) == 0 ? 200 + draw(400) : 1 + draw(3);
        text.append(length, ch);
    }
    return text;
}

}  // namespace lumiver::test
