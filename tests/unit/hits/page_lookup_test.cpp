// The page lookup of the hit list on lists of many pages: the table of
// pages gives the entries the plain scan of the page array gives, in any
// order of pages, with adds now and then refused storage, across copies;
// it costs under 4 bytes a hit, and nothing on lists of few pages.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <random>
#include <vector>

#include "hits/highlight_list.h"
#include "hits/page_index.h"
#include "hits_support.h"
#include "lumiver_test.h"

namespace lumiver::test {
namespace {

using lumiver_test::CoreTest;

// The list's rules written out plainly: entries in the order of their
// pages' first hits, a position new to its page unless the page has had it
// (the first length kept). The entries are found through a map of page
// numbers rather than a scan, so that lists of tens of thousands of pages
// stay quick in the sanitizer build; it answers as the scan does, since
// page numbers are unique.
class PlainPages {
public:
    void Add(std::int32_t page, std::uint16_t position, std::uint16_t length) {
        Page& entry = Entry(page);
        if (std::find(entry.positions.begin(), entry.positions.end(), position) != entry.positions.end()) return;
        entry.positions.push_back(position);
        entry.hits.push_back({page, position, length});
    }

    void AddPageOnly(std::int32_t page) { Entry(page); }

    // What a copy keeps: the entries with hits.
    void DropEmptyPages() {
        std::vector<Page> kept;
        index_.clear();
        for (Page& p : pages_) {
            if (p.hits.empty()) continue;
            index_[p.hits[0].page] = kept.size();
            kept.push_back(std::move(p));
        }
        pages_ = std::move(kept);
    }

    // The entry index the scan would find, or -1.
    std::int64_t IndexOf(std::int32_t page) const {
        auto found = index_.find(page);
        return found == index_.end() ? -1 : static_cast<std::int64_t>(found->second);
    }

    std::size_t PageCount() const { return pages_.size(); }

    std::vector<Hit> Hits() const {
        std::vector<Hit> out;
        for (const Page& p : pages_) out.insert(out.end(), p.hits.begin(), p.hits.end());
        return out;
    }

private:
    struct Page {
        std::vector<std::uint16_t> positions;
        std::vector<Hit> hits;
    };

    Page& Entry(std::int32_t page) {
        auto found = index_.find(page);
        if (found != index_.end()) return pages_[found->second];
        index_[page] = pages_.size();
        pages_.emplace_back();
        return pages_.back();
    }

    std::vector<Page> pages_;
    std::map<std::int32_t, std::size_t> index_;
};

// Page numbers as lists bring them: ascending (files), descending, random
// over the whole 32-bit range, a crowded range where most adds come back to
// a page, multiples of a large power of two (whose hashes crowd), and the
// range's ends.
class PageSource {
public:
    PageSource(std::mt19937& random, int kind) : random_(random), kind_(kind) {}

    std::int32_t Next() {
        switch (kind_) {
            case 0: return next_++;
            case 1: return -(next_++);
            case 2: return static_cast<std::int32_t>(random_());
            case 3: return Pick(-20, 300);
            case 4: return Pick(-2000, 2000) * 65536;
            default:
                switch (Pick(0, 3)) {
                    case 0: return std::numeric_limits<std::int32_t>::min() + Pick(0, 40);
                    case 1: return std::numeric_limits<std::int32_t>::max() - Pick(0, 40);
                    default: return Pick(-100, 100);
                }
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::mt19937& random_;
    int kind_;
    std::int32_t next_ = 1;
};

class PageLookupTest : public CoreTest {};

// What the add's failed request must have been to make it fail: its page's
// hit array, or for a new page the page array.
bool IsStorageRequest(const HighlightList* list, std::int64_t entryBefore, std::uint32_t size) {
    if (entryBefore >= 0) {
        const PageHits& entry = list->pages[entryBefore];
        return size == ((entry.hitCount + 1u) / kHitStep * kHitStep + kHitStep) * sizeof(HitRange);
    }
    const std::uint32_t pages = (list->pageCount + 1u) / kPageStep * kPageStep + kPageStep;
    return size == kHitStep * sizeof(HitRange) || size == pages * sizeof(PageHits);
}

TEST_F(PageLookupTest, TheTableFindsThePagesThePlainScanFinds) {
    std::mt19937 random(20261225);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    bool sawTable = false;
    bool sawTableDropped = false;  // a refused table left the list scanning
    int refusedAndStored = 0;
    int refusedAndLost = 0;
    for (int round = 0; round < 90; ++round) {
        SCOPED_TRACE(testing::Message() << "list " << round);
        PageSource source(random, pick(0, 5));
        // Pages with hits spread over few, or hundreds, or thousands.
        const int adds = pick(1, 4) == 4 ? pick(2000, 12000) : pick(1, 400);
        // Now and then a hit on a page seen before, among new ones: all of
        // a page's hits together, or round robin over the pages so far.
        const int revisitEvery = pick(1, 5);
        const int copyAt = pick(0, 2) == 0 ? pick(0, adds) : -1;
        const int refusalEvery = pick(0, 2) == 0 ? 0 : pick(2, 40);
        std::vector<std::int32_t> seen;

        HighlightList* list = HighlightListCreate(0);
        ASSERT_NE(list, nullptr);
        PlainPages plain;
        for (int n = 0; n < adds; ++n) {
            if (n == copyAt) {
                HighlightList* copy = HighlightListCopy(list);
                ASSERT_NE(copy, nullptr);
                HighlightListFree(list);
                list = copy;
                plain.DropEmptyPages();
            }
            const std::int32_t page = !seen.empty() && pick(1, revisitEvery) != 1
                                          ? seen[static_cast<std::size_t>(pick(0, static_cast<int>(seen.size()) - 1))]
                                          : source.Next();
            seen.push_back(page);
            // Mostly ascending positions, some repeated or stepping back.
            const std::uint16_t position = static_cast<std::uint16_t>(pick(0, 5) == 0 ? pick(0, 40) : n / 3 + pick(0, 2));
            const std::uint16_t length = static_cast<std::uint16_t>(pick(1, 4));
            const std::int64_t before = plain.IndexOf(page);
            const bool refusing = refusalEvery != 0 && pick(1, refusalEvery) == 1;
            if (!refusing) {
                ASSERT_EQ(HighlightListAddHit(list, page, position, length), kTrue) << "add " << n << ", page " << page;
                plain.Add(page, position, length);
            } else {
                const std::size_t mark = host.allocator().requests().size();
                host.allocator().failAt(static_cast<std::uint64_t>(pick(1, 3)), pick(0, 3) == 0);
                const Bool16 added = HighlightListAddHit(list, page, position, length);
                host.allocator().stopFailing();
                const auto& requests = host.allocator().requests();
                const bool refused = std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(mark), requests.end(),
                                                 [](const orvhost::AllocationRequest& r) { return !r.granted; });
                if (list->pageCount >= kPagesIndexedFrom && list->pageIndex == nullptr) sawTableDropped = true;
                if (added == kTrue) {
                    refusedAndStored += refused ? 1 : 0;
                    plain.Add(page, position, length);
                } else {
                    // Only the storage of the hit refused makes an add fail,
                    // and a new page keeps its entry then, empty.
                    ++refusedAndLost;
                    ASSERT_TRUE(requests.size() > mark && !requests.back().granted) << "add " << n;
                    EXPECT_TRUE(IsStorageRequest(list, before, requests.back().size))
                        << "add " << n << ": refused " << requests.back().size << " bytes";
                    if (before < 0 && list->pageCount > plain.PageCount()) plain.AddPageOnly(page);
                }
            }
            ASSERT_EQ(list->pageCount, plain.PageCount()) << "add " << n;
            if (list->pageIndex != nullptr) sawTable = true;
        }
        // Every page found where the scan finds it, and pages the list
        // lacks not found, with and without the table.
        for (int k = 0; k < 200; ++k) {
            const std::int32_t page = pick(0, 1) == 0 && !seen.empty()
                                          ? seen[static_cast<std::size_t>(pick(0, static_cast<int>(seen.size()) - 1))]
                                          : source.Next();
            std::uint32_t index = 0xABCD;
            const std::int64_t expected = plain.IndexOf(page);
            ASSERT_EQ(HighlightListFindPage(list, page, &index), expected >= 0 ? kTrue : kFalse) << "page " << page;
            EXPECT_EQ(index, expected >= 0 ? static_cast<std::uint32_t>(expected) : 0xABCDu) << "page " << page;
        }
        EXPECT_EQ(ReadHits(list), plain.Hits());
        HighlightListFree(list);
        ASSERT_EQ(host.allocator().liveBlocks(), 0u);
    }
    EXPECT_TRUE(sawTable) << "no list kept a table of its pages";
    EXPECT_TRUE(sawTableDropped) << "no refused table left a list without one";
    EXPECT_GT(refusedAndStored, 0) << "no add went in despite a refused request";
    EXPECT_GT(refusedAndLost, 0) << "no add was refused its storage";
}

// What the list holds beyond its record, its page array and its pages' hit
// arrays: the tables of pages and positions.
std::size_t ExtraBytes(const orvhost::Host& host, const HighlightList* list) {
    std::size_t own = sizeof(HighlightList) + list->pageCapacity * sizeof(PageHits);
    for (std::uint32_t i = 0; i < list->pageCount; ++i) own += list->pages[i].hitCapacity * sizeof(HitRange);
    return host.allocator().liveBytes() - own;
}

// One hit a page, the least a page brings: the table stays under 4 bytes a
// hit at every count, with 16-bit slots up to 65534 pages, and lists of
// fewer than kPagesIndexedFrom pages keep nothing. Past 65534 pages the
// slots are 32 bits wide and still find every page.
TEST_F(PageLookupTest, TheTableCostsUnderFourBytesAPage) {
    std::mt19937 random(3);
    for (bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "pages in random order" : "pages ascending");
        // Past 65534 pages once, in random order; the page array's growth
        // by 8 entries makes each such list cost seconds in the sanitizer
        // build.
        const std::int32_t kPages = shuffled ? 66000 : 5000;
        std::vector<std::int32_t> pages(static_cast<std::size_t>(kPages));
        for (std::int32_t k = 0; k < kPages; ++k) pages[static_cast<std::size_t>(k)] = k * 3 - 1000;
        if (shuffled) std::shuffle(pages.begin(), pages.end(), random);

        HighlightList* list = HighlightListCreate(0);
        ASSERT_NE(list, nullptr);
        for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(kPages); ++n) {
            ASSERT_EQ(HighlightListAddHit(list, pages[n - 1], 7, 1), kTrue) << n << " pages";
            // A lookup of a page not there yet makes the table, as any add
            // to a page but the last would.
            std::uint32_t index = 0;
            ASSERT_EQ(HighlightListFindPage(list, pages[0], &index), kTrue);
            ASSERT_EQ(HighlightListAddHit(list, pages[0], 7, 1), kTrue);
            if (n > 3000 && n % 1009 != 0) continue;
            const std::size_t extra = ExtraBytes(host, list);
            if (n < kPagesIndexedFrom) {
                ASSERT_EQ(extra, 0u) << n << " pages";
            } else if (n < 65535) {
                ASSERT_NE(list->pageIndex, nullptr) << n << " pages";
                ASSERT_EQ(list->pageIndex->wide, 0u) << n << " pages";
                ASSERT_LT(extra, 4 * std::size_t{n}) << n << " pages";
            }
        }
        EXPECT_EQ(list->pageIndex->wide, shuffled ? 1u : 0u);
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(kPages); ++k) {
            std::uint32_t index = 0;
            ASSERT_EQ(HighlightListFindPage(list, pages[k], &index), kTrue) << pages[k];
            ASSERT_EQ(index, k) << pages[k];
        }
        std::uint32_t index = 0;
        EXPECT_EQ(HighlightListFindPage(list, 1, &index), kFalse);
        EXPECT_EQ(HighlightListGetTotalHits(list), static_cast<std::uint32_t>(kPages));
        HighlightListFree(list);
        ASSERT_EQ(host.allocator().liveBlocks(), 0u);
    }
}

}  // namespace
}  // namespace lumiver::test
