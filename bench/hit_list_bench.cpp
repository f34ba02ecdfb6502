// The hit list: adding hits to one page of 100 to 65519 hits, in ascending
// and in random order; to many pages, page by page and round robin; copying
// a full page and showing it, and showing a page of a few hundred words
// with its hits spread over it. Per-hit figures come from items per second;
// the table compares the sizes with each other.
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

// What the list holds beyond its record, its page array and its hit arrays:
// the caches beside them.
double ExtraBytesPerHit(orvhost::Host& host, const HighlightList* list) {
    std::size_t own = sizeof(HighlightList) + list->pageCapacity * sizeof(PageHits);
    for (std::uint32_t i = 0; i < list->pageCount; ++i) own += list->pages[i].hitCapacity * sizeof(HitRange);
    return static_cast<double>(host.allocator().liveBytes() - own) / list->totalHits;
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

// Hits on many pages, kHitsEachPage a page at ascending positions: all of a
// page's hits before the next page's (page by page, the order of files), or
// one hit of every page in turn (round robin).
enum class Spread { kPageByPage, kRoundRobin };
constexpr std::uint32_t kHitsEachPage = 16;

struct PageHit {
    std::int32_t page;
    std::uint16_t position;
};

std::vector<PageHit> HitsOnPages(std::uint32_t pages, Spread spread) {
    std::vector<PageHit> hits;
    for (std::uint32_t a = 0; a < (spread == Spread::kPageByPage ? pages : kHitsEachPage); ++a) {
        for (std::uint32_t b = 0; b < (spread == Spread::kPageByPage ? kHitsEachPage : pages); ++b) {
            const std::uint32_t page = spread == Spread::kPageByPage ? a : b;
            const std::uint32_t hit = spread == Spread::kPageByPage ? b : a;
            hits.push_back({static_cast<std::int32_t>(page + 1), static_cast<std::uint16_t>(hit * 3)});
        }
    }
    return hits;
}

HighlightList* FillPages(const std::vector<PageHit>& hits) {
    HighlightList* list = HighlightListCreate(0);
    for (const PageHit& hit : hits) HighlightListAddHit(list, hit.page, hit.position, 1);
    return list;
}

void AddHitPages(benchmark::State& state, Spread spread) {
    BenchViewer viewer;
    const std::vector<PageHit> hits = HitsOnPages(static_cast<std::uint32_t>(state.range(0)), spread);
    for (auto _ : state) {
        HighlightList* list = FillPages(hits);
        benchmark::DoNotOptimize(list->totalHits);
        HighlightListFree(list);
        viewer.KeepLogShort(state);
    }
    HighlightList* list = FillPages(hits);
    if (list->totalHits != hits.size() || list->pageCount != static_cast<std::uint32_t>(state.range(0))) {
        state.SkipWithError("the list lost hits");
    }
    state.counters["extra_bytes_per_hit"] = ExtraBytesPerHit(viewer.host(), list);
    HighlightListFree(list);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hits.size()));
    viewer.Healthy(state);
}
BENCHMARK_CAPTURE(AddHitPages, bypage, Spread::kPageByPage)->Arg(10)->Arg(4000);
BENCHMARK_CAPTURE(AddHitPages, roundrobin, Spread::kRoundRobin)->Arg(4000);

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

        std::optional<Bool16> shown = orvhost::CallPlugin(host.kernel(), &HighlightsShowWords, view,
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

// A page of kWordsPerPage words with kFileHitsPerPage hits spread over it,
// as a generated file has them: shown on a view (the display's copy of the
// list, its state and the document model's selection), and, as the
// baseline, the copy alone.
HighlightList* RealisticPage() {
    HighlightList* list = HighlightListCreate(0);
    for (const GeneratedHit& hit : GenerateHits(kFileHitsPerPage, kFileHitsPerPage)) {
        HighlightListAddHit(list, 0, hit.position, hit.length);
    }
    return list;
}

void ShowPage(benchmark::State& state) {
    BenchViewer viewer;
    orvhost::Host& host = viewer.host();
    orvhost::SyntheticDocument description;
    description.pages = {orvhost::NumberedWords(kWordsPerPage)};
    HighlightList* list = RealisticPage();
    Document document = host.documents().open(description);
    DocView view = host.views().open(document);
    std::int64_t shownOnDocument = 0;
    for (auto _ : state) {
        // The document model keeps every selection until its document
        // closes: a fresh document now and then, with the timer stopped.
        if (++shownOnDocument == 1000) {
            state.PauseTiming();
            test::DropStates();
            host.views().close(view);
            host.documents().close(document);
            document = host.documents().open(description);
            view = host.views().open(document);
            host.clearLog();
            shownOnDocument = 0;
            state.ResumeTiming();
        }
        std::optional<Bool16> shown = orvhost::CallPlugin(host.kernel(), &HighlightsShowWords, view,
                                                          static_cast<const HighlightList*>(list), HostCallback{},
                                                          HostCallback{}, Bool16{0},
                                                          static_cast<const ViewerColor*>(nullptr), std::uint16_t{2});
        if (!shown.has_value() || *shown != 1) {
            state.SkipWithError("the hits were not shown");
            break;
        }
        viewer.KeepLogShort(state);
    }
    test::DropStates();
    host.views().close(view);
    host.documents().close(document);
    HighlightListFree(list);
    state.SetItemsProcessed(state.iterations() * kFileHitsPerPage);
    viewer.Healthy(state);
}
BENCHMARK(ShowPage);

void CopyPage(benchmark::State& state) {
    BenchViewer viewer;
    HighlightList* list = RealisticPage();
    for (auto _ : state) {
        HighlightList* copy = HighlightListCopy(list);
        if (copy == nullptr) {
            state.SkipWithError("the copy failed");
            break;
        }
        HighlightListFree(copy);
        viewer.KeepLogShort(state);
    }
    HighlightListFree(list);
    state.SetItemsProcessed(state.iterations() * kFileHitsPerPage);
    viewer.Healthy(state);
}
BENCHMARK(CopyPage);

}  // namespace
}  // namespace lumiver::bench
