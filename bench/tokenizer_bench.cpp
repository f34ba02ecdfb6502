// The tokenizer over highlight files of 1 KB to 10 MB, against memchr over
// the same bytes: the floor of any scan that looks at every byte.
#include <cstring>
#include <string>

#include "bench_viewer.h"
#include "hlfile/tokenizer.h"

namespace lumiver::bench {
namespace {

void TokenizeFile(benchmark::State& state) {
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)));
    TokenizerState tokenizer;
    for (auto _ : state) {
        TokenizerInit(&tokenizer);
        const char* cursor = text.c_str();
        std::size_t words = 0;
        while (*cursor != '\0') {
            char* token = nullptr;
            words += TokenizerNext(&tokenizer, &token, &cursor) == TokenWord;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(TokenizeFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

void MemchrFile(benchmark::State& state) {
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The terminating NUL, as the tokenizer's end of text.
        const void* end = std::memchr(text.c_str(), 0, text.size() + 1);
        benchmark::DoNotOptimize(end);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(MemchrFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

}  // namespace
}  // namespace lumiver::bench
