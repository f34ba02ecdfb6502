// Sequences of hit-list operations with arbitrary arguments, and the viewer's
// allocator refusing blocks once or from some request on, checked after every
// step against a small model of what the lists must hold: pages in order of
// first appearance, unique positions per page with the first length kept,
// counts, client values, the growth rule of both arrays, and exactly the
// blocks the lists own still allocated (their position tables among them).
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "hits/highlight_list.h"

namespace {

using namespace lumiver;

struct ModelHit {
    std::uint16_t position;
    std::uint16_t length;
};

struct ModelPage {
    std::int32_t page;
    std::vector<ModelHit> hits;
};

struct ModelList {
    std::vector<ModelPage> pages;
    std::uint32_t total = 0;
    std::uintptr_t client = 0;
};

constexpr int kSlots = 3;

struct Slot {
    HighlightList* list = nullptr;
    ModelList model;
};

ModelPage* FindModelPage(ModelList& model, std::int32_t page) {
    for (ModelPage& entry : model.pages) {
        if (entry.page == page) return &entry;
    }
    return nullptr;
}

// The list as its own operations read it, and its arrays as laid out.
void CheckAgainstModel(const HighlightList* list, const ModelList& model) {
    FUZZ_CHECK(HighlightListGetPageCount(list) == model.pages.size(), "%u pages, model %zu",
               HighlightListGetPageCount(list), model.pages.size());
    FUZZ_CHECK(HighlightListGetTotalHits(list) == model.total, "%u hits, model %u", HighlightListGetTotalHits(list),
               model.total);
    FUZZ_CHECK(HighlightListGetClientData(list) == model.client, "client value");
    const std::uint32_t pageCount = list->pageCount;
    if (list->pages == nullptr) {
        FUZZ_CHECK(pageCount == 0 && list->pageCapacity == 0, "pages without an array");
    } else {
        FUZZ_CHECK(list->pageCapacity == pageCount / kPageStep * kPageStep + kPageStep, "page capacity %u for %u",
                   list->pageCapacity, pageCount);
    }
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        const ModelPage& expected = model.pages[i];
        const PageHits& entry = list->pages[i];
        FUZZ_CHECK(entry.page == expected.page && entry.hitCount == expected.hits.size(), "entry %u", i);
        if (entry.hits == nullptr) {
            FUZZ_CHECK(entry.hitCount == 0 && entry.hitCapacity == 0, "hits without an array");
        } else {
            FUZZ_CHECK(entry.hitCapacity == entry.hitCount / kHitStep * kHitStep + kHitStep, "hit capacity %u for %u",
                       entry.hitCapacity, entry.hitCount);
        }
        for (std::uint16_t j = 0; j < entry.hitCount; ++j) {
            std::int32_t page = 0;
            std::uint16_t position = 0;
            std::uint16_t length = 0;
            FUZZ_CHECK(HighlightListGetHit(list, i, j, &page, &position, &length) == 1, "hit %u of entry %u", j, i);
            FUZZ_CHECK(page == expected.page && position == expected.hits[j].position &&
                           length == expected.hits[j].length, "hit %u of entry %u differs", j, i);
        }
        std::uint32_t index = 0xDEAD;
        FUZZ_CHECK(HighlightListFindPage(list, expected.page, &index) == 1 && index == i, "page %d not found at %u",
                   expected.page, i);
    }
    // Beyond the ends nothing is found and nothing written.
    std::int32_t page = 77;
    std::uint16_t position = 77;
    std::uint16_t length = 77;
    FUZZ_CHECK(HighlightListGetHit(list, pageCount, 0, &page, &position, &length) == 0 && page == 77 &&
                   position == 77 && length == 77, "a hit beyond the last entry");
    if (pageCount > 0) {
        FUZZ_CHECK(HighlightListGetHit(list, 0, list->pages[0].hitCount, &page, &position, &length) == 0 &&
                       page == 77, "a hit beyond the first entry's last");
    }
}

// The record, the page array, each page's hit array, and the position
// tables of the larger pages with the array that holds them.
std::size_t BlocksOf(const HighlightList* list) {
    if (list == nullptr) return 0;
    std::size_t blocks = 1 + (list->pages != nullptr ? 1 : 0);
    for (std::uint32_t i = 0; i < list->pageCount; ++i) blocks += list->pages[i].hits != nullptr ? 1 : 0;
    blocks += (list->hitIndexes != nullptr ? 1 : 0) + list->hitIndexCount;
    return blocks;
}

std::int32_t PageArgument(lumiver_fuzz::Bytes& in) {
    const std::uint8_t pick = in.byte();
    // Mostly a few small pages, so that hits meet on them; now and then any.
    if (pick < 200) return static_cast<std::int8_t>(pick) % 12;
    return static_cast<std::int32_t>(in.u32());
}

bool RefusedSince(const orvhost::Host& host, std::size_t before) {
    const auto& requests = host.allocator().requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        if (!requests[i].granted) return true;
    }
    return false;
}

// Adds a hit to the list and to the model; what a refused add leaves is read
// back from the list: at most a new, empty entry for the page.
void Add(orvhost::Host& host, Slot& slot, std::int32_t page, std::uint16_t position, std::uint16_t length) {
    const std::size_t before = host.allocator().requests().size();
    const Bool16 added = HighlightListAddHit(slot.list, page, position, length);
    ModelPage* entry = FindModelPage(slot.model, page);
    if (added == 1) {
        if (entry == nullptr) {
            slot.model.pages.push_back({page, {}});
            entry = &slot.model.pages.back();
        }
        const bool present = std::any_of(entry->hits.begin(), entry->hits.end(),
                                         [&](const ModelHit& hit) { return hit.position == position; });
        if (!present) {
            entry->hits.push_back({position, length});
            ++slot.model.total;
        }
        return;
    }
    const bool full = entry != nullptr && entry->hits.size() >= kMaxHitsPerPage;
    FUZZ_CHECK(RefusedSince(host, before) || full, "an add refused with memory to spare");
    std::uint32_t index = 0;
    if (entry == nullptr && HighlightListFindPage(slot.list, page, &index) == 1) {
        FUZZ_CHECK(index == slot.model.pages.size(), "a refused add left an entry out of place");
        slot.model.pages.push_back({page, {}});
    }
}

// Adds the hits of a run together, as a reader hands a page's hits over.
// With every request granted the page ends as single adds of the same hits
// leave it; with one refused, its new hits are some of the run's, in the
// run's order, each position once. The model takes what the list holds.
void AddRun(orvhost::Host& host, Slot& slot, std::int32_t page, const std::vector<HitRange>& run) {
    const std::size_t before = host.allocator().requests().size();
    HighlightListAddRun(slot.list, page, run.data(), static_cast<std::uint32_t>(run.size()));
    ModelPage* entry = FindModelPage(slot.model, page);
    const std::vector<ModelHit> old = entry != nullptr ? entry->hits : std::vector<ModelHit>{};
    std::uint32_t index = 0;
    std::vector<ModelHit> got;
    if (HighlightListFindPage(slot.list, page, &index) == 1) {
        const PageHits& held = slot.list->pages[index];
        for (std::uint16_t j = 0; j < held.hitCount; ++j) got.push_back({held.hits[j].position, held.hits[j].length});
        if (entry == nullptr) {
            FUZZ_CHECK(index == slot.model.pages.size(), "a run's new page out of place");
            slot.model.pages.push_back({page, {}});
            entry = &slot.model.pages.back();
        }
    } else {
        FUZZ_CHECK(entry == nullptr, "a run lost page %d", page);
    }
    FUZZ_CHECK(got.size() >= old.size(), "a run took hits away");
    for (std::size_t j = 0; j < old.size(); ++j) {
        FUZZ_CHECK(got[j].position == old[j].position && got[j].length == old[j].length, "a run changed hit %zu", j);
    }
    std::vector<ModelHit> all = old;
    for (const HitRange& hit : run) {
        const bool present = std::any_of(all.begin(), all.end(), [&](const ModelHit& h) { return h.position == hit.position; });
        if (!present && all.size() < kMaxHitsPerPage) all.push_back({hit.position, hit.length});
    }
    if (!RefusedSince(host, before)) {
        FUZZ_CHECK(got.size() == all.size(), "a run added %zu hits, single adds %zu", got.size() - old.size(),
                   all.size() - old.size());
        for (std::size_t j = old.size(); j < got.size(); ++j) {
            FUZZ_CHECK(got[j].position == all[j].position && got[j].length == all[j].length, "hit %zu of the run", j);
        }
    } else {
        std::size_t k = 0;
        for (std::size_t j = old.size(); j < got.size(); ++j) {
            while (k < run.size() && (run[k].position != got[j].position || run[k].length != got[j].length)) ++k;
            FUZZ_CHECK(k < run.size(), "hit %zu is none of the run's, in order", j);
            ++k;
            for (std::size_t i = 0; i < j; ++i) FUZZ_CHECK(got[i].position != got[j].position, "a position twice");
        }
    }
    if (entry != nullptr) {
        slot.model.total += static_cast<std::uint32_t>(got.size() - old.size());
        entry->hits = got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    lumiver_fuzz::BoundViewer viewer;
    orvhost::Host& host = viewer.host();
    Slot slots[kSlots];

    for (int step = 0; step < 400 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        Slot& slot = slots[(op >> 4) % kSlots];
        switch (op % 10) {
            case 0: {  // create, replacing what the slot held
                if (slot.list != nullptr) HighlightListFree(slot.list);
                const std::uintptr_t client = in.u32();
                const std::size_t before = host.allocator().requests().size();
                slot.list = HighlightListCreate(client);
                slot.model = ModelList{{}, 0, client};
                FUZZ_CHECK(slot.list != nullptr || RefusedSince(host, before), "create failed with memory to spare");
                break;
            }
            case 1: {  // copy into another slot
                Slot& target = slots[in.byte() % kSlots];
                if (slot.list == nullptr || &target == &slot) break;
                if (target.list != nullptr) HighlightListFree(target.list);
                target.list = nullptr;
                const std::size_t blocks = host.allocator().liveBlocks();
                const std::size_t before = host.allocator().requests().size();
                target.list = HighlightListCopy(slot.list);
                if (target.list == nullptr) {
                    FUZZ_CHECK(RefusedSince(host, before), "copy failed with memory to spare");
                    FUZZ_CHECK(host.allocator().liveBlocks() == blocks, "a failed copy left %zu blocks",
                               host.allocator().liveBlocks() - blocks);
                    break;
                }
                // Entries without hits do not come along.
                target.model = ModelList{{}, slot.model.total, slot.model.client};
                for (const ModelPage& page : slot.model.pages) {
                    if (!page.hits.empty()) target.model.pages.push_back(page);
                }
                break;
            }
            case 2:
                if (slot.list != nullptr) HighlightListFree(slot.list);
                slot.list = nullptr;
                break;
            case 3:
                if (slot.list != nullptr) {
                    const std::int32_t page = PageArgument(in);
                    const std::uint16_t position = in.byte() % 40;
                    Add(host, slot, page, position, in.u16());
                }
                break;
            case 4:
                if (slot.list != nullptr) {
                    const std::int32_t page = PageArgument(in);
                    const std::uint16_t position = in.u16();
                    Add(host, slot, page, position, in.u16());
                }
                break;
            case 5:  // a run of positions, enough to grow a page's array and make its position table
                if (slot.list != nullptr) {
                    const std::int32_t page = PageArgument(in);
                    const std::uint16_t from = in.u16();
                    // A step and a span that make the run come back to
                    // positions it has added, on a page large enough to be
                    // looked up in its table.
                    const std::uint32_t stride = in.byte() % 8 + 1;
                    const std::uint32_t span = in.byte() + 1u;
                    // Added hit by hit, or (the operation's top bit) as one
                    // run, which ascends from `from` when the span is odd.
                    const bool together = (op & 0x80) != 0;
                    std::vector<HitRange> run;
                    for (std::uint16_t k = in.byte(); k > 0; --k) {
                        const std::uint32_t offset = together && span % 2 == 1 ? (256u - k) * stride : k * stride % span;
                        run.push_back({static_cast<std::uint16_t>(from + offset), k});
                    }
                    if (together) {
                        AddRun(host, slot, page, run);
                    } else {
                        for (const HitRange& hit : run) Add(host, slot, page, hit.position, hit.length);
                    }
                }
                break;
            case 6:
                if (slot.list != nullptr) {
                    const std::uintptr_t client = in.u32();
                    HighlightListSetClientData(slot.list, client);
                    slot.model.client = client;
                }
                break;
            case 7: {
                const std::uint64_t n = in.byte() % 8 + 1;
                host.allocator().failAt(n, (op & 0x80) != 0);
                break;
            }
            case 8:
                host.allocator().stopFailing();
                break;
            default: {  // a page that is not there is not found
                if (slot.list == nullptr) break;
                const std::int32_t page = PageArgument(in);
                std::uint32_t index = 0xBEEF;
                const Bool16 found = HighlightListFindPage(slot.list, page, &index);
                FUZZ_CHECK(found == (FindModelPage(slot.model, page) != nullptr ? 1 : 0), "page %d", page);
                if (found == 0) FUZZ_CHECK(index == 0xBEEF, "a page not found wrote its index");
                break;
            }
        }
        std::size_t blocks = 0;
        for (const Slot& s : slots) {
            if (s.list != nullptr) CheckAgainstModel(s.list, s.model);
            blocks += BlocksOf(s.list);
        }
        viewer.expectClean(blocks);
    }
    for (Slot& s : slots) {
        if (s.list != nullptr) HighlightListFree(s.list);
    }
    viewer.expectClean();
    return 0;
}
