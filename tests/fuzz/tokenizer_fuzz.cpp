// The tokenizer on arbitrary bytes: it ends, never reads past the NUL (the
// text lies in a block of exactly its size), hands out tokens that fit their
// kinds and hold at most 250 characters, and gives back the whole text up to
// its first NUL, byte for byte, in order.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "hlfile/tokenizer.h"
#include "tokenizer_support.h"

namespace {

using namespace lumiver;
using lumiver::test::DocumentedOtherByte;
using lumiver::test::DocumentedSentenceTailByte;
using lumiver::test::DocumentedSpaceByte;
using lumiver::test::DocumentedWordByte;

// Runs the tokenizer over one text and judges each token twice: its bytes against the documented
// byte classes for its kind, and its place by joining the tokens and comparing them with the start
// of the text. The loop ends at the empty sentence end, after which further calls must change
// nothing.
constexpr std::size_t kMaxToken = 250;

bool AllOf(const char* text, bool (*test)(unsigned)) {
    for (; *text != '\0'; ++text) {
        // The cast keeps bytes from 0x80 up at 128 to 255 where char is signed.
        if (!test(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

std::size_t CountBreaks(const char* text) {
    std::size_t breaks = 0;
    for (; *text != '\0'; ++text) breaks += *text == '\n' ? 1 : 0;
    return breaks;
}

void CheckTextFitsKind(std::int32_t kind, const char* text) {
    const auto first = static_cast<unsigned char>(text[0]);
    switch (kind) {
        case TokenWord:
            FUZZ_CHECK(DocumentedWordByte(first), "word starting with 0x%02x", first);
            // A word that starts with an apostrophe or an opening parenthesis is held to the rule
            // for its first byte only.
            if (first != '\'' && first != '(') FUZZ_CHECK(AllOf(text, DocumentedWordByte), "word of other bytes");
            break;
        case TokenSpace:
            FUZZ_CHECK(AllOf(text, DocumentedSpaceByte) && CountBreaks(text) == 0, "space token");
            break;
        case TokenLineBreak:
        case TokenParagraphBreak:
            FUZZ_CHECK(AllOf(text, DocumentedSpaceByte), "break of other bytes");
            FUZZ_CHECK(text[std::strlen(text) - 1] == '\n', "break not ending in a line break");
            FUZZ_CHECK(kind == TokenLineBreak ? CountBreaks(text) == 1 : CountBreaks(text) >= 2,
                       "break token of the wrong kind");
            break;
        case TokenSentenceEnd:
            // The tail may be empty, so a lone exclamation mark passes.
            FUZZ_CHECK(first == '!' && AllOf(text + 1, DocumentedSentenceTailByte), "sentence end");
            break;
        case TokenSymbols:
            FUZZ_CHECK(AllOf(text, DocumentedOtherByte), "symbols of other bytes");
            break;
        default:
            FUZZ_CHECK(false, "kind %d", kind);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<char[]> buffer = lumiver_fuzz::ExactCopy(input);
    const char* const start = buffer.get();
    // The text ends at its first NUL: five input bytes with a NUL in third place give an end of 2.
    const std::size_t end = std::strlen(start);

    TokenizerState state;
    TokenizerInit(&state);
    const char* cursor = start;
    std::string joined;
    // Every token but the final empty one takes at least one character.
    std::size_t calls = 0;
    for (;; ++calls) {
        // Two bytes need at most two tokens and the final empty one, calls 0 to 2; the bound
        // allows one more.
        FUZZ_CHECK(calls <= end + 1, "no end after %zu calls on %zu bytes", calls, end);
        char* text = nullptr;
        const std::int32_t kind = TokenizerNext(&state, &text, &cursor);
        FUZZ_CHECK(cursor >= start && cursor <= start + end, "cursor outside the text");
        const std::size_t length = std::strlen(text);
        FUZZ_CHECK(length <= kMaxToken, "token of %zu characters", length);
        // A sentence end in the text has at least its exclamation mark, so only the end of the
        // text gives an empty one.
        if (kind == TokenSentenceEnd && length == 0) break;
        CheckTextFitsKind(kind, text);
        joined.append(text, length);
        // The size is tested first, so memcmp stays inside the text.
        FUZZ_CHECK(joined.size() <= end && std::memcmp(joined.data(), start, joined.size()) == 0,
                   "the tokens do not give back the text");
    }
    // Catches an end reported too early, which the prefix check alone would let through.
    FUZZ_CHECK(joined.size() == end, "%zu of %zu bytes given back", joined.size(), end);
    for (int call = 0; call < 3; ++call) {
        char* text = nullptr;
        FUZZ_CHECK(TokenizerNext(&state, &text, &cursor) == TokenSentenceEnd && text[0] == '\0',
                   "the end did not last");
        FUZZ_CHECK(cursor == start + end, "the cursor left the NUL");
    }
    return 0;
}
