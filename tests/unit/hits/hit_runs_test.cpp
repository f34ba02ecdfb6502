// Runs of one page's hits added together (HighlightListAddRun, what the
// highlight file reader hands a page's hits to the list with): the list
// ends as adding the same hits one by one leaves it, capacities included,
// with fewer requests to the allocator; a refused request leaves out the
// one hit it was for, as the add of that hit would.
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "hits/highlight_list.h"
#include "hits/position_index.h"
#include "hits_support.h"
#include "lumiver_test.h"

namespace lumiver::test {
namespace {

using lumiver_test::CoreTest;

class HitRuns : public CoreTest {};

// The record without its addresses: what two lists built apart can share.
struct Shape {
    std::uint32_t pageCount, pageCapacity, totalHits;
    std::vector<std::int32_t> pages;
    std::vector<std::uint32_t> counts;  // hitCount << 16 | hitCapacity
    std::vector<std::uint32_t> ranges;  // position << 16 | length, every hit in order
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const HighlightList* list) {
    const ListSnapshot s = Snapshot(list);
    Shape shape{s.pageCount, s.pageCapacity, s.totalHits, {}, {}, {}};
    for (const EntrySnapshot& e : s.entries) {
        shape.pages.push_back(e.page);
        shape.counts.push_back(std::uint32_t{e.hitCount} << 16 | e.hitCapacity);
        shape.ranges.insert(shape.ranges.end(), e.ranges.begin(), e.ranges.end());
    }
    return shape;
}

struct HitRun {
    std::int32_t page;
    std::vector<HitRange> hits;
};

// Runs as a reader makes them: mostly a page's next hits, ascending, from a
// few to several hundred (across the 16-hit steps and the size from which a
// page keeps a table of its positions); now and then a new page, a page
// seen before, a run that steps back or repeats a position (which a reader
// does not make, but the list must take).
std::vector<HitRun> RandomRuns(std::mt19937& random, int count) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<HitRun> runs;
    std::map<std::int32_t, int> last;  // each page's last position
    std::int32_t page = pick(-2, 3);
    last[page] = pick(0, 20);
    for (int k = 0; k < count; ++k) {
        HitRun run;
        const int choice = pick(0, 9);
        if (choice < 3) {
            page += pick(1, 3);
            last.emplace(page, pick(0, 20));
        }
        run.page = page;
        if (choice == 3) {
            auto seen = last.begin();
            std::advance(seen, pick(0, static_cast<int>(last.size()) - 1));
            run.page = seen->first;
        }
        int& position = last[run.page];
        const int size = pick(0, 3) == 0 ? pick(100, 700) : pick(1, 40);
        const bool disorderly = pick(0, 5) == 0;
        for (int n = 0; n < size && position < 65000; ++n) {
            position += disorderly && pick(0, 30) == 0 ? -pick(0, 10) : pick(1, 6);
            if (position < 0) position = 0;
            run.hits.push_back(HitRange{static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(pick(1, 4))});
        }
        runs.push_back(run);
    }
    return runs;
}

void AddOneByOne(HighlightList* list, const HitRun& run) {
    for (const HitRange& hit : run.hits) static_cast<void>(HighlightListAddHit(list, run.page, hit.position, hit.length));
}

void AddAsRun(HighlightList* list, const HitRun& run) {
    HighlightListAddRun(list, run.page, run.hits.data(), static_cast<std::uint32_t>(run.hits.size()));
}

TEST_F(HitRuns, ARunLeavesTheListAsItsHitsAddedOneByOneDo) {
    std::mt19937 random(20261225);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::size_t byRun = 0, byHit = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const std::vector<HitRun> runs = RandomRuns(random, pick(1, 60));
        HighlightList* grouped = HighlightListCreate(0);
        HighlightList* single = HighlightListCreate(0);
        ASSERT_NE(grouped, nullptr);
        ASSERT_NE(single, nullptr);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            std::size_t mark = host.allocator().requests().size();
            AddAsRun(grouped, runs[k]);
            byRun += host.allocator().requests().size() - mark;
            mark = host.allocator().requests().size();
            AddOneByOne(single, runs[k]);
            byHit += host.allocator().requests().size() - mark;
            ASSERT_EQ(ShapeOf(grouped), ShapeOf(single)) << "trial " << trial << ", run " << k;
            // Now and then a single add after the run finds what the run
            // stored: a held position, one below the page's greatest (after
            // which the page no longer ascends), one above it.
            const HitRun& last = runs[k];
            if (last.hits.empty() || pick(0, 4) != 0) continue;
            const HitRange held = last.hits[static_cast<std::size_t>(pick(0, static_cast<int>(last.hits.size()) - 1))];
            for (std::uint16_t position : {held.position, static_cast<std::uint16_t>(held.position + 1),
                                           static_cast<std::uint16_t>(last.hits.back().position + 1)}) {
                EXPECT_EQ(HighlightListAddHit(grouped, last.page, position, 9),
                          HighlightListAddHit(single, last.page, position, 9));
            }
            ASSERT_EQ(ShapeOf(grouped), ShapeOf(single)) << "trial " << trial << ", after run " << k;
        }
        HighlightListFree(grouped);
        HighlightListFree(single);
        ASSERT_EQ(host.allocator().liveBlocks(), 0u);
    }
    EXPECT_LT(byRun, byHit) << "the runs asked the allocator as often as the single adds";
}

TEST_F(HitRuns, APageOfHitsIsGivenItsArrayOnce) {
    HighlightList* list = HighlightListCreate(0);
    std::vector<HitRange> hits;
    for (std::uint16_t k = 0; k < 200; ++k) hits.push_back(HitRange{static_cast<std::uint16_t>(3 * k), 1});
    std::size_t mark = host.allocator().requests().size();
    HighlightListAddRun(list, 7, hits.data(), 200);
    EXPECT_EQ(RequestsSince(host, mark), (std::vector<Request>{Alloc(8 * sizeof(PageHits)), Alloc(208 * sizeof(HitRange))}));
    // The same page's next hits: one growth for all of them.
    for (HitRange& hit : hits) hit.position = static_cast<std::uint16_t>(hit.position + 600);
    mark = host.allocator().requests().size();
    HighlightListAddRun(list, 7, hits.data(), 200);
    EXPECT_EQ(RequestsSince(host, mark), (std::vector<Request>{Realloc(416 * sizeof(HitRange))}));
    EXPECT_EQ(list->pages[0].hitCount, 400);
    EXPECT_EQ(list->pages[0].hitCapacity, 416);
    EXPECT_EQ(list->totalHits, 400u);
    HighlightListFree(list);
}

// A refused hit array costs the one hit that asked for it: the first hit of
// a new page, whose entry stays; the first hit beyond the free slots of a
// page that grows.
TEST_F(HitRuns, ARefusedArrayCostsTheHitThatAskedForIt) {
    HighlightList* list = HighlightListCreate(0);
    std::vector<HitRange> hits;
    for (std::uint16_t k = 0; k < 200; ++k) hits.push_back(HitRange{static_cast<std::uint16_t>(3 * k), 1});
    host.allocator().failAt(2);  // after the page array: the page's hit array
    HighlightListAddRun(list, 7, hits.data(), 200);
    host.allocator().stopFailing();
    ASSERT_EQ(list->pageCount, 1u);
    EXPECT_EQ(list->totalHits, 199u);
    EXPECT_EQ(list->pages[0].hits[0].position, 3) << "the first hit is left out";

    // 199 hits in 208 slots: eight go in without growth, the ninth asks.
    for (HitRange& hit : hits) hit.position = static_cast<std::uint16_t>(hit.position + 600);
    host.allocator().failAt(1);
    HighlightListAddRun(list, 7, hits.data(), 200);
    host.allocator().stopFailing();
    EXPECT_EQ(list->totalHits, 199u + 199u);
    std::vector<Hit> want;
    for (std::uint16_t k = 1; k < 200; ++k) want.push_back({7, static_cast<std::uint16_t>(3 * k), 1});
    for (std::uint16_t k = 0; k < 200; ++k) {
        if (k != 8) want.push_back({7, static_cast<std::uint16_t>(600 + 3 * k), 1});
    }
    EXPECT_EQ(ReadHits(list), want);
    HighlightListFree(list);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);
}

// Every request of a run refused in turn, on lists that already hold
// pages, with and without a table of positions: the hit the request was for
// is missing, every other hit of the run is there, and the list is what
// adding those other hits one by one gives. Refusing every request from one
// on leaves the run's hits before the first one that a refused request
// costs (that of the request itself, or, after a refused table, of the next
// request for room): the list is what adding those first hits one by one
// gives, and no block is lost.
TEST_F(HitRuns, ARefusedRequestLeavesOutTheHitItWasFor) {
    std::mt19937 random(7);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int sawLost = 0, sawCut = 0;
    for (int trial = 0; trial < 30; ++trial) {
        const std::vector<HitRun> before = RandomRuns(random, pick(0, 12));
        std::vector<HitRun> tail = RandomRuns(random, 1);
        HitRun run = tail[0];
        if (pick(0, 1) == 0 && !before.empty()) run.page = before.back().page;
        auto build = [&]() {
            HighlightList* list = HighlightListCreate(0);
            for (const HitRun& r : before) AddOneByOne(list, r);
            return list;
        };
        // The list holding `before` and then the run's first `count` hits,
        // added one by one.
        auto firstHits = [&](std::size_t count) {
            HighlightList* list = build();
            HitRun first = run;
            first.hits.resize(count);
            AddOneByOne(list, first);
            const Shape shape = ShapeOf(list);
            HighlightListFree(list);
            return shape;
        };
        HighlightList* whole = build();
        const std::size_t mark = host.allocator().requests().size();
        AddAsRun(whole, run);
        const std::size_t requests = host.allocator().requests().size() - mark;
        const Shape wholeShape = ShapeOf(whole);
        HighlightListFree(whole);

        // The hit of the run each request, refused alone, cost; none for a
        // refused table.
        constexpr std::size_t kNoHit = ~std::size_t{0};
        std::vector<std::size_t> cost(requests + 1, kNoHit);
        for (std::size_t n = 1; n <= requests; ++n) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", request " << n << " of " << requests);
            HighlightList* list = build();
            host.allocator().failAt(n);
            AddAsRun(list, run);
            host.allocator().stopFailing();
            ASSERT_EQ(host.allocator().refusals(), 1u) << "the request was made and refused";
            const Shape got = ShapeOf(list);
            // A refused table of positions or pages changes no hit; a refused
            // array leaves out one hit of the run, the first at which the
            // hits differ from those of the whole run, and the list is then
            // what adding the others one by one gives (a later hit of the run
            // at the same position may then go in instead).
            bool matched = got.ranges == wholeShape.ranges;
            if (!matched) {
                ++sawLost;
                std::size_t first = 0;
                while (first < got.ranges.size() && got.ranges[first] == wholeShape.ranges[first]) ++first;
                ASSERT_LT(first, wholeShape.ranges.size());
                for (std::size_t left = 0; left < run.hits.size() && !matched; ++left) {
                    const HitRange& hit = run.hits[left];
                    if ((std::uint32_t{hit.position} << 16 | hit.length) != wholeShape.ranges[first]) continue;
                    HitRun others = run;
                    others.hits.erase(others.hits.begin() + static_cast<std::ptrdiff_t>(left));
                    HighlightList* expected = build();
                    AddOneByOne(expected, others);
                    const Shape want = ShapeOf(expected);
                    matched = want.ranges == got.ranges && want.totalHits == got.totalHits;
                    if (matched) cost[n] = left;
                    HighlightListFree(expected);
                }
            }
            EXPECT_TRUE(matched) << "the hits are not the run's with one hit left out";
            HighlightListFree(list);
            ASSERT_EQ(host.allocator().liveBlocks(), 0u);
        }

        for (std::size_t n = 1; n <= requests; ++n) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", requests " << n << " to " << requests
                                              << " refused");
            std::size_t kept = run.hits.size();
            for (std::size_t k = n; k <= requests && kept == run.hits.size(); ++k) {
                if (cost[k] != kNoHit) kept = cost[k];
            }
            HighlightList* list = build();
            host.allocator().failAt(n, true);
            AddAsRun(list, run);
            host.allocator().stopFailing();
            EXPECT_GE(host.allocator().refusals(), 1u);
            const Shape got = ShapeOf(list);
            const Shape want = firstHits(kept);
            if (kept < run.hits.size()) ++sawCut;
            EXPECT_EQ(got.ranges, want.ranges) << "not the run's first " << kept << " hits";
            EXPECT_EQ(got.totalHits, want.totalHits);
            HighlightListFree(list);
            ASSERT_EQ(host.allocator().liveBlocks(), 0u);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(sawLost, 0) << "no refused request cost a hit";
    EXPECT_GT(sawCut, 0) << "no run of refused requests cut a run short";
}

}  // namespace
}  // namespace lumiver::test
