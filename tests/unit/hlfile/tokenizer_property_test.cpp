// Random texts from an alphabet that stresses the tokenizer's rules: quotes
// and parentheses that open and close quoted words, white space of every kind,
// sentence marks, symbols, bytes above 0x7F, long runs that cross the 250
// limit, and NUL bytes with text after them that must never be read.
#include "hlfile/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tokenizer_support.h"

namespace lumiver::test {
namespace {

constexpr std::size_t kMaxToken = 250;

bool AllOf(const std::string& text, std::size_t from, bool (*test)(unsigned)) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!test(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::size_t CountBreaks(const std::string& text) {
    std::size_t breaks = 0;
    for (const char ch : text) {
        breaks += ch == '\n' ? 1 : 0;
    }
    return breaks;
}

unsigned Byte(char ch) { return static_cast<unsigned char>(ch); }

// What a token's text must look like for its kind.
void ExpectTextFitsKind(const Token& token) {
    const std::string& text = token.text;
    ASSERT_FALSE(text.empty());
    switch (token.kind) {
        case TokenWord:
            EXPECT_TRUE(DocumentedWordByte(Byte(text[0])));
            if (text[0] != '\'' && text[0] != '(') {
                EXPECT_TRUE(AllOf(text, 0, DocumentedWordByte));
            }
            break;
        case TokenSpace:
            EXPECT_TRUE(AllOf(text, 0, DocumentedSpaceByte));
            EXPECT_EQ(CountBreaks(text), 0u);
            break;
        case TokenLineBreak:
        case TokenParagraphBreak:
            EXPECT_TRUE(AllOf(text, 0, DocumentedSpaceByte));
            EXPECT_EQ(text.back(), '\n');
            if (token.kind == TokenLineBreak) {
                EXPECT_EQ(CountBreaks(text), 1u);
            } else {
                EXPECT_GE(CountBreaks(text), 2u);
            }
            break;
        case TokenSentenceEnd:
            EXPECT_EQ(text[0], '!');
            EXPECT_TRUE(AllOf(text, 1, DocumentedSentenceTailByte));
            break;
        case TokenSymbols:
            EXPECT_TRUE(AllOf(text, 0, DocumentedOtherByte));
            break;
        default:
            ADD_FAILURE() << "kind " << token.kind;
    }
}

// A quoted word ends at the first closing character that is followed by
// something that cannot continue a word, or at the end of the text.
void ExpectQuotedWordEndsAtFirstClose(const Token& token, bool lastToken) {
    const std::string& text = token.text;
    if (token.kind != TokenWord || (text[0] != '\'' && text[0] != '(') ||
        text.size() == kMaxToken) {
        return;
    }
    const char closer = text[0] == '(' ? ')' : '\'';
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == closer) {
            EXPECT_TRUE(DocumentedWordByte(Byte(text[i + 1]))) << "closed at " << i;
        }
    }
    if (!lastToken) {
        EXPECT_EQ(text.back(), closer);
    }
}

// A token stops short of 250 characters only where the next character cannot
// continue it. White space after a final line break is the one exception: it
// is split off as a space token, and a break and its split-off space share
// the 250 characters.
void ExpectMaximal(const std::vector<Token>& tokens, std::size_t i) {
    const Token& token = tokens[i];
    if (i + 1 == tokens.size()) {
        return;
    }
    const unsigned next = Byte(tokens[i + 1].text[0]);
    const bool afterBreak = i > 0 && (tokens[i - 1].kind == TokenLineBreak ||
                                      tokens[i - 1].kind == TokenParagraphBreak);
    if (token.text.size() == kMaxToken ||
        (token.kind == TokenSpace && afterBreak &&
         tokens[i - 1].text.size() + token.text.size() == kMaxToken)) {
        return;
    }
    switch (token.kind) {
        case TokenWord:
            EXPECT_FALSE(DocumentedWordByte(next));
            break;
        case TokenSpace:
            EXPECT_FALSE(DocumentedSpaceByte(next));
            break;
        case TokenLineBreak:
        case TokenParagraphBreak:
            if (DocumentedSpaceByte(next)) {
                EXPECT_EQ(tokens[i + 1].kind, TokenSpace);
            }
            break;
        case TokenSentenceEnd:
            EXPECT_FALSE(DocumentedSentenceTailByte(next));
            break;
        case TokenSymbols:
            EXPECT_FALSE(DocumentedOtherByte(next));
            break;
        default:
            break;
    }
}

// Characters taken from the text but not yet handed out: at most the one that
// ended the last token, or the held-back white space and the one after it.
std::size_t HeldBack(const TokenizerState& state) {
    if (state.pending == TokenSpace) {
        return std::strlen(state.spaceText) + (state.pendingAfter != 0 ? 1 : 0);
    }
    return state.pending != 0 ? 1 : 0;
}

TEST(TokenizerProperty, RandomTextsComeBackWholeInWellFormedTokens) {
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string input = RandomText(seed, 60);
        // Exactly the text and its NUL, so that reading past the end trips
        // the address sanitizer.
        std::vector<char> buffer(input.begin(), input.end());
        buffer.push_back('\0');
        const char* const start = buffer.data();
        const std::size_t end = std::strlen(start);
        const std::string expected(start, end);

        TokenizerState state;
        TokenizerInit(&state);
        const char* cursor = start;
        std::vector<Token> tokens;
        std::string joined;
        bool ended = false;
        for (std::size_t call = 0; call <= end + 1 && !ended; ++call) {
            char* out = nullptr;
            const std::int32_t kind = TokenizerNext(&state, &out, &cursor);
            ASSERT_GE(cursor, start);
            ASSERT_LE(cursor, start + end);
            const std::size_t length = std::strlen(out);
            ASSERT_LE(length, kMaxToken);
            if (kind == TokenSentenceEnd && length == 0) {
                ended = true;
                break;
            }
            tokens.push_back(Token{kind, out});
            joined += out;
            ASSERT_EQ(static_cast<std::size_t>(cursor - start), joined.size() + HeldBack(state));
        }
        ASSERT_TRUE(ended) << "no end after " << end + 2 << " calls";
        ASSERT_EQ(Visible(joined), Visible(expected));

        for (std::size_t i = 0; i < tokens.size(); ++i) {
            SCOPED_TRACE("token " + std::to_string(i) + ": " + KindName(tokens[i].kind) + " \"" +
                         Visible(tokens[i].text) + "\"");
            ExpectTextFitsKind(tokens[i]);
            ExpectQuotedWordEndsAtFirstClose(tokens[i], i + 1 == tokens.size());
            ExpectMaximal(tokens, i);
        }

        for (int call = 0; call < 3; ++call) {
            char* out = nullptr;
            ASSERT_EQ(TokenizerNext(&state, &out, &cursor), TokenSentenceEnd);
            ASSERT_STREQ(out, "");
            ASSERT_EQ(cursor, start + end);
        }
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace lumiver::test
