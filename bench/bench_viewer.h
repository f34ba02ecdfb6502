// What every benchmark stands on: the plug-in's core bound in-process to a
// reference viewer, as the unit suites bind it, and the highlight files the
// benchmarks read, generated here rather than downloaded.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace lumiver::bench {

// A reference viewer with the core bound to it. The viewer logs every call
// and allocation request; benchmarks call KeepLogShort between iterations so
// that the log does not grow without end. Its allocator hands out blocks
// without the test pattern it otherwise writes into fresh memory.
class BenchViewer {
public:
    BenchViewer();
    orvhost::Host& host() { return host_; }
    // Clears the log when it has grown long, with the timer stopped.
    void KeepLogShort(benchmark::State& state);
    // Failures and violations the viewer saw, as the benchmark's error.
    bool Healthy(benchmark::State& state);

private:
    orvhost::Host host_;
};

struct GeneratedHit {
    std::int32_t page;
    std::uint16_t position;
    std::uint16_t length;
};

// The pages of generated files and documents: a page of a few hundred
// words, and a common word in it, a few hundred hits a page.
inline constexpr std::uint32_t kWordsPerPage = 600;
inline constexpr std::uint32_t kFileHitsPerPage = 200;

// The hits of a generated file: hitsPerPage ascending positions a page,
// spread over its kWordsPerPage words, pages from 1 on.
std::vector<GeneratedHit> GenerateHits(std::size_t count, std::uint32_t hitsPerPage);

bool SameHits(const std::vector<GeneratedHit>& a, const std::vector<GeneratedHit>& b);

// A highlight file of at least `bytes` bytes, in the form search engines
// write it; it is also well-formed XML, so XML readers take it as it is.
std::string GenerateHighlightFile(std::size_t bytes, std::vector<GeneratedHit>* hits = nullptr);

// The same file without its "</Body>": the reader reads it to its hit list
// and stops at "</XML>" without handing the list to the display, which it
// does at "</Body>".
std::string WithoutBodyEnd(const std::string& file);

// Sizes of the generated files: 1 KB to 10 MB.
inline constexpr std::int64_t kSmallestFile = 1 << 10;
inline constexpr std::int64_t kLargestFile = 10 << 20;

}  // namespace lumiver::bench
