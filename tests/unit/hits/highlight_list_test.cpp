// The hit list: order and uniqueness of pages and hits, growth of its arrays
// as the viewer's allocator sees it, failures, the per-page limit and copies.
#include "hits/highlight_list.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "hits_support.h"
#include "lumiver_test.h"

namespace lumiver::test {
namespace {

using lumiver_test::CoreTest;

constexpr std::size_t kEntry = sizeof(PageHits);
constexpr std::size_t kRange = sizeof(HitRange);

// A client value that needs every bit of a pointer: on 64-bit builds it is
// cut if clientData is kept in 32 bits.
const std::uintptr_t kWideClient = ~std::uintptr_t{0} - 0x5A;

class HighlightListTest : public CoreTest {
protected:
    HighlightList* NewList(std::uintptr_t client = 0) {
        HighlightList* list = HighlightListCreate(client);
        EXPECT_NE(list, nullptr);
        return list;
    }

    // Appends page entry `page` with no hits, the way a failed first hit
    // leaves one.
    void AddEmptyEntry(HighlightList* list, std::int32_t page) {
        std::uint32_t before = list->pageCount;
        // The hit array is the second request when the page array is made
        // or grows for this entry.
        const bool pageArrayFirst = list->pageCount == 0 || list->pageCount % kPageStep == kPageStep - 1;
        host.allocator().failAt(pageArrayFirst ? 2 : 1);
        EXPECT_EQ(HighlightListAddHit(list, page, 0, 1), 0);
        host.allocator().stopFailing();
        ASSERT_EQ(list->pageCount, before + 1);
        ASSERT_EQ(list->pages[before].hitCount, 0);
    }
};

TEST_F(HighlightListTest, NewListHoldsOnlyItsClientValue) {
    HighlightList* list = NewList(kWideClient);
    ASSERT_NE(list, nullptr);
    // The allocator fills fresh blocks with 0xA5, so these zeroes are the list's.
    EXPECT_EQ(list->pages, nullptr);
    EXPECT_EQ(list->pageCapacity, 0u);
    EXPECT_EQ(HighlightListGetPageCount(list), 0u);
    EXPECT_EQ(HighlightListGetTotalHits(list), 0u);
    EXPECT_EQ(HighlightListGetClientData(list), kWideClient);
    EXPECT_EQ(RequestsSince(host, 0), std::vector<Request>{Alloc(sizeof(HighlightList))});

    HighlightListSetClientData(list, kWideClient - 1);
    EXPECT_EQ(HighlightListGetClientData(list), kWideClient - 1);

    HighlightListFree(list);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);

    host.allocator().failAt(1);
    EXPECT_EQ(HighlightListCreate(kWideClient), nullptr);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);
}

TEST_F(HighlightListTest, PagesStandInTheOrderOfTheirFirstHit) {
    HighlightList* list = NewList();
    // 65541 differs from 5 only above the low 16 bits; -3 and 3 only in sign.
    const std::int32_t added[] = {5, 2, 5, 9, -3, INT32_MIN, 65541, 2, -3, INT32_MAX, 3};
    std::uint16_t position = 0;
    for (std::int32_t page : added) ASSERT_EQ(HighlightListAddHit(list, page, position++, 1), 1);

    const std::int32_t order[] = {5, 2, 9, -3, INT32_MIN, 65541, INT32_MAX, 3};
    ASSERT_EQ(HighlightListGetPageCount(list), std::size(order));
    EXPECT_EQ(HighlightListGetTotalHits(list), std::size(added));
    for (std::uint32_t i = 0; i < std::size(order); ++i) {
        std::uint32_t index = 0xDEAD;
        EXPECT_EQ(HighlightListFindPage(list, order[i], &index), 1) << order[i];
        EXPECT_EQ(index, i) << order[i];
    }

    for (std::int32_t absent : {0, -5, 7, 65536 + 2, INT32_MIN + 1}) {
        std::uint32_t index = 0xDEAD;
        EXPECT_EQ(HighlightListFindPage(list, absent, &index), 0) << absent;
        EXPECT_EQ(index, 0xDEADu) << "untouched for " << absent;
    }

    // Hits keep the order they were added in, within each page.
    std::vector<Hit> expected = {{5, 0, 1}, {5, 2, 1}, {2, 1, 1}, {2, 7, 1},   {9, 3, 1},
                                 {-3, 4, 1}, {-3, 8, 1}, {INT32_MIN, 5, 1}, {65541, 6, 1},
                                 {INT32_MAX, 9, 1}, {3, 10, 1}};
    EXPECT_EQ(ReadHits(list), expected);
    HighlightListFree(list);
}

TEST_F(HighlightListTest, APositionCountsOncePerPageAndKeepsItsFirstLength) {
    HighlightList* list = NewList();
    ASSERT_EQ(HighlightListAddHit(list, 3, 10, 2), 1);
    ASSERT_EQ(HighlightListAddHit(list, 3, 20, 1), 1);
    ASSERT_EQ(HighlightListAddHit(list, 3, 5, 4), 1);
    std::size_t mark = host.allocator().requests().size();

    // Already there, whatever the length: 1, and nothing changes.
    EXPECT_EQ(HighlightListAddHit(list, 3, 10, 7), 1);
    EXPECT_EQ(HighlightListAddHit(list, 3, 5, 4), 1);
    EXPECT_EQ(HighlightListAddHit(list, 3, 20, 0), 1);
    EXPECT_TRUE(RequestsSince(host, mark).empty());
    EXPECT_EQ(HighlightListGetTotalHits(list), 3u);
    EXPECT_EQ(ReadHits(list), (std::vector<Hit>{{3, 10, 2}, {3, 20, 1}, {3, 5, 4}}));

    // The same position on another page is a hit of its own, and the extremes
    // of the 16-bit range are positions like any other.
    EXPECT_EQ(HighlightListAddHit(list, 4, 10, 7), 1);
    EXPECT_EQ(HighlightListAddHit(list, 4, 0xFFFF, 0xFFFF), 1);
    EXPECT_EQ(HighlightListAddHit(list, 4, 0, 3), 1);
    EXPECT_EQ(HighlightListAddHit(list, 4, 0xFFFF, 1), 1);
    EXPECT_EQ(HighlightListGetTotalHits(list), 6u);
    EXPECT_EQ(ReadHits(list), (std::vector<Hit>{{3, 10, 2}, {3, 20, 1}, {3, 5, 4}, {4, 10, 7},
                                                {4, 0xFFFF, 0xFFFF}, {4, 0, 3}}));

    // A duplicate is found past a growth of the page's array too.
    for (std::uint16_t p = 100; p < 140; ++p) ASSERT_EQ(HighlightListAddHit(list, 4, p, 1), 1);
    EXPECT_EQ(HighlightListAddHit(list, 4, 10, 9), 1);
    EXPECT_EQ(HighlightListAddHit(list, 4, 139, 9), 1);
    EXPECT_EQ(list->pages[1].hitCount, 43);
    EXPECT_EQ(HighlightListGetTotalHits(list), 46u);
    HighlightListFree(list);
}

TEST_F(HighlightListTest, GetHitWritesNothingOutsideTheList) {
    HighlightList* list = NewList();
    ASSERT_EQ(HighlightListAddHit(list, 5, 11, 2), 1);
    ASSERT_EQ(HighlightListAddHit(list, 5, 12, 3), 1);
    AddEmptyEntry(list, 9);

    struct Case {
        std::uint32_t pageIndex;
        std::uint16_t hitIndex;
        bool found;
        Hit hit;
    };
    const Case cases[] = {
        {0, 0, true, {5, 11, 2}},  {0, 1, true, {5, 12, 3}}, {0, 2, false, {}},
        {1, 0, false, {}},         // an entry without hits
        {2, 0, false, {}},         // index equal to the page count
        {0xFFFFFFFF, 0, false, {}}, {0, 0xFFFF, false, {}},
    };
    for (const Case& c : cases) {
        const Hit untouched{-77, 0xBEEF, 0xCAFE};
        Hit out = untouched;
        EXPECT_EQ(HighlightListGetHit(list, c.pageIndex, c.hitIndex, &out.page, &out.position, &out.length),
                  c.found ? 1 : 0)
            << c.pageIndex << "/" << c.hitIndex;
        EXPECT_EQ(out, c.found ? c.hit : untouched) << c.pageIndex << "/" << c.hitIndex;
    }
    HighlightListFree(list);
}

TEST_F(HighlightListTest, PageArrayGrowsByEightAtEveryEighthEntry) {
    HighlightList* list = NewList();
    for (std::int32_t k = 1; k <= 25; ++k) {
        std::size_t mark = host.allocator().requests().size();
        ASSERT_EQ(HighlightListAddHit(list, 1000 - k, 0, 1), 1);

        std::vector<Request> expected;
        if (k == 1) expected.push_back(Alloc(8 * kEntry));
        if (k == 8) expected.push_back(Realloc(16 * kEntry));
        if (k == 16) expected.push_back(Realloc(24 * kEntry));
        if (k == 24) expected.push_back(Realloc(32 * kEntry));
        expected.push_back(Alloc(16 * kRange));  // the new page's first hit
        EXPECT_EQ(RequestsSince(host, mark), expected) << "entry " << k;

        std::uint32_t capacity = k < 8 ? 8 : k < 16 ? 16 : k < 24 ? 24 : 32;
        EXPECT_EQ(list->pageCapacity, capacity) << "entry " << k;
    }
    // Entries survive every move of the array.
    for (std::int32_t k = 1; k <= 25; ++k) {
        std::uint32_t index = 0;
        ASSERT_EQ(HighlightListFindPage(list, 1000 - k, &index), 1);
        EXPECT_EQ(index, static_cast<std::uint32_t>(k - 1));
    }
    HighlightListFree(list);
}

TEST_F(HighlightListTest, HitArrayGrowsBySixteenAtEverySixteenthHit) {
    HighlightList* list = NewList();
    ASSERT_EQ(HighlightListAddHit(list, 2, 500, 1), 1);  // page 2's array, for the log below
    std::vector<Hit> expectedHits = {{2, 500, 1}};
    for (std::uint16_t n = 1; n <= 50; ++n) {
        std::size_t mark = host.allocator().requests().size();
        const std::uint16_t position = static_cast<std::uint16_t>(1000 - n);
        const std::uint16_t length = static_cast<std::uint16_t>(n % 5);
        ASSERT_EQ(HighlightListAddHit(list, 7, position, length), 1);
        expectedHits.push_back({7, position, length});

        std::vector<Request> expected;
        if (n == 1) expected = {Alloc(16 * kRange)};
        if (n == 16) expected = {Realloc(32 * kRange)};
        if (n == 32) expected = {Realloc(48 * kRange)};
        if (n == 48) expected = {Realloc(64 * kRange)};
        EXPECT_EQ(RequestsSince(host, mark), expected) << "hit " << n;

        std::uint16_t capacity = n < 16 ? 16 : n < 32 ? 32 : n < 48 ? 48 : 64;
        EXPECT_EQ(list->pages[1].hitCapacity, capacity) << "hit " << n;
        EXPECT_EQ(list->pages[1].hitCount, n);
    }
    EXPECT_EQ(list->pages[0].hitCapacity, 16) << "another page's array is left alone";
    EXPECT_EQ(ReadHits(list), expectedHits);
    EXPECT_EQ(HighlightListGetTotalHits(list), 51u);
    HighlightListFree(list);
}

void AddPages(HighlightList* list, std::int32_t first, std::int32_t count) {
    for (std::int32_t p = first; p < first + count; ++p) ASSERT_EQ(HighlightListAddHit(list, p, 1, 1), 1);
}

void AddHits(HighlightList* list, std::int32_t page, std::uint16_t count) {
    for (std::uint16_t p = 0; p < count; ++p) ASSERT_EQ(HighlightListAddHit(list, page, p, 1), 1);
}

struct FailureCase {
    const char* name;
    std::function<void(HighlightList*)> fill;
    std::int32_t page;
    std::uint16_t position;
    std::uint64_t failingRequest;  // of the add's requests, 1 = its first
    bool leavesEmptyEntry;
};

TEST_F(HighlightListTest, AFailedAllocationLeavesTheListAsItWas) {
    const FailureCase cases[] = {
        {"first page array", [](HighlightList*) {}, 1, 0, 1, false},
        {"first hit array of the first page", [](HighlightList*) {}, 1, 0, 2, true},
        {"page array growing at the 8th entry", [](HighlightList* l) { AddPages(l, 1, 7); }, 8, 0, 1, false},
        {"hit array of the 8th entry", [](HighlightList* l) { AddPages(l, 1, 7); }, 8, 0, 2, true},
        {"page array growing at the 16th entry", [](HighlightList* l) { AddPages(l, 1, 15); }, -16, 0, 1,
         false},
        {"first hit array of a new page", [](HighlightList* l) { AddPages(l, 1, 3); }, 4, 0, 1, true},
        {"hit array growing at the 16th hit", [](HighlightList* l) { AddHits(l, 3, 15); }, 3, 15, 1, false},
        {"hit array growing at the 32nd hit of a later page",
         [](HighlightList* l) {
             AddPages(l, 1, 2);
             AddHits(l, 9, 31);
         },
         9, 31, 1, false},
        {"first hit array of an entry left empty before",
         [this](HighlightList* l) {
             AddPages(l, 1, 2);
             AddEmptyEntry(l, 5);
         },
         5, 1, 1, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightList* list = NewList(kWideClient);
        c.fill(list);
        const ListSnapshot before = Snapshot(list);
        const std::size_t liveBefore = host.allocator().liveBlocks();
        std::uint32_t unused = 0;
        const bool pageKnown = HighlightListFindPage(list, c.page, &unused) != 0;

        host.allocator().failAt(c.failingRequest);
        EXPECT_EQ(HighlightListAddHit(list, c.page, c.position, 3), 0);
        host.allocator().stopFailing();

        ListSnapshot expected = before;
        if (c.leavesEmptyEntry) {
            // The entry stays; the page array may have been made or moved for it.
            expected.pages = list->pages;
            expected.pageCapacity = list->pageCapacity;
            expected.pageCount += 1;
            expected.entries.push_back({c.page, nullptr, 0, 0, {}});
        }
        EXPECT_EQ(Snapshot(list), expected);
        EXPECT_EQ(HighlightListGetTotalHits(list), before.totalHits);
        EXPECT_EQ(host.allocator().liveBlocks(), liveBefore + (before.pages == nullptr && c.leavesEmptyEntry ? 1 : 0));

        // Asked again, the hit goes in, into the entry already there.
        EXPECT_EQ(HighlightListAddHit(list, c.page, c.position, 3), 1);
        EXPECT_EQ(list->pageCount, before.pageCount + (pageKnown ? 0 : 1));
        EXPECT_EQ(HighlightListGetTotalHits(list), before.totalHits + 1);
        std::uint32_t index = 0;
        ASSERT_EQ(HighlightListFindPage(list, c.page, &index), 1);
        const PageHits& entry = list->pages[index];
        ASSERT_GT(entry.hitCount, 0);
        EXPECT_EQ(entry.hits[entry.hitCount - 1].position, c.position);
        EXPECT_EQ(entry.hits[entry.hitCount - 1].length, 3);
        HighlightListFree(list);
        EXPECT_EQ(host.allocator().liveBlocks(), 0u);
    }
}

// Eight entries, so that the page array has grown to 16: five pages of one
// hit, an entry that lost its first hit, a page whose hit array has grown,
// and a page of two hits.
HighlightList* FilledSource(orvhost::Host& host) {
    HighlightList* list = HighlightListCreate(kWideClient);
    for (std::int32_t p = 10; p < 15; ++p) {
        EXPECT_EQ(HighlightListAddHit(list, p, static_cast<std::uint16_t>(p), 2), 1);
    }
    host.allocator().failAt(1);  // the 6th entry is made, its hit array refused
    EXPECT_EQ(HighlightListAddHit(list, -20, 0, 1), 0);
    host.allocator().stopFailing();
    for (std::uint16_t n = 0; n < 17; ++n) {
        EXPECT_EQ(HighlightListAddHit(list, 7, static_cast<std::uint16_t>(300 - n), n), 1);
    }
    EXPECT_EQ(HighlightListAddHit(list, INT32_MIN, 4, 4), 1);
    EXPECT_EQ(HighlightListAddHit(list, INT32_MIN, 3, 3), 1);
    return list;
}

TEST_F(HighlightListTest, CopyHoldsTheSameHitsInArraysOfItsOwn) {
    HighlightList* source = FilledSource(host);
    ASSERT_EQ(source->pageCount, 8u);
    ASSERT_EQ(source->pageCapacity, 16u);
    const std::vector<Hit> sourceHits = ReadHits(source);
    const ListSnapshot sourceBefore = Snapshot(source);

    std::size_t mark = host.allocator().requests().size();
    HighlightList* copy = HighlightListCopy(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Snapshot(source), sourceBefore);

    // Seven pages with hits: the copy's page array stays at 8 where the
    // source's grew to 16; each array is sized by the copy's own counts.
    std::vector<Request> expected = {Alloc(sizeof(HighlightList)), Alloc(8 * kEntry)};
    for (int p = 0; p < 5; ++p) expected.push_back(Alloc(16 * kRange));
    expected.push_back(Alloc(16 * kRange));
    expected.push_back(Realloc(32 * kRange));
    expected.push_back(Alloc(16 * kRange));
    EXPECT_EQ(RequestsSince(host, mark), expected);

    EXPECT_EQ(HighlightListGetClientData(copy), kWideClient);
    EXPECT_EQ(HighlightListGetPageCount(copy), 7u);
    EXPECT_EQ(copy->pageCapacity, 8u);
    EXPECT_EQ(HighlightListGetTotalHits(copy), HighlightListGetTotalHits(source));
    std::uint32_t index = 0xDEAD;
    EXPECT_EQ(HighlightListFindPage(copy, -20, &index), 0) << "the entry without hits is dropped";
    EXPECT_EQ(HighlightListFindPage(copy, 7, &index), 1);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(copy->pages[index].hitCapacity, 32);

    // Nothing is shared: the copy stands after its source is gone, and
    // grows on its own.
    HighlightListFree(source);
    EXPECT_EQ(ReadHits(copy), sourceHits);
    EXPECT_EQ(HighlightListAddHit(copy, 7, 1, 1), 1);
    EXPECT_EQ(HighlightListGetTotalHits(copy), sourceHits.size() + 1);
    HighlightListFree(copy);
}

TEST_F(HighlightListTest, CopyOfAnEmptyListIsAnEmptyList) {
    HighlightList* source = NewList(kWideClient);
    std::size_t mark = host.allocator().requests().size();
    HighlightList* copy = HighlightListCopy(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RequestsSince(host, mark), std::vector<Request>{Alloc(sizeof(HighlightList))});
    EXPECT_EQ(copy->pages, nullptr);
    EXPECT_EQ(copy->pageCapacity, 0u);
    EXPECT_EQ(HighlightListGetPageCount(copy), 0u);
    EXPECT_EQ(HighlightListGetTotalHits(copy), 0u);
    EXPECT_EQ(HighlightListGetClientData(copy), kWideClient);
    HighlightListFree(copy);
    HighlightListFree(source);
}

TEST_F(HighlightListTest, ACopyThatCannotBeCompletedIsNull) {
    HighlightList* source = FilledSource(host);
    const ListSnapshot sourceBefore = Snapshot(source);
    const std::size_t sourceBlocks = host.allocator().liveBlocks();

    std::size_t mark = host.allocator().requests().size();
    HighlightList* whole = HighlightListCopy(source);
    ASSERT_NE(whole, nullptr);
    const std::size_t requests = host.allocator().requests().size() - mark;
    HighlightListFree(whole);
    ASSERT_EQ(requests, 10u);

    // Each request refused alone, the first (the record) to the last (the
    // second hit array growth).
    for (std::uint64_t n = 1; n <= requests; ++n) {
        host.allocator().failAt(n);
        EXPECT_EQ(HighlightListCopy(source), nullptr) << "request " << n << " refused";
        host.allocator().stopFailing();
        EXPECT_EQ(host.allocator().liveBlocks(), sourceBlocks) << "request " << n << " refused";
        EXPECT_EQ(Snapshot(source), sourceBefore) << "request " << n << " refused";
    }
    HighlightListFree(source);
}

TEST_F(HighlightListTest, APageHoldsAtMost65519Hits) {
    HighlightList* list = NewList();
    ASSERT_EQ(HighlightListAddHit(list, 1, 7, 7), 1);
    for (std::uint32_t p = 0; p < kMaxHitsPerPage; ++p) {
        ASSERT_EQ(HighlightListAddHit(list, 2, static_cast<std::uint16_t>(0xFFFF - p), 1), 1);
    }
    const PageHits& full = list->pages[1];
    ASSERT_EQ(full.hitCount, 65519);
    EXPECT_EQ(full.hitCapacity, 65520);
    EXPECT_EQ(RequestsSince(host, host.allocator().requests().size() - 1),
              std::vector<Request>{Realloc(65520 * kRange)});
    const ListSnapshot before = Snapshot(list);

    std::size_t mark = host.allocator().requests().size();
    EXPECT_EQ(HighlightListAddHit(list, 2, 0, 9), 0) << "a new position on a full page";
    EXPECT_EQ(HighlightListAddHit(list, 2, 16, 9), 0) << "a new position on a full page";
    EXPECT_EQ(HighlightListAddHit(list, 2, 0xFFFF, 9), 1) << "a position it holds";
    EXPECT_EQ(HighlightListAddHit(list, 2, 17, 9), 1) << "a position it holds";
    EXPECT_TRUE(RequestsSince(host, mark).empty());
    EXPECT_EQ(Snapshot(list), before);

    // Other pages go on taking hits, and a copy holds the full page.
    EXPECT_EQ(HighlightListAddHit(list, 1, 0, 9), 1);
    EXPECT_EQ(HighlightListAddHit(list, 3, 0, 9), 1);
    HighlightList* copy = HighlightListCopy(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(HighlightListGetTotalHits(copy), 65519u + 3u);
    EXPECT_EQ(copy->pages[1].hitCount, 65519);
    EXPECT_EQ(copy->pages[1].hitCapacity, 65520);
    EXPECT_EQ(copy->pages[1].hits[65518].position, 17);
    HighlightListFree(copy);
    HighlightListFree(list);
}

// Sizes the allocator cannot express: the list refuses instead of asking for
// a block whose 32-bit size has wrapped around. These states cannot be built
// by adding hits in a test's time and memory, so the counts are set by hand.
TEST_F(HighlightListTest, CountsThatWouldWrapAreRefused) {
    HighlightList* list = NewList();
    ASSERT_EQ(HighlightListAddHit(list, 1, 5, 1), 1);

    // The largest page array the allocator can hold, full but for one slot.
    const std::uint32_t capacity = static_cast<std::uint32_t>(0xFFFFFFFFu / kEntry / 8 * 8);
    const ListSnapshot real = Snapshot(list);
    list->pageCapacity = capacity;
    list->pageCount = capacity - 1;
    std::size_t mark = host.allocator().requests().size();
    EXPECT_EQ(HighlightListAppendPage(list, 2), nullptr);
    EXPECT_TRUE(RequestsSince(host, mark).empty());
    EXPECT_EQ(list->pageCount, capacity - 1);
    EXPECT_EQ(list->pageCapacity, capacity);
    EXPECT_EQ(list->pages, real.pages);
    list->pageCapacity = real.pageCapacity;
    list->pageCount = real.pageCount;

    // A hit count at its 32-bit end.
    list->totalHits = 0xFFFFFFFFu;
    EXPECT_EQ(HighlightListAddHit(list, 1, 6, 1), 0);
    EXPECT_EQ(HighlightListAddHit(list, 1, 5, 1), 1) << "a hit already there";
    EXPECT_TRUE(RequestsSince(host, mark).empty());
    EXPECT_EQ(list->pages[0].hitCount, 1);
    EXPECT_EQ(list->totalHits, 0xFFFFFFFFu);
    list->totalHits = real.totalHits;

    EXPECT_EQ(Snapshot(list), real);
    HighlightListFree(list);
}

}  // namespace
}  // namespace lumiver::test
