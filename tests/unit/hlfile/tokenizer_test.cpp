/*
 * Feeds fixed texts through the tokenizer and compares the tokens that come out, both kind and
 * text, with lists written by hand. Most texts live in one table that a parameterised test walks;
 * separate tests cover single-byte reading, a token buffer overwritten by the caller, and a state
 * reused for a second text. In the tests that fetch tokens, TokenizerInit comes first, and then
 * the same state and cursor go into successive TokenizerNext calls, because read-ahead characters
 * wait in the state between calls.
 */
#include "hlfile/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tokenizer_support.h"

namespace lumiver::test {
namespace {

// One row of the table. The end of the text, an empty sentence end, is not listed in the row,
// since the test checks it for each row by itself.
struct TokenCase {
    const char* name;
    // A std::string rather than a char pointer, so that a row can carry a NUL with bytes after it.
    std::string input;
    // Its size also sets how many calls the test makes before it looks for the end.
    std::vector<Token> expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing row, with
// control and high bytes shown as \xNN.
void PrintTo(const TokenCase& tokenCase, std::ostream* os) {
    *os << tokenCase.name << ": \"" << Visible(tokenCase.input) << "\"";
}

// These short builders keep the rows readable, and the kind is fixed by the name used.
Token Word(std::string text) { return {TokenWord, std::move(text)}; }
Token Space(std::string text) { return {TokenSpace, std::move(text)}; }
Token Symbols(std::string text) { return {TokenSymbols, std::move(text)}; }
Token LineBreak(std::string text) { return {TokenLineBreak, std::move(text)}; }
Token ParagraphBreak(std::string text) { return {TokenParagraphBreak, std::move(text)}; }
Token SentenceEnd(std::string text) { return {TokenSentenceEnd, std::move(text)}; }

// The parentheses matter: with braces the list constructor would be preferred, and it takes count
// as a character, not as a length.
std::string Repeat(std::size_t count, char ch) { return std::string(count, ch); }

// Rows near the limit follow from 250 characters per token. "!" and 300 full stops make 301
// characters: the first token takes "!" and 249 stops, and the 51 left over start anew as a word,
// because a full stop is a word byte. A line break and 260 blanks share one limit, so 1 + 249 are
// used up and 11 blanks follow as a second space token.
std::vector<TokenCase> TokenCases() {
    const std::string a250 = Repeat(250, 'a');
    return {
        // Attribute values, sentences and white space.
        {"ValueInQuotesAfterEquals", "color=\"#FF00FF\" ",
         {Word("color"), Symbols("=\""), Word("#FF00FF"), Symbols("\""), Space(" ")}},
        {"ExclamationEndsSentence", "Hello world!",
         {Word("Hello"), Space(" "), Word("world"), SentenceEnd("!")}},
        {"FullStopStaysInWord", "end. Next", {Word("end."), Space(" "), Word("Next")}},
        {"BlanksBeforeBreakJoinIt", "x  \t\n", {Word("x"), LineBreak("  \t\n")}},
        {"IndentAfterBreakHeldBack", "\n  x", {LineBreak("\n"), Space("  "), Word("x")}},
        {"ThreeBreaksOneParagraph", "\n\n\n", {ParagraphBreak("\n\n\n")}},
        {"ParagraphEndsAtLastBreak", "\n \n  y",
         {ParagraphBreak("\n \n"), Space("  "), Word("y")}},
        {"HeldBackSpaceAtEndOfText", "x\n  ", {Word("x"), LineBreak("\n"), Space("  ")}},
        {"HeldBackSpaceBeforeExclamation", "\n !", {LineBreak("\n"), Space(" "), SentenceEnd("!")}},
        {"CarriageReturnIsPlainSpace", "a\r\nb\r\n\r\nc",
         {Word("a"), LineBreak("\r\n"), Word("b"), ParagraphBreak("\r\n\r\n"), Word("c")}},
        {"OtherSpaceCharacters", "\v\f x", {Space("\v\f "), Word("x")}},
        {"SymbolsThenBreak", "= \n", {Symbols("="), LineBreak(" \n")}},
        {"SymbolsEndAtTab", "=\tx", {Symbols("="), Space("\t"), Word("x")}},
        {"SentenceEndRun", "!? x", {SentenceEnd("!? "), Word("x")}},
        {"SentenceEndTakesTabsAndMarks", "!\t.?!x", {SentenceEnd("!\t.?!"), Word("x")}},
        {"ExclamationInsideWord", "a!b", {Word("a"), SentenceEnd("!"), Word("b")}},
        {"SymbolsBeforeExclamation", "\"!", {Symbols("\""), SentenceEnd("!")}},
        {"PlusSeparates", "len=+5", {Word("len"), Symbols("=+"), Word("5")}},

        // Quoted words.
        {"QuotedWord", "'rock' n", {Word("'rock'"), Space(" "), Word("n")}},
        {"QuoteClosedBeforeWordCharRunsOn", "'a'b c", {Word("'a'b c")}},
        {"ParenthesisedWord", "(a b) c", {Word("(a b)"), Space(" "), Word("c")}},
        {"InnerApostropheIsPlain", "don't", {Word("don't")}},
        {"FirstClosingBeforeNonWordEnds", "(x) y)", {Word("(x)"), Space(" "), Word("y)")}},
        {"ClosingBeforeWordCharDoesNotEnd", "(a)b) c", {Word("(a)b)"), Space(" "), Word("c")}},
        {"QuotedWordAtEndOfText", "'a'", {Word("'a'")}},
        {"EmptyQuotedWord", "''!", {Word("''"), SentenceEnd("!")}},
        {"UnclosedQuoteRunsToEnd", "'a b\n!c", {Word("'a b\n!c")}},
        {"OpeningQuoteAlone", "'", {Word("'")}},
        {"OpeningQuoteDoesNotClose", "' a' b", {Word("' a'"), Space(" "), Word("b")}},

        // Limits: a run longer than 250 is cut and the rest starts anew. (A
        // literal is made a string before + : GCC 12 at -O3 warns falsely,
        // -Wrestrict, about a literal added to a string.)
        {"LongWordCut", Repeat(300, 'a'), {Word(a250), Word(Repeat(50, 'a'))}},
        {"LongQuotedWordCutEndsQuote", std::string("'") + Repeat(249, 'a') + " b",
         {Word(std::string("'") + Repeat(249, 'a')), Space(" "), Word("b")}},
        {"LongSpaceCut", Repeat(260, ' '), {Space(Repeat(250, ' ')), Space(Repeat(10, ' '))}},
        {"LongSymbolsCut", Repeat(260, '='),
         {Symbols(Repeat(250, '=')), Symbols(Repeat(10, '='))}},
        {"LongSentenceEndCut", std::string("!") + Repeat(300, '.'),
         {SentenceEnd(std::string("!") + Repeat(249, '.')), Word(Repeat(51, '.'))}},
        {"BreakFillingTheLimit", Repeat(249, ' ') + "\n\n",
         {LineBreak(Repeat(249, ' ') + "\n"), LineBreak("\n")}},
        {"LongIndentCut", std::string("\n") + Repeat(260, ' ') + "x",
         {LineBreak("\n"), Space(Repeat(249, ' ')), Space(Repeat(11, ' ')), Word("x")}},

        // Bytes above 0x7F and control bytes that count as letters.
        {"HighBytes", "\x14\x15\x80\xA5\xA6\xB4\xB5\xEE\xED",
         {Word("\x14\x15\x80\xA5"), Symbols("\xA6\xB4"), Word("\xB5"), Symbols("\xEE"),
          Word("\xED")}},
        {"NulEndsText", std::string("x\0y", 3), {Word("x")}},
        {"EmptyText", "", {}},

        // The highlight file's own words.
        {"ByteOrderMarkIsSymbols", "\xEF\xBB\xBF<XML>", {Symbols("\xEF\xBB\xBF"), Word("<XML>")}},
        {"HeaderTouchingBody", "<XML><Body>\n", {Word("<XML><Body>"), LineBreak("\n")}},
        {"TagTouchingNextTag", "</loc><loc pg=1",
         {Word("</loc><loc"), Space(" "), Word("pg"), Symbols("="), Word("1")}},
        {"AttributesInQuotesClosedBySolidus", "<loc pg=\"2\" pos=\"5\" len=\"1\"/>",
         {Word("<loc"), Space(" "), Word("pg"), Symbols("=\""), Word("2"), Symbols("\""),
          Space(" "), Word("pos"), Symbols("=\""), Word("5"), Symbols("\""), Space(" "),
          Word("len"), Symbols("=\""), Word("1"), Symbols("\""), Word("/>")}},
        {"BodyTagAttributes", "<Body Units=words color=#FFFF00 mode=active version=2>",
         {Word("<Body"), Space(" "), Word("Units"), Symbols("="), Word("words"), Space(" "),
          Word("color"), Symbols("="), Word("#FFFF00"), Space(" "), Word("mode"), Symbols("="),
          Word("active"), Space(" "), Word("version"), Symbols("="), Word("2>")}},
        {"XmlDeclaration", "<?xml version=\"1.0\"?>",
         {Word("<?xml"), Space(" "), Word("version"), Symbols("=\""), Word("1.0"),
          Symbols("\""), Word("?>")}},
        {"CommentWordsAreWords", "<!-- <loc pg=1> -->",
         {Word("<"), SentenceEnd("!"), Word("--"), Space(" "), Word("<loc"), Space(" "),
          Word("pg"), Symbols("="), Word("1>"), Space(" "), Word("-->")}},
        {"QuotedValueIsNotADelimiter", "pos='5 6'>", {Word("pos"), Symbols("="), Word("'5 6'>")}},
    };
}

// Carries no set-up of its own; the state is built inside the test body, so rows cannot affect
// each other.
class TokenTable : public ::testing::TestWithParam<TokenCase> {};

// The text sits in a block of exactly its own size, so a read past the NUL is
// caught by the address sanitizer; the NUL case leaves bytes after it that a
// tokenizer reading on would hand out.
TEST_P(TokenTable, GivesTheTokensThenEndsForGood) {
    const TokenCase& tokenCase = GetParam();
    std::vector<char> text(tokenCase.input.begin(), tokenCase.input.end());
    text.push_back('\0');
    // Measured to the first NUL, not to the end of the block: for "x\0y" the block holds 4 bytes
    // but end is 1, and the cursor must stop there.
    const std::size_t end = std::strlen(text.data());

    TokenizerState state;
    TokenizerInit(&state);
    const char* cursor = text.data();
    std::vector<Token> got;
    // A tokenizer that ends too early puts an empty sentence end into got and fails the
    // comparison; one that has tokens left over fails the end checks below.
    for (std::size_t call = 0; call < tokenCase.expected.size(); ++call) {
        char* out = nullptr;
        const std::int32_t kind = TokenizerNext(&state, &out, &cursor);
        got.push_back(Token{kind, out});
    }
    EXPECT_EQ(got, tokenCase.expected);

    // The kind alone does not mark the end, as a real "!" has the same one; the empty text does.
    // Repeating the call shows that the end is lasting and that the cursor never steps past the
    // NUL.
    for (int call = 0; call < 3; ++call) {
        char* out = nullptr;
        EXPECT_EQ(TokenizerNext(&state, &out, &cursor), TokenSentenceEnd) << "call " << call;
        EXPECT_STREQ(out, "") << "call " << call;
        EXPECT_EQ(cursor, text.data() + end) << "call " << call;
    }
}

INSTANTIATE_TEST_SUITE_P(Tokenizer, TokenTable, ::testing::ValuesIn(TokenCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& tokenInfo) {
                             // Row names become part of the test names, so each must be unique and
                             // made of characters GoogleTest accepts there, such as letters and
                             // digits.
                             return std::string(tokenInfo.param.name);
                         });

TEST(TokenizerReadChar, GivesUnsignedBytesAndStopsOnTheNul) {
    // Split in two because a hex escape takes in as many hex digits as follow, so "\xFFa" would be
    // read as one escape.
    const char text[] = "\xFF" "a";
    const char* cursor = text;
    // Where char is signed, a byte passed on without conversion would arrive here as -1.
    EXPECT_EQ(TokenizerReadChar(&cursor), 255);
    EXPECT_EQ(TokenizerReadChar(&cursor), 'a');
    EXPECT_EQ(TokenizerReadChar(&cursor), 0);
    // A second read at the NUL gives 0 again and leaves the cursor on it, at text + 2.
    EXPECT_EQ(TokenizerReadChar(&cursor), 0);
    EXPECT_EQ(cursor, text + 2);
}

// The reader cuts the ">" off a word in place; later tokens, the held-back
// indentation among them, must not be built from the token buffer's old text.
TEST(TokenizerNext, TextChangedInPlaceDoesNotAlterLaterTokens) {
    const char text[] = "<loc>\n  x>";
    TokenizerState state;
    TokenizerInit(&state);
    const char* cursor = text;
    std::vector<Token> got;
    for (int call = 0; call < 4; ++call) {
        char* out = nullptr;
        const std::int32_t kind = TokenizerNext(&state, &out, &cursor);
        // The copy into the Token must come before the overwrite, or got would hold the altered
        // text.
        got.push_back(Token{kind, out});
        // Overwrites the characters but keeps the NUL. After the line break is returned, the two
        // blanks behind it are still held back; if they were taken from this buffer, the next
        // token would show ">" in their place.
        std::memset(out, '>', std::strlen(out));
    }
    const std::vector<Token> expected = {Word("<loc>"), LineBreak("\n"), Space("  "), Word("x>")};
    EXPECT_EQ(got, expected);
}

// A state reused for a second text must forget what the first left pending:
// a read-ahead character and held-back indentation alike.
TEST(TokenizerInit, ForgetsWhatThePreviousTextLeftPending) {
    struct Case {
        const char* first;
        int tokensTaken;
    };
    // Taking "ab" means having read the "!" that ends it, so that one character is left over. In
    // the second text the two tokens taken are "x" and the line break, which leaves three blanks
    // held back.
    const Case cases[] = {{"ab!", 1}, {"x\n   ", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TokenizerState state;
        // Filling the state with non-zero bytes keeps TokenizerInit from passing merely because
        // the memory happened to be zero.
        std::memset(&state, 0x5A, sizeof state);
        TokenizerInit(&state);
        const char* cursor = c.first;
        char* out = nullptr;
        for (int call = 0; call < c.tokensTaken; ++call) {
            TokenizerNext(&state, &out, &cursor);
        }
        // Guards the test itself: with nothing pending there would be nothing to forget, and the
        // checks below would prove little.
        ASSERT_NE(state.pending, 0);

        TokenizerInit(&state);
        const char second[] = "next";
        // TokenizerInit receives only the state, so the caller has to point the cursor at the new
        // text.
        cursor = second;
        // A leftover would come out first, as a sentence end for the first case or as a space for
        // the second.
        EXPECT_EQ(TokenizerNext(&state, &out, &cursor), TokenWord);
        EXPECT_STREQ(out, "next");
    }
}

}  // namespace
}  // namespace lumiver::test
