/*
 * Sets up the viewer that benchmarks run against and generates their input. The constructor must
 * bind the plug-in before a benchmark calls into it; KeepLogShort then runs between iterations,
 * and Healthy turns what the viewer recorded into a benchmark error. Hit lists and highlight files
 * both come from NthHit, a pure function of the index, so every run sees the same data.
 */
#include "bench_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "boundary/state.h"
#include "shell/handshake.h"

namespace lumiver::bench {

BenchViewer::BenchViewer() {
    using namespace orvanne;
    // What an earlier benchmark left points into its viewer, which is gone.
    ResetPluginState();
    SetupRecord record{kHandshakeVersion, host_.kernel().newExtensionId(),
                       host_.registry().builtinTable("Kernel", kHandshakeVersion), nullptr};
    std::optional<Bool16> bound = orvhost::CallPlugin(host_.kernel(), &lumiver::PluginSetup, kHandshakeVersion, &record);
    // An empty result and any value but 1 both end the process, since no figure means anything
    // without a bound plug-in.
    if (!bound.has_value() || *bound != 1) std::abort();
    host_.clearLog();
    host_.allocator().fillFreshMemory(false);
}

void BenchViewer::KeepLogShort(benchmark::State& state) {
    // Pausing the timer has a cost of its own, so nothing happens until either count reaches
    // 100000.
    if (host_.log().recordCount() < 100000 && host_.allocator().requests().size() < 100000) return;
    state.PauseTiming();
    host_.clearLog();
    state.ResumeTiming();
}

bool BenchViewer::Healthy(benchmark::State& state) {
    if (!host_.violations().empty()) {
        state.SkipWithError(("viewer saw a violation: " + host_.violations().lines()[0]).c_str());
        return false;
    }
    if (!host_.kernel().escapedFailures().empty()) {
        state.SkipWithError("a failure escaped the plug-in");
        return false;
    }
    return true;
}

namespace {

// Spread over the page the way a common word is: every third word or so,
// over a page of kWordsPerPage words.
GeneratedHit NthHit(std::size_t k, std::uint32_t hitsPerPage) {
    // hitsPerPage must lie in 1 to kWordsPerPage: 0 divides by zero, and more makes the stride 0.
    // With 200 hits the stride is 3, so k = 200 gives page 2, position 0 * 3 + 2 = 2, length 3.
    // The offset stays below the stride, which keeps positions ascending.
    const std::uint32_t stride = kWordsPerPage / hitsPerPage;
    return {static_cast<std::int32_t>(k / hitsPerPage + 1),
            static_cast<std::uint16_t>((k % hitsPerPage) * stride + k % stride),
            static_cast<std::uint16_t>(1 + k % 3)};
}

}  // namespace

std::vector<GeneratedHit> GenerateHits(std::size_t count, std::uint32_t hitsPerPage) {
    std::vector<GeneratedHit> hits;
    hits.reserve(count);
    for (std::size_t k = 0; k < count; ++k) hits.push_back(NthHit(k, hitsPerPage));
    return hits;
}

bool SameHits(const std::vector<GeneratedHit>& a, const std::vector<GeneratedHit>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].page != b[k].page || a[k].position != b[k].position || a[k].length != b[k].length) return false;
    }
    return true;
}

std::string GenerateHighlightFile(std::size_t bytes, std::vector<GeneratedHit>* hits) {
    static const char kHead[] =
        "<XML>\n<Body Units=\"words\" color=\"#FFFF00\" mode=\"active\" version=\"2\">\n<highlights>\n";
    static const char kTail[] = "</highlights>\n</Body>\n</XML>\n";
    std::string text = kHead;
    if (hits != nullptr) hits->clear();
    // The tail counts towards the size, without its NUL, so the file passes `bytes` by less than
    // one line.
    for (std::size_t k = 0; text.size() + sizeof kTail - 1 < bytes; ++k) {
        const GeneratedHit hit = NthHit(k, kFileHitsPerPage);
        char line[80];
        std::snprintf(line, sizeof line, "<loc pg=\"%d\" pos=\"%u\" len=\"%u\"/>\n", hit.page,
                      unsigned{hit.position}, unsigned{hit.length});
        text += line;
        if (hits != nullptr) hits->push_back(hit);
    }
    text += kTail;
    return text;
}

std::string WithoutBodyEnd(const std::string& file) {
    static const char kBodyEnd[] = "</Body>\n";
    std::string text = file;
    const std::size_t at = text.rfind(kBodyEnd);
    // A text without the end tag comes back unchanged.
    if (at != std::string::npos) text.erase(at, sizeof kBodyEnd - 1);
    return text;
}

}  // namespace lumiver::bench
