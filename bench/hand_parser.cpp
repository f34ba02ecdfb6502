// The practical limit of the reader: a parser written for the one line
// search engines write, `<loc pg="P" pos="N" len="L"/>`, and nothing else.
// It reads the text in place, checks each line against that form byte by
// byte with no character classes, converts the three numbers as it passes
// them, and skips any other line to its end. It knows no format rule, no
// unit, no error; what it does is about the least any reader of these
// files must do, so the reader is measured against it.
#include <cstring>
#include <string>
#include <vector>

#include "bench_viewer.h"

namespace lumiver::bench {
namespace {

// The digits at *cursor as a number, the cursor moved past them; false when
// there are none.
inline bool Number(const char** cursor, std::uint32_t* value) {
    const char* p = *cursor;
    std::uint32_t v = 0;
    unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit > 9) return false;
    do {
        v = v * 10 + digit;
        digit = static_cast<unsigned char>(*++p) - '0';
    } while (digit <= 9);
    *value = v;
    *cursor = p;
    return true;
}

inline bool Literal(const char** cursor, const char* text, std::size_t length) {
    if (std::memcmp(*cursor, text, length) != 0) return false;
    *cursor += length;
    return true;
}

// `text` must end with a NUL (std::string's c_str), which stops every
// comparison and number at the end.
void ParseCommonLines(const char* text, const char* end, std::vector<GeneratedHit>* hits) {
    const char* p = text;
    while (p < end) {
        const char* q = p;
        std::uint32_t page = 0, position = 0, length = 0;
        if (end - p >= 27 && Literal(&q, "<loc pg=\"", 9) && Number(&q, &page) && Literal(&q, "\" pos=\"", 7) &&
            Number(&q, &position) && Literal(&q, "\" len=\"", 7) && Number(&q, &length) && Literal(&q, "\"/>\n", 4)) {
            hits->push_back({static_cast<std::int32_t>(page), static_cast<std::uint16_t>(position),
                             static_cast<std::uint16_t>(length)});
            p = q;
            continue;
        }
        const void* line = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (line == nullptr) break;
        p = static_cast<const char*>(line) + 1;
    }
}

void HandParserFile(benchmark::State& state) {
    std::vector<GeneratedHit> expected;
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    std::vector<GeneratedHit> hits;
    for (auto _ : state) {
        hits = {};
        ParseCommonLines(text.c_str(), text.c_str() + text.size(), &hits);
        benchmark::DoNotOptimize(hits.data());
    }
    if (!SameHits(hits, expected)) state.SkipWithError("the hand-written parser collected other hits");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(HandParserFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

}  // namespace
}  // namespace lumiver::bench
