// TokenizerNextWord against TokenizerNext: on any text it hands out the words
// TokenizerNext hands out, in order, with the same state after each, so the
// two can be used on one text in turn. TokenizerNextWordInPlace hands out the
// same words where they stand in the text, which it leaves as it was but for
// the NUL after the last word.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lumiver_test.h"
#include "tokenizer_support.h"

namespace lumiver::test {
namespace {

struct Taken {
    bool word = false;  // false: the text holds no further word
    std::string text;
    std::int32_t pending = 0;
    std::int32_t pendingAfter = 0;
    std::ptrdiff_t consumed = 0;
};

// TokenizerNext until a word, as a reader of words takes them: the text is
// used up once the cursor stands on the NUL with nothing held back.
Taken NextWordByTokens(TokenizerState* state, const char** cursor, const char* start) {
    Taken taken;
    for (;;) {
        if (**cursor == '\0' && state->pending == 0) break;
        char* text = nullptr;
        if (TokenizerNext(state, &text, cursor) == TokenWord) {
            taken.word = true;
            taken.text = text;
            break;
        }
    }
    taken.pending = state->pending;
    taken.pendingAfter = state->pendingAfter;
    taken.consumed = *cursor - start;
    return taken;
}

Taken NextWordDirect(TokenizerState* state, const char** cursor, const char* start) {
    Taken taken;
    std::int32_t length = -1;
    if (char* text = TokenizerNextWord(state, cursor, &length)) {
        taken.word = true;
        taken.text = text;
        EXPECT_EQ(static_cast<std::size_t>(length), taken.text.size());
    }
    taken.pending = state->pending;
    taken.pendingAfter = state->pendingAfter;
    taken.consumed = *cursor - start;
    return taken;
}

// The same through TokenizerNextWordInPlace, on a text it may write to:
// where the word stands (in the text, or in the state for a quoted word),
// and that the text is unchanged but for the NUL after that word.
Taken NextWordInPlace(TokenizerState* state, char** cursor, char* start, const std::vector<char>& original) {
    Taken taken;
    std::int32_t length = -1;
    if (char* text = TokenizerNextWordInPlace(state, cursor, &length)) {
        taken.word = true;
        taken.text.assign(text, static_cast<std::size_t>(length));
        EXPECT_EQ(text[length], '\0');
        const bool quoted = text[0] == '\'' || text[0] == '(';
        if (quoted) {
            EXPECT_EQ(text, state->tokenText);
        } else {
            EXPECT_TRUE(text >= start && text + length < start + original.size());
            EXPECT_EQ(0, std::memcmp(text, &original[static_cast<std::size_t>(text - start)],
                                     static_cast<std::size_t>(length)));
        }
        for (std::size_t k = 0; k < original.size(); ++k) {
            const bool nulAfterWord = !quoted && start + k == text + length;
            if (!nulAfterWord && start[k] != original[k]) {
                ADD_FAILURE() << "the text changed at " << k;
                break;
            }
        }
    }
    taken.pending = state->pending;
    taken.pendingAfter = state->pendingAfter;
    taken.consumed = *cursor - start;
    return taken;
}

void ExpectSame(const Taken& direct, const Taken& byTokens) {
    EXPECT_EQ(direct.word, byTokens.word);
    EXPECT_EQ(Visible(direct.text), Visible(byTokens.text));
    EXPECT_EQ(direct.pending, byTokens.pending);
    EXPECT_EQ(direct.pendingAfter, byTokens.pendingAfter);
    EXPECT_EQ(direct.consumed, byTokens.consumed);
}

TEST(TokenizerWords, RandomTextsGiveTheWordsOfTheTokenStream) {
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string input = RandomText(seed, 80);
        // Exactly the text and its NUL, so that reading past the end trips
        // the address sanitizer.
        std::vector<char> a(input.begin(), input.end());
        a.push_back('\0');
        std::vector<char> b = a;
        std::vector<char> c = a;
        TokenizerState byTokens;
        TokenizerState direct;
        TokenizerState inPlace;
        TokenizerInit(&byTokens);
        TokenizerInit(&direct);
        TokenizerInit(&inPlace);
        const char* cursorA = a.data();
        const char* cursorB = b.data();
        char* cursorC = c.data();
        for (std::size_t word = 0;; ++word) {
            SCOPED_TRACE("word " + std::to_string(word));
            const Taken want = NextWordByTokens(&byTokens, &cursorA, a.data());
            const Taken got = NextWordDirect(&direct, &cursorB, b.data());
            ExpectSame(got, want);
            const Taken gotInPlace = NextWordInPlace(&inPlace, &cursorC, c.data(), a);
            ExpectSame(gotInPlace, want);
            if (HasFailure()) return;
            if (!want.word) break;
        }
        EXPECT_EQ(c, a) << "the text used up is as it was";
        // Once used up, it stays so.
        const Taken again = NextWordDirect(&direct, &cursorB, b.data());
        EXPECT_FALSE(again.word);
        EXPECT_EQ(again.consumed, static_cast<std::ptrdiff_t>(std::strlen(b.data())));
        if (HasFailure()) return;
    }
}

TEST(TokenizerWords, MixedWithTokenizerNextOnOneText) {
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string input = RandomText(seed + 50000, 80);
        std::vector<char> a(input.begin(), input.end());
        a.push_back('\0');
        std::vector<char> b = a;
        TokenizerState byTokens;
        TokenizerState mixed;
        TokenizerInit(&byTokens);
        TokenizerInit(&mixed);
        const char* cursorA = a.data();
        const char* cursorB = b.data();
        std::mt19937 choose(seed);
        for (std::size_t word = 0;; ++word) {
            SCOPED_TRACE("word " + std::to_string(word));
            const Taken want = NextWordByTokens(&byTokens, &cursorA, a.data());
            const Taken got = choose() % 2 == 0 ? NextWordDirect(&mixed, &cursorB, b.data())
                                                : NextWordByTokens(&mixed, &cursorB, b.data());
            ExpectSame(got, want);
            if (HasFailure()) return;
            if (!want.word) break;
        }
    }
}

TEST(TokenizerWords, WhereWordsStartAfterOtherTokens) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \n\t ", {}},
        {"<loc pg=\"1\" pos=\"7\" len=\"2\"/>\n", {"<loc", "pg", "1", "pos", "7", "len", "2", "/>"}},
        // What follows a "!" in a sentence end is no word, up to its 250th
        // character.
        {"!?.x !. y", {"x", "y"}},
        {"\n\n   indented", {"indented"}},
        {"=5", {"5"}},
        {"'quoted words' (and more) here", {"'quoted words'", "(and more)", "here"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Visible(c.text));
        TokenizerState state;
        TokenizerInit(&state);
        const char* cursor = c.text;
        std::vector<std::string> words;
        std::int32_t length = 0;
        while (char* word = TokenizerNextWord(&state, &cursor, &length)) words.emplace_back(word, length);
        EXPECT_EQ(words, c.words);
    }
    // A sentence end of 250 characters ends there; the "." after it is a word.
    const std::string longEnd = "!" + std::string(249, '.') + ".a";
    TokenizerState state;
    TokenizerInit(&state);
    const char* cursor = longEnd.c_str();
    std::int32_t length = 0;
    char* word = TokenizerNextWord(&state, &cursor, &length);
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, ".a");
    EXPECT_EQ(TokenizerNextWord(&state, &cursor, &length), nullptr);
}

}  // namespace
}  // namespace lumiver::test
