// The hit list: adding hits to one page of 100 to 65519 hits, in ascending
// and in random order, copying a full page and showing it. Per-hit figures
// come from items per second; the table compares the sizes with each other.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench_viewer.h"
#include "boundary/state.h"
#include "display/highlights.h"
#include "highlight_states.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "host/model/documents.h"
#include "host/model/views.h"

namespace lumiver::bench {
namespace {

enum class Order { kAscending, kRandom };

// n distinct positions: 0, 1, 2, ... or a shuffle of the whole 16-bit range
// cut to n, the same in every run.
std::vector<std::uint16_t> Positions(std::size_t n, Order order) {
    std::vector<std::uint16_t> all(65536);
    std::iota(all.begin(), all.end(), std::uint16_t{0});
    if (order == Order::kRandom) {
        std::mt19937 random(15);
        std::shuffle(all.begin(), all.end(), random);
    }
    all.resize(n);
    return all;
}

HighlightList* FillOnePage(const std::vector<std::uint16_t>& positions, std::int32_t page = 1) {
    HighlightList* list = HighlightListCreate(0);
    for (std::uint16_t position : positions) HighlightListAddHit(list, page, position, 1);
    return list;
}

// What the list holds beyond its record, its page array and its hit arrays.
double ExtraBytesPerHit(orvhost::Host& host, const HighlightList* list) {
    std::size_t own = sizeof(HighlightList) + list->pageCapacity * sizeof(PageHits);
    for (std::uint32_t i = 0; i < list->pageCount; ++i) own += list->pages[i].hitCapacity * sizeof(HitRange);
    return static_cast<double>(host.liveBytes() - own) / list->totalHits;
}

void AddHitOnePage(benchmark::State& state, Order order) {
    BenchViewer viewer;
    const std::vector<std::uint16_t> positions = Positions(static_cast<std::size_t>(state.range(0)), order);
    for (auto _ : state) {
        HighlightList* list = FillOnePage(positions);
        benchmark::DoNotOptimize(list->totalHits);
        HighlightListFree(list);
        viewer.KeepLogShort(state);
    }
    HighlightList* list = FillOnePage(positions);
    if (list->totalHits != positions.size()) state.SkipWithError("the list lost hits");
    state.counters["extra_bytes_per_hit"] = ExtraBytesPerHit(viewer.host(), list);
    HighlightListFree(list);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    viewer.Healthy(state);
}
BENCHMARK_CAPTURE(AddHitOnePage, ascending, Order::kAscending)->Arg(100)->Arg(1000)->Arg(10000)->Arg(65519);
BENCHMARK_CAPTURE(AddHitOnePage, random, Order::kRandom)->Arg(100)->Arg(1000)->Arg(10000)->Arg(65519);

void CopyFullPage(benchmark::State& state) {
    BenchViewer viewer;
    HighlightList* source = FillOnePage(Positions(kMaxHitsPerPage, Order::kRandom));
    for (auto _ : state) {
        HighlightList* copy = HighlightListCopy(source);
        benchmark::DoNotOptimize(copy);
        if (copy == nullptr) {
            state.SkipWithError("the copy failed");
            break;
        }
        HighlightListFree(copy);
        viewer.KeepLogShort(state);
    }
    HighlightListFree(source);
    state.SetItemsProcessed(state.iterations() * kMaxHitsPerPage);
    viewer.Healthy(state);
}
BENCHMARK(CopyFullPage);

// Setting a full page's hits on a document view and showing them: the list
// copied into the view's state and the words selected by the document model,
// on a page wide enough to hold 65536 words.
void ShowFullPage(benchmark::State& state) {
    BenchViewer viewer;
    orvhost::Host& host = viewer.host();
    orvhost::SyntheticDocument description;
    description.pages = {orvhost::NumberedWords(65536)};
    description.pageWidth = 30000;
    description.pageHeight = 2000;
    HighlightList* list = FillOnePage(Positions(kMaxHitsPerPage, Order::kRandom), 0);

    for (auto _ : state) {
        state.PauseTiming();
        // The document model keeps every selection until its document
        // closes, so each round gets a document of its own.
        Document document = host.documents().open(description);
        DocView view = host.views().open(document);
        state.ResumeTiming();

        std::optional<Bool16> shown = orvhost::CallPlugin(&HighlightsShowWords, view,
                                                          static_cast<const HighlightList*>(list), HostCallback{},
                                                          HostCallback{}, Bool16{0},
                                                          static_cast<const ViewerColor*>(nullptr), std::uint16_t{2});

        state.PauseTiming();
        if (!shown.has_value() || *shown != 1) state.SkipWithError("the hits were not shown");
        test::DropStates();
        host.views().close(view);
        host.documents().close(document);
        host.clearLog();
        state.ResumeTiming();
    }
    HighlightListFree(list);
    state.SetItemsProcessed(state.iterations() * kMaxHitsPerPage);
    viewer.Healthy(state);
}
BENCHMARK(ShowFullPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumiver::bench
