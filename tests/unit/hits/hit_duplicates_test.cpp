// The duplicate test of the hit list on pages of many hits: the position
// tables, in each of their forms, give the answers the plain scan of a
// page's hits gives, cost under 4 bytes a hit and nothing on small pages,
// and a table the allocator refuses changes no result.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "hits/highlight_list.h"
#include "hits/position_index.h"
#include "hits_support.h"
#include "lumiver_test.h"

namespace lumiver::test {
namespace {

using lumiver_test::CoreTest;

// The list's rules written out plainly: pages found by scanning, a
// position new to its page unless the page has had it (the first length
// kept), 65519 hits a page. What a page has had is a set of all 65536
// positions rather than a scan of its hits, so that pages can be filled up
// to the limit in the sanitizer build; it answers as the scan does.
class PlainList {
public:
    // What the add should give, the list's storage granted.
    Bool16 Expected(std::int32_t page, std::uint16_t position) const {
        const Page* entry = Find(page);
        if (entry != nullptr && entry->held[position]) return kTrue;
        if (entry != nullptr && entry->hits.size() == kMaxHitsPerPage) return kFalse;
        return kTrue;
    }

    void Add(std::int32_t page, std::uint16_t position, std::uint16_t length) {
        Page& entry = Entry(page);
        if (entry.held[position] || entry.hits.size() == kMaxHitsPerPage) return;
        entry.held[position] = true;
        entry.hits.push_back({page, position, length});
    }

    // A page entry appended without its hit: its place among the pages stays.
    void AddPageOnly(std::int32_t page) { Entry(page); }

    bool HasPage(std::int32_t page) const { return Find(page) != nullptr; }

    // As ReadHits gives them: entries without hits give nothing.
    std::vector<Hit> Hits() const {
        std::vector<Hit> out;
        for (const Page& p : pages_) out.insert(out.end(), p.hits.begin(), p.hits.end());
        return out;
    }

private:
    struct Page {
        std::int32_t page;
        std::vector<Hit> hits;
        std::vector<bool> held = std::vector<bool>(65536, false);
    };

    const Page* Find(std::int32_t page) const {
        auto entry = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.page == page; });
        return entry == pages_.end() ? nullptr : &*entry;
    }
    Page& Entry(std::int32_t page) {
        auto entry = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.page == page; });
        if (entry == pages_.end()) entry = pages_.insert(pages_.end(), Page{page, {}});
        return *entry;
    }

    std::vector<Page> pages_;
};

// Positions as highlight files bring them: ascending runs (the tables'
// form without slots), random ones over the whole range, crowded ranges
// where most adds repeat a position, and ascending runs that come back to
// their last position or to earlier ones, or turn random part way. Position
// 0 sits outside the tables' slots and 0xFFFF at the top of the range, so
// both come often.
class PositionSource {
public:
    explicit PositionSource(std::mt19937& random) : random_(random) {
        kind_ = Pick(0, 7);
        next_ = static_cast<std::uint16_t>(Pick(0, 3) == 0 ? 0 : Pick(0, 0xFFFF));
        step_ = static_cast<std::uint16_t>(Pick(1, 3));
        range_ = static_cast<std::uint32_t>(Pick(1, 3000));
        turnAt_ = Pick(60, 2000);
    }

    std::uint16_t Next() {
        switch (kind_) {
            case 0:  // ascending, wrapping round at the end of the range
                next_ = static_cast<std::uint16_t>(next_ + step_);
                return next_;
            case 1:  // anywhere
                return static_cast<std::uint16_t>(Pick(0, 0xFFFF));
            case 2:  // a crowded range from 0
                return static_cast<std::uint16_t>(Pick(0, static_cast<int>(range_) - 1));
            case 3:  // a crowded range ending at 0xFFFF
                return static_cast<std::uint16_t>(0xFFFF - Pick(0, static_cast<int>(range_) - 1));
            case 4:  // mostly ascending, now and then 0, 0xFFFF or a step back
                switch (Pick(0, 9)) {
                    case 0: return 0;
                    case 1: return 0xFFFF;
                    case 2: return static_cast<std::uint16_t>(next_ - Pick(0, 200));
                    default: return ++next_;
                }
            case 5:  // ascending from 0, often the last position again or an earlier one
                switch (Pick(0, 5)) {
                    case 0: return next_;
                    case 1: return static_cast<std::uint16_t>(Pick(0, next_));
                    default:
                        if (next_ < 0xFFFF) next_ = static_cast<std::uint16_t>(next_ + 1);
                        return next_;
                }
            case 6:  // ascending without wrapping, then anywhere
                if (--turnAt_ < 0) return static_cast<std::uint16_t>(Pick(0, 0xFFFF));
                if (next_ < 0xFFFF - step_) next_ = static_cast<std::uint16_t>(next_ + step_);
                return next_;
            default:  // ascending, then one step back, then ascending again
                if (--turnAt_ == 0) return static_cast<std::uint16_t>(next_ - step_ - 1);
                next_ = static_cast<std::uint16_t>(next_ + step_ + 1);
                return next_;
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::mt19937& random_;
    int kind_;
    std::uint16_t next_;
    std::uint16_t step_;
    std::uint32_t range_;
    int turnAt_;
};

class HitDuplicatesTest : public CoreTest {};

// The page's entry as it stands, or none.
struct EntryState {
    bool exists;
    const HitRange* hits;
    std::uint16_t hitCount;
    std::uint16_t hitCapacity;
    bool operator==(const EntryState&) const = default;
};

// The table of the page's entry, or null.
const PositionIndex* TableOf(const HighlightList* list, std::int32_t page) {
    std::uint32_t index = 0;
    if (HighlightListFindPage(list, page, &index) == 0) return nullptr;
    for (std::uint32_t k = 0; k < list->hitIndexCount; ++k) {
        if (list->hitIndexes[k]->entry == index) return list->hitIndexes[k];
    }
    return nullptr;
}

constexpr std::uint32_t kBitmapBlock = sizeof(PositionIndex) + kBitmapBytes;

EntryState StateOf(const HighlightList* list, std::int32_t page) {
    std::uint32_t index = 0;
    if (HighlightListFindPage(list, page, &index) == 0) return {false, nullptr, 0, 0};
    const PageHits& entry = list->pages[index];
    return {true, entry.hits, entry.hitCount, entry.hitCapacity};
}

// What the add's failed request must have been to make it fail: the page's
// hit array growing, or for a page without an entry the page array growing
// or the first hit array.
bool IsStorageRequest(const HighlightList* list, const EntryState& before, std::uint32_t size) {
    if (before.exists) return size == ((before.hitCount + 1u) / kHitStep * kHitStep + kHitStep) * sizeof(HitRange);
    const std::uint32_t pages = (list->pageCount + 1u) / kPageStep * kPageStep + kPageStep;
    return size == kHitStep * sizeof(HitRange) || size == pages * sizeof(PageHits);
}

TEST_F(HitDuplicatesTest, TablesAnswerAsThePlainScanDoes) {
    std::mt19937 random(20261223);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    bool sawAscendingTable = false;
    bool sawTableWithSlots = false;
    bool sawBitmap = false;
    bool sawFullPage = false;
    bool sawFullPageOutOfOrder = false;
    int switchesToBitmap = 0;  // a page's table with slots replaced by the bitmap
    int refusedSwitches = 0;   // the bitmap refused where it would have replaced a table
    int refusedAndStored = 0;  // adds that went in although a request was refused
    int refusedAndLost = 0;
    for (int round = 0; round < 260; ++round) {
        SCOPED_TRACE(testing::Message() << "list " << round);
        // The last lists fill their pages up to the limit.
        const bool toTheLimit = round >= 252;
        const int pageCount = toTheLimit ? pick(1, 2) : pick(1, 4) == 4 ? pick(5, 12) : pick(1, 3);
        std::vector<std::int32_t> pageNumbers;
        for (int p = 0; p < pageCount; ++p) pageNumbers.push_back(pick(-3, 40) * (pick(0, 1) ? 1 : 65537));
        std::vector<PositionSource> sources;
        for (int p = 0; p < pageCount; ++p) sources.emplace_back(random);
        // Filled to the limit, a page sweeps the range from 0, so that its
        // table has no slots, or from anywhere with random positions mixed
        // in, or takes every position in random order, now and then one it
        // had before.
        enum Fill { kSweep, kMixedSweep, kShuffled };
        std::vector<Fill> fills;
        std::vector<std::uint16_t> sweeps;
        std::vector<std::vector<std::uint16_t>> shuffles(static_cast<std::size_t>(pageCount));
        for (int p = 0; p < pageCount; ++p) {
            fills.push_back(static_cast<Fill>(pick(0, 2)));
            sweeps.push_back(static_cast<std::uint16_t>(fills.back() == kMixedSweep ? pick(0, 0xFFFF) : 0));
            if (toTheLimit && fills.back() == kShuffled) {
                std::vector<std::uint16_t>& order = shuffles[static_cast<std::size_t>(p)];
                order.resize(65536);
                std::iota(order.begin(), order.end(), std::uint16_t{0});
                std::shuffle(order.begin(), order.end(), random);
            }
        }
        // Most lists cross a few rebuilds of their tables, some many, and
        // some take pages past kBitmapFrom hits.
        const int adds = toTheLimit          ? 90000 * pageCount
                         : pick(1, 10) == 10 ? pick(3000, 12000)
                                             : pick(1, 1500);
        // Some lists are replaced by their copy part way, whose pages start
        // without tables.
        const int copyAt = pick(0, 2) == 0 ? pick(0, adds) : -1;
        const int runLength = pick(1, 50);
        // In some lists, now and then one of an add's requests to the
        // allocator is refused, or all of them from one on.
        const int refusalEvery = toTheLimit || pick(0, 2) == 0 ? 0 : pick(2, 40);

        HighlightList* list = HighlightListCreate(0);
        ASSERT_NE(list, nullptr);
        PlainList plain;
        int current = 0;
        for (int n = 0; n < adds; ++n) {
            if (n == copyAt) {
                HighlightList* copy = HighlightListCopy(list);
                ASSERT_NE(copy, nullptr);
                HighlightListFree(list);
                list = copy;
            }
            // Runs on one page, the way files list a page's hits together.
            if (n % runLength == 0) current = pick(0, pageCount - 1);
            const auto p = static_cast<std::size_t>(current);
            std::uint16_t position;
            if (!toTheLimit) {
                position = sources[p].Next();
            } else if (fills[p] == kShuffled) {
                // sweeps[p] counts the positions taken from the shuffle.
                const std::vector<std::uint16_t>& order = shuffles[p];
                position = sweeps[p] != 0 && pick(0, 3) == 0 ? order[static_cast<std::size_t>(pick(0, sweeps[p] - 1))]
                                                             : order[sweeps[p]++];
            } else if (fills[p] == kMixedSweep && pick(0, 3) == 0) {
                position = static_cast<std::uint16_t>(pick(0, 0xFFFF));
            } else {
                position = sweeps[p]++;
            }
            const std::uint16_t length = static_cast<std::uint16_t>(pick(0, 9));
            const std::int32_t page = pageNumbers[p];
            const Bool16 expected = plain.Expected(page, position);
            const PositionIndex* tableBefore = TableOf(list, page);
            const bool hadSlots = tableBefore != nullptr && tableBefore->form == PositionForm::kSlots;
            // A table with slots on a page of kBitmapFrom hits gives way to
            // the bitmap at its next rebuild. That one add a page is where
            // the bitmap's request can be refused, so such a page's adds
            // have their first request refused often.
            const bool beforeBitmap = hadSlots && StateOf(list, page).hitCount >= kBitmapFrom;
            const bool refusing = refusalEvery != 0 && pick(1, beforeBitmap ? 2 : refusalEvery) == 1;
            if (!refusing) {
                ASSERT_EQ(HighlightListAddHit(list, page, position, length), expected)
                    << "add " << n << ": page " << page << ", position " << position;
                plain.Add(page, position, length);
                const PositionIndex* tableAfter = TableOf(list, page);
                if (hadSlots && tableAfter != nullptr && tableAfter->form == PositionForm::kBitmap) ++switchesToBitmap;
                continue;
            }
            const EntryState before = StateOf(list, page);
            const std::size_t mark = host.allocator().requests().size();
            host.allocator().failAt(beforeBitmap ? 1 : static_cast<std::uint64_t>(pick(1, 3)), pick(0, 3) == 0);
            const Bool16 added = HighlightListAddHit(list, page, position, length);
            host.allocator().stopFailing();
            const auto& requests = host.allocator().requests();
            const auto since = requests.begin() + static_cast<std::ptrdiff_t>(mark);
            const bool refused =
                std::any_of(since, requests.end(), [](const orvhost::AllocationRequest& r) { return !r.granted; });
            if (tableBefore != nullptr && std::any_of(since, requests.end(), [](const orvhost::AllocationRequest& r) {
                    return !r.granted && r.size == kBitmapBlock;
                })) {
                ++refusedSwitches;
            }
            if (added == expected) {
                refusedAndStored += refused ? 1 : 0;
                plain.Add(page, position, length);
                continue;
            }
            // Only storage for a new hit refused makes an add fail, and then
            // the page is as it was (a new page keeps its entry, empty).
            ++refusedAndLost;
            ASSERT_EQ(added, kFalse) << "add " << n << ": page " << page << ", position " << position;
            ASSERT_TRUE(requests.size() > mark && !requests.back().granted)
                << "add " << n << ": the refused request was not the add's last";
            EXPECT_TRUE(IsStorageRequest(list, before, requests.back().size))
                << "add " << n << ": refused " << requests.back().size << " bytes";
            const EntryState after = StateOf(list, page);
            if (before.exists) {
                ASSERT_EQ(after, before) << "add " << n;
            } else if (after.exists) {
                ASSERT_EQ(after, (EntryState{true, nullptr, 0, 0})) << "add " << n;
                plain.AddPageOnly(page);
            }
        }
        const std::vector<Hit> expected = plain.Hits();
        EXPECT_EQ(ReadHits(list), expected);
        EXPECT_EQ(HighlightListGetTotalHits(list), expected.size());
        for (std::uint32_t k = 0; k < list->hitIndexCount; ++k) {
            switch (list->hitIndexes[k]->form) {
                case PositionForm::kAscending: sawAscendingTable = true; break;
                case PositionForm::kSlots: sawTableWithSlots = true; break;
                case PositionForm::kBitmap: sawBitmap = true; break;
            }
        }
        for (std::uint32_t i = 0; i < list->pageCount; ++i) {
            if (list->pages[i].hitCount != kMaxHitsPerPage) continue;
            sawFullPage = true;
            const PositionIndex* table = TableOf(list, list->pages[i].page);
            sawFullPageOutOfOrder = sawFullPageOutOfOrder || (table != nullptr && table->form == PositionForm::kBitmap);
        }
        HighlightListFree(list);
        ASSERT_EQ(host.allocator().liveBlocks(), 0u);
    }
    EXPECT_TRUE(sawAscendingTable) << "no page kept a table without slots";
    EXPECT_TRUE(sawTableWithSlots) << "no page kept a table with slots";
    EXPECT_TRUE(sawBitmap) << "no page kept the bitmap";
    EXPECT_GT(switchesToBitmap, 0) << "no table with slots was replaced by the bitmap";
    EXPECT_GT(refusedSwitches, 0) << "the bitmap was never refused where it would replace a table";
    EXPECT_TRUE(sawFullPage) << "no page was filled to the limit";
    EXPECT_TRUE(sawFullPageOutOfOrder) << "no page out of order was filled to the limit";
    EXPECT_GT(refusedAndStored, 0) << "no add went in despite a refused table";
    EXPECT_GT(refusedAndLost, 0) << "no add was refused its storage";
}

// Every position once in random order, each new one followed now and then by
// an earlier one again: the table fills to the page's limit, and the 17
// positions left over are refused. (A plain scan of 65519 hits for each of
// 80,000 adds would take minutes in the sanitizer build; a set of the
// positions seen answers the same.)
TEST_F(HitDuplicatesTest, ARandomFillStopsAtThePageLimit) {
    std::mt19937 random(7);
    std::vector<std::uint16_t> order(65536);
    std::iota(order.begin(), order.end(), std::uint16_t{0});
    std::shuffle(order.begin(), order.end(), random);

    HighlightList* list = HighlightListCreate(0);
    ASSERT_NE(list, nullptr);
    std::vector<bool> held(65536, false);
    std::vector<std::uint16_t> kept;
    std::uint32_t refused = 0;
    for (std::uint16_t position : order) {
        const Bool16 expected = kept.size() < kMaxHitsPerPage ? kTrue : kFalse;
        ASSERT_EQ(HighlightListAddHit(list, 4, position, 1), expected) << position;
        if (expected != 0) {
            held[position] = true;
            kept.push_back(position);
        } else {
            ++refused;
        }
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            const std::uint16_t again = kept[std::uniform_int_distribution<std::size_t>(0, kept.size() - 1)(random)];
            ASSERT_EQ(HighlightListAddHit(list, 4, again, 2), kTrue) << again;
        }
    }
    EXPECT_EQ(refused, 65536u - kMaxHitsPerPage);
    ASSERT_EQ(list->pages[0].hitCount, kMaxHitsPerPage);
    ASSERT_EQ(list->hitIndexCount, 1u);
    EXPECT_EQ(list->hitIndexes[0]->form, PositionForm::kBitmap);
    for (std::uint32_t k = 0; k < kMaxHitsPerPage; ++k) {
        ASSERT_EQ(list->pages[0].hits[k].position, kept[k]) << "hit " << k;
        ASSERT_EQ(list->pages[0].hits[k].length, 1) << "hit " << k;
    }
    // The refused ones are still new to the page, the others still known.
    for (std::uint32_t p = 0; p < 65536; ++p) {
        const std::uint16_t position = static_cast<std::uint16_t>(p);
        ASSERT_EQ(HighlightListAddHit(list, 4, position, 3), held[p] ? kTrue : kFalse) << p;
    }
    EXPECT_EQ(HighlightListGetTotalHits(list), kMaxHitsPerPage);
    HighlightListFree(list);
}

// What the list holds beyond its record, its page array and its pages' hit
// arrays: the tables and the array that orders them.
std::size_t ExtraBytes(const orvhost::Host& host, const HighlightList* list) {
    std::size_t own = sizeof(HighlightList) + list->pageCapacity * sizeof(PageHits);
    for (std::uint32_t i = 0; i < list->pageCount; ++i) own += list->pages[i].hitCapacity * sizeof(HitRange);
    return host.allocator().liveBytes() - own;
}

TEST_F(HitDuplicatesTest, TablesCostUnderFourBytesAHitAndNothingOnSmallPages) {
    std::mt19937 random(11);
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "random order");
        std::vector<std::uint16_t> order(kMaxHitsPerPage);
        std::iota(order.begin(), order.end(), std::uint16_t{1});
        if (!ascending) std::shuffle(order.begin(), order.end(), random);

        HighlightList* list = HighlightListCreate(0);
        ASSERT_NE(list, nullptr);
        const std::size_t mark = host.allocator().requests().size();
        // Small pages around the large one keep nothing extra.
        for (std::uint16_t k = 0; k < kIndexedFrom; ++k) ASSERT_EQ(HighlightListAddHit(list, 1, k, 1), 1);
        for (std::uint32_t n = 1; n <= kMaxHitsPerPage; ++n) {
            ASSERT_EQ(HighlightListAddHit(list, 2, order[n - 1], 1), 1);
            if (n % 97 == 0 && n < 2000) {
                ASSERT_EQ(HighlightListAddHit(list, 3 + static_cast<std::int32_t>(n), 5, 1), 1);
            }
            const std::size_t extra = ExtraBytes(host, list);
            // The table is made by the add that finds kIndexedFrom hits.
            if (n <= kIndexedFrom) {
                ASSERT_EQ(extra, 0u) << n << " hits";
            }
            ASSERT_LT(extra, 4 * std::size_t{n}) << n << " hits";
            // Positions that only ascend need no slots, however many.
            if (ascending && n > kIndexedFrom) {
                ASSERT_LE(extra, sizeof(PositionIndex) + list->hitIndexCapacity * sizeof(PositionIndex*)) << n;
            }
        }
        ASSERT_EQ(list->hitIndexCount, 1u) << "one table, for the one large page";
        const auto& requests = host.allocator().requests();
        const auto bitmaps = std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(mark), requests.end(),
                                           [](const orvhost::AllocationRequest& r) { return r.size == kBitmapBlock; });
        if (ascending) {
            EXPECT_EQ(list->hitIndexes[0]->form, PositionForm::kAscending);
            EXPECT_EQ(bitmaps, 0);
        } else {
            // Made once, when the page's table with slots was full past
            // kBitmapFrom hits, and never rebuilt.
            EXPECT_EQ(list->hitIndexes[0]->form, PositionForm::kBitmap);
            EXPECT_EQ(bitmaps, 1);
        }
        HighlightListFree(list);
    }
}

TEST_F(HitDuplicatesTest, ManyLargePagesStayUnderFourBytesAHit) {
    // Tables made at their first size, for pages that just reached
    // kIndexedFrom hits: where each costs the most for its hits, and the
    // array that orders them has doubled past their number.
    // Their positions descend, so that the tables have slots.
    HighlightList* list = HighlightListCreate(0);
    ASSERT_NE(list, nullptr);
    const std::int32_t pages = 33;
    for (std::uint16_t k = 0; k <= kIndexedFrom; ++k) {
        // Entries stand in descending page order and the tables are made in
        // ascending order, so each new table goes first in the array.
        for (std::int32_t n = 0; n < pages; ++n) {
            const std::int32_t page = k < kIndexedFrom ? pages - n : n + 1;
            ASSERT_EQ(HighlightListAddHit(list, page, static_cast<std::uint16_t>((kIndexedFrom - k) * 3 + 1), 1), 1);
        }
    }
    for (std::uint32_t k = 0; k < list->hitIndexCount; ++k) {
        ASSERT_EQ(list->hitIndexes[k]->form, PositionForm::kSlots);
    }
    ASSERT_EQ(list->hitIndexCount, static_cast<std::uint32_t>(pages));
    for (std::uint32_t k = 1; k < list->hitIndexCount; ++k) {
        EXPECT_LT(list->hitIndexes[k - 1]->entry, list->hitIndexes[k]->entry) << "ordered by entry";
    }
    EXPECT_LT(ExtraBytes(host, list), 4 * std::size_t{HighlightListGetTotalHits(list)});
    // Every page still tells its own positions from new ones.
    for (std::int32_t p = 1; p <= pages; ++p) {
        EXPECT_EQ(HighlightListAddHit(list, p, 3 * 7 + 1, 9), 1);
        EXPECT_EQ(HighlightListAddHit(list, p, 3 * 7 + 2, 9), 1);
    }
    EXPECT_EQ(HighlightListGetTotalHits(list), static_cast<std::uint32_t>(pages * (kIndexedFrom + 2)));
    HighlightListFree(list);
}

// A page of `count` hits at the even positions from 0, ascending or
// descending: its table without slots, or with them.
void FillEvenPositions(HighlightList* list, std::int32_t page, std::uint16_t count, bool ascending = true) {
    for (std::uint16_t k = 0; k < count; ++k) {
        const std::uint16_t position = static_cast<std::uint16_t>(2 * (ascending ? k : count - 1 - k));
        ASSERT_EQ(HighlightListAddHit(list, page, position, 1), 1);
    }
}

// How many hits a page filled in descending order holds when its table with
// slots is full with kBitmapFrom hits or more, so that its next new position
// makes the bitmap. The tables' sizes follow from the counts alone.
std::uint16_t SlotsFullPastBitmapFrom() {
    HighlightList* list = HighlightListCreate(0);
    std::uint16_t held = 0;
    while (held < kMaxHitsPerPage) {
        HighlightListAddHit(list, 1, static_cast<std::uint16_t>(0xFFFE - 2 * held), 1);
        if (list->hitIndexCount != 0 && list->hitIndexes[0]->form == PositionForm::kBitmap) break;
        ++held;
    }
    HighlightListFree(list);
    return held;
}

TEST_F(HitDuplicatesTest, ARefusedTableChangesNoResult) {
    struct Case {
        const char* name;
        bool ascending;            // the page's positions before the add
        std::uint16_t hitsBefore;  // on the page before the add whose table request is refused
        std::uint64_t refused;     // of the add's requests, 1 = its first
        std::uint16_t position;    // the add's, new to the page
        PositionForm formBefore;   // of the table before the add
    };
    const std::uint16_t slotsFull = SlotsFullPastBitmapFrom();
    ASSERT_GE(slotsFull, kBitmapFrom);
    const Case cases[] = {
        {"the first table, without slots", true, kIndexedFrom, 1, 1001, PositionForm::kAscending},
        {"the first table, with slots for a position below the greatest", true, kIndexedFrom, 1, 1,
         PositionForm::kAscending},
        {"the first table of a page out of order", false, kIndexedFrom, 1, 1, PositionForm::kSlots},
        {"the array that orders the tables", true, kIndexedFrom, 2, 1001, PositionForm::kAscending},
        {"the table with slots that replaces one without", true, 81, 1, 1, PositionForm::kAscending},
        {"a larger table when the first is full", false, 81, 1, 1, PositionForm::kSlots},
        {"the bitmap that replaces a table without slots", true, kBitmapFrom, 1, 1, PositionForm::kAscending},
        {"the bitmap that replaces a full table with slots", false, slotsFull, 1, 1, PositionForm::kSlots},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightList* list = HighlightListCreate(0);
        ASSERT_NE(list, nullptr);
        FillEvenPositions(list, 6, c.hitsBefore, c.ascending);
        // The add before makes the first table of a page of kIndexedFrom hits.
        if (c.hitsBefore > kIndexedFrom) {
            ASSERT_EQ(list->hitIndexCount, 1u);
            ASSERT_EQ(list->hitIndexes[0]->form, c.formBefore);
        }

        // The add goes in all the same, answered by the plain scan.
        host.allocator().failAt(c.refused);
        EXPECT_EQ(HighlightListAddHit(list, 6, c.position, 5), 1);
        host.allocator().stopFailing();
        EXPECT_EQ(list->pages[0].hitCount, c.hitsBefore + 1);
        EXPECT_EQ(list->pages[0].hits[c.hitsBefore].position, c.position);
        EXPECT_EQ(list->hitIndexCount, 0u) << "the page goes without a table for now";
        EXPECT_EQ(ExtraBytes(host, list), list->hitIndexCapacity * sizeof(PositionIndex*));

        // The next add makes the table again, and both the old hits and the
        // one added without a table are known to it.
        EXPECT_EQ(HighlightListAddHit(list, 6, 0, 9), 1);
        EXPECT_EQ(HighlightListAddHit(list, 6, c.position, 9), 1);
        EXPECT_EQ(HighlightListAddHit(list, 6, 2 * (c.hitsBefore - 1), 9), 1);
        EXPECT_EQ(list->hitIndexCount, 1u);
        EXPECT_EQ(list->pages[0].hitCount, c.hitsBefore + 1) << "none of the three was new";
        EXPECT_EQ(HighlightListAddHit(list, 6, 3, 9), 1);
        EXPECT_EQ(list->pages[0].hitCount, c.hitsBefore + 2);
        EXPECT_EQ(HighlightListGetTotalHits(list), c.hitsBefore + 2u);
        // 3 is below the greatest, so the page is out of order now.
        EXPECT_EQ(list->hitIndexes[0]->form,
                  c.hitsBefore >= kBitmapFrom ? PositionForm::kBitmap : PositionForm::kSlots);
        HighlightListFree(list);
        EXPECT_EQ(host.allocator().liveBlocks(), 0u);
    }
}

TEST_F(HitDuplicatesTest, ARefusedHitArrayLeavesThePositionNewToTheTable) {
    struct Case {
        const char* name;
        bool ascending;
        std::uint16_t hitsBefore;  // one short of a multiple of 16: the next hit needs a larger array
        std::uint16_t position;
        bool rebuilds;  // the table is made again, with slots or as the bitmap, before the hit array is asked for
        PositionForm formAfter;
    };
    const Case cases[] = {
        {"above the greatest of an ascending page", true, 79, 1001, false, PositionForm::kAscending},
        {"below the greatest of an ascending page", true, 79, 1, true, PositionForm::kSlots},
        {"on a page out of order", false, 79, 1001, false, PositionForm::kSlots},
        {"below the greatest of an ascending page of kBitmapFrom hits", true, kBitmapFrom + 15, 1, true,
         PositionForm::kBitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightList* list = HighlightListCreate(0);
        ASSERT_NE(list, nullptr);
        // The table has room for the position.
        FillEvenPositions(list, 6, c.hitsBefore, c.ascending);
        ASSERT_EQ(list->hitIndexCount, 1u);
        const ListSnapshot before = Snapshot(list);
        std::size_t mark = host.allocator().requests().size();

        host.allocator().failAt(c.rebuilds ? 2 : 1);
        EXPECT_EQ(HighlightListAddHit(list, 6, c.position, 4), 0);
        host.allocator().stopFailing();
        std::vector<Request> requests = RequestsSince(host, mark);
        ASSERT_EQ(requests.size(), c.rebuilds ? 2u : 1u);
        EXPECT_EQ(requests.back(), (Request{orvhost::AllocationRequest::kRealloc,
                                            static_cast<std::uint32_t>((c.hitsBefore + 17) * sizeof(HitRange)), false}))
            << "the hit array was the add's last request";
        EXPECT_EQ(Snapshot(list), before);
        EXPECT_EQ(list->hitIndexes[0]->form, c.formAfter);

        // Asked again, the position is new and goes in, once.
        EXPECT_EQ(HighlightListAddHit(list, 6, c.position, 4), 1);
        EXPECT_EQ(HighlightListAddHit(list, 6, c.position, 8), 1);
        EXPECT_EQ(list->pages[0].hitCount, c.hitsBefore + 1);
        EXPECT_EQ(list->pages[0].hits[c.hitsBefore].position, c.position);
        EXPECT_EQ(list->pages[0].hits[c.hitsBefore].length, 4);
        HighlightListFree(list);
    }
}

}  // namespace
}  // namespace lumiver::test
