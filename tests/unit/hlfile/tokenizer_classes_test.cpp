// Every byte falls in the class the format gives it, and stays there whatever
// locale the viewer process has set: the format's classes are those of the
// "C" locale, not those of the locale in force.
#include "hlfile/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tokenizer_support.h"

namespace lumiver::test {
namespace {

// How the tokenizer treats one byte, seen from outside: the kind of the token
// the byte starts on its own, and whether it continues a sentence end after
// "!". Together these tell all the classes apart.
struct ByteBehaviour {
    std::int32_t kindAlone;
    bool continuesSentenceEnd;

    bool operator==(const ByteBehaviour& other) const = default;
};

void PrintTo(const ByteBehaviour& behaviour, std::ostream* os) {
    *os << KindName(behaviour.kindAlone)
        << (behaviour.continuesSentenceEnd ? ", continues \"!\"" : "");
}

std::int32_t FirstKind(const char* text, std::string* firstText) {
    TokenizerState state;
    TokenizerInit(&state);
    const char* cursor = text;
    char* out = nullptr;
    const std::int32_t kind = TokenizerNext(&state, &out, &cursor);
    *firstText = out;
    return kind;
}

ByteBehaviour Observe(unsigned byte) {
    const char alone[] = {static_cast<char>(byte), '\0'};
    const char afterMark[] = {'!', static_cast<char>(byte), '\0'};
    std::string first;
    ByteBehaviour behaviour{};
    behaviour.kindAlone = FirstKind(alone, &first);
    behaviour.continuesSentenceEnd =
        FirstKind(afterMark, &first) == TokenSentenceEnd && first.size() == 2;
    return behaviour;
}

std::vector<ByteBehaviour> ObserveAllBytes() {
    std::vector<ByteBehaviour> all;
    for (unsigned byte = 1; byte < 256; ++byte) {
        all.push_back(Observe(byte));
    }
    return all;
}

std::int32_t DocumentedKindAlone(unsigned byte) {
    if (DocumentedWordByte(byte)) {
        return TokenWord;
    }
    if (byte == '\n') {
        return TokenLineBreak;
    }
    if (DocumentedSpaceByte(byte)) {
        return TokenSpace;
    }
    if (byte == '!') {
        return TokenSentenceEnd;
    }
    return TokenSymbols;
}

TEST(TokenizerClasses, EveryByteHasItsDocumentedClass) {
    const std::vector<ByteBehaviour> observed = ObserveAllBytes();
    for (unsigned byte = 1; byte < 256; ++byte) {
        const ByteBehaviour expected{DocumentedKindAlone(byte), DocumentedSentenceTailByte(byte)};
        const ByteBehaviour& got = observed[byte - 1];
        EXPECT_EQ(got.kindAlone, expected.kindAlone)
            << "byte 0x" << std::hex << byte << " alone: " << KindName(got.kindAlone);
        EXPECT_EQ(got.continuesSentenceEnd, expected.continuesSentenceEnd)
            << "byte 0x" << std::hex << byte << " after \"!\"";
    }
}

class TokenizerUnderLocale : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// Bytes whose letter or space test in the current locale differs from "C":
// where there are any, a tokenizer that asked the C library would go wrong.
int BytesClassedDifferently(const std::vector<bool>& alphaInC, const std::vector<bool>& spaceInC) {
    int differing = 0;
    for (unsigned byte = 1; byte < 256; ++byte) {
        const bool alpha = std::isalpha(static_cast<int>(byte)) != 0;
        const bool space = std::isspace(static_cast<int>(byte)) != 0;
        differing += (alpha != alphaInC[byte] || space != spaceInC[byte]) ? 1 : 0;
    }
    return differing;
}

TEST_F(TokenizerUnderLocale, ClassesStayThoseOfTheCLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::vector<ByteBehaviour> inC = ObserveAllBytes();
    std::vector<bool> alphaInC(256);
    std::vector<bool> spaceInC(256);
    for (unsigned byte = 1; byte < 256; ++byte) {
        alphaInC[byte] = std::isalpha(static_cast<int>(byte)) != 0;
        spaceInC[byte] = std::isspace(static_cast<int>(byte)) != 0;
    }

    // Latin-1 and UTF-8 locales as POSIX systems and the Windows C runtime
    // name them, and whatever the environment selects.
    const char* const candidates[] = {
        "",
        "C.UTF-8",
        "C.utf8",
        "en_US.UTF-8",
        "en_US.ISO-8859-1",
        "de_DE.ISO-8859-1",
        "fr_FR.ISO-8859-1",
        "English_United States.1252",
        ".1252",
        ".850",
        ".UTF8",
    };
    std::vector<std::string> tried;
    for (const char* name : candidates) {
        const char* set = std::setlocale(LC_ALL, name);
        if (set == nullptr) {
            continue;
        }
        const std::string actual = set;
        std::setlocale(LC_ALL, "C");
        if (actual == "C" || actual == "POSIX" ||
            std::find(tried.begin(), tried.end(), actual) != tried.end()) {
            continue;
        }
        tried.push_back(actual);
        ASSERT_NE(std::setlocale(LC_ALL, actual.c_str()), nullptr);
        SCOPED_TRACE("locale \"" + actual + "\"");
        std::printf("[ locale   ] %s: %d bytes classed differently by the C library\n",
                    actual.c_str(), BytesClassedDifferently(alphaInC, spaceInC));
        const std::vector<ByteBehaviour> inLocale = ObserveAllBytes();
        for (unsigned byte = 1; byte < 256; ++byte) {
            EXPECT_EQ(inLocale[byte - 1], inC[byte - 1]) << "byte 0x" << std::hex << byte;
        }
        std::setlocale(LC_ALL, "C");
    }
    if (tried.empty()) {
        GTEST_SKIP() << "no Latin-1 or UTF-8 locale can be set here";
    }
}

}  // namespace
}  // namespace lumiver::test
