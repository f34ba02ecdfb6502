// Sequences of operations through the "OrvaKIV" table, as another plug-in
// makes them, with arbitrary arguments: null lists among them, indices and
// step codes of any value, modes and colours unchecked, and the viewer's
// allocator refusing blocks once or from some request on. The table is
// asked for through the kernel as a client asks for it. After every step:
// the client's lists read back through the table as a small model says
// (pages in order, unique positions with the first length, counts, client
// values), a null list answers 0 and changes nothing, a view's own list is
// the copy of the list last shown on it, the state's mode and colour are
// what was set, and no frame, page, bracket or misuse is left. At the end,
// with the lists freed and the highlighting dropped, no block is left.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "highlight_states.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "host/kernel/errors.h"
#include "host/model/documents.h"
#include "host/model/views.h"
#include "lumiver/service.h"
#include "service/table.h"

namespace {

using namespace orvanne;
namespace kiv = lumiver::client;
using lumiver::HighlightList;

// The page is repeated in every hit because the table reports it with each one, so SameHits can
// catch a hit that came back under the wrong page.
struct Hit {
    std::int32_t page;
    std::uint16_t position;
    std::uint16_t length;
};

// A list as the client sees it: pages in order, each with its hits.
struct Model {
    // The pages stand in the order in which they were first added, not sorted by number. A page
    // may have no hits: a refused add can leave such an entry in a client's list, and the model
    // then holds one too.
    std::vector<std::pair<std::int32_t, std::vector<Hit>>> pages;
    std::uintptr_t client = 0;
    // Counted from the model's own hits, so it checks HighlightListGetTotalHits independently of
    // the read through HighlightListGetHit.
    std::uint32_t total() const {
        std::uint32_t n = 0;
        for (const auto& page : pages) n += static_cast<std::uint32_t>(page.second.size());
        return n;
    }
};

// Run through CallPlugin, so a failure that escapes comes back as an empty optional, which the
// caller tells apart from a null table.
Table ORVANNE_CALL AskForTable(std::uint32_t version) {
    return lumiver::KernelGetTable(lumiver::KernelAtomFromString(lumiver::kServiceTableName), version);
}

// The entries that reach the viewer, called inside the viewer's own frame as
// a client's handler would be.
Bool16 ORVANNE_CALL ShowWords(Table t, DocView view, const HighlightList* list, Bool16 scroll,
                              const ViewerColor* color, std::uint16_t version) {
    return kiv::HighlightsShowWords(t, view, list, nullptr, nullptr, scroll, color, version);
}
Bool16 ORVANNE_CALL ShowInUnits(Table t, DocView view, const HighlightList* list, std::uint32_t units,
                                Bool16 scroll, const ViewerColor* color) {
    return kiv::HighlightsShowInUnits(t, view, list, units, nullptr, nullptr, scroll, color);
}
Bool16 ORVANNE_CALL GoToHit(Table t, DocView view, std::uint32_t entry, std::uint16_t hit, Bool16 scroll) {
    return kiv::HighlightsGoToHit(t, view, entry, hit, scroll);
}
// The constant result only gives CallPlugin something to return. What a step may have disturbed is
// checked after the switch; Remove does the same.
Bool16 ORVANNE_CALL Step(Table t, DocView view, std::uint32_t code) {
    kiv::HighlightsStep(t, view, code);
    return kTrue;
}
Bool16 ORVANNE_CALL Remove(Table t, DocView view, HighlightList* list) {
    kiv::HighlightsRemove(t, view, list);
    return kTrue;
}
Bool16 ORVANNE_CALL Buttons(Table t, Bool16 show) { return kiv::ToolbarShowButtons(t, show, nullptr); }

// The list read back through the table.
Model Read(Table t, const HighlightList* list) {
    // Walks the page entries by index and each entry's hits until HighlightListGetHit stops
    // answering 1. The 16-bit hit index cannot wrap here, since case 3 adds only positions 0 to 49
    // and a page therefore holds at most 50 hits. For a null list the counts are 0 and the model
    // comes out empty.
    Model model;
    model.client = kiv::HighlightListGetClientData(t, list);
    const std::uint32_t pages = kiv::HighlightListGetPageCount(t, list);
    for (std::uint32_t i = 0; i < pages; ++i) {
        std::vector<Hit> hits;
        Hit hit{};
        std::int32_t page = 0;
        bool any = false;
        for (std::uint16_t j = 0; kiv::HighlightListGetHit(t, list, i, j, &hit.page, &hit.position, &hit.length) == 1;
             ++j) {
            page = hit.page;
            any = true;
            hits.push_back(hit);
        }
        // A page entry without hits tells its page only through FindPage.
        model.pages.push_back({any ? page : INT32_MIN, hits});
    }
    return model;
}

// Compares pages and hits in order, so the same hits in another order count as different. With
// emptyPagesCount false, entries without hits are dropped from both sides first; with true they
// stay and must stand at the same places.
bool SameHits(const Model& a, const Model& b, bool emptyPagesCount) {
    std::vector<std::pair<std::int32_t, std::vector<Hit>>> x;
    std::vector<std::pair<std::int32_t, std::vector<Hit>>> y;
    for (const auto& page : a.pages) {
        if (emptyPagesCount || !page.second.empty()) x.push_back(page);
    }
    for (const auto& page : b.pages) {
        if (emptyPagesCount || !page.second.empty()) y.push_back(page);
    }
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].second.size() != y[i].second.size()) return false;
        // The hit counts are already known to be equal, so testing one side for hits is enough.
        // The number of an empty entry is skipped, as Read gives INT32_MIN where a model may have
        // the real page.
        if (!x[i].second.empty() && x[i].first != y[i].first) return false;
        for (std::size_t j = 0; j < x[i].second.size(); ++j) {
            const Hit& p = x[i].second[j];
            const Hit& q = y[i].second[j];
            if (p.page != q.page || p.position != q.position || p.length != q.length) return false;
        }
    }
    return true;
}

// What one view should hold. It is replaced as a whole whenever a state is made or goes, with only
// the view handle carried over, so nothing of an earlier state lingers in it.
struct ViewModel {
    DocView view = nullptr;
    bool hasState = false;
    Model list;  // the state's list, when it has one
    std::optional<std::uint32_t> mode;
    std::optional<ViewerColor> color;
};

// Tells whether a request from index `before` on was refused. With 12 requests recorded before an
// operation, only entries 12 and up are looked at, so a refusal in an earlier step cannot excuse a
// failure in this one.
bool RefusedSince(const orvhost::Host& host, std::size_t before) {
    const auto& requests = host.allocator().requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        if (!requests[i].granted) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    lumiver_fuzz::BoundViewer viewer;
    orvhost::Host& host = viewer.host();
    // The server has to exist before the table is asked for. Comparing with a filled optional also
    // rejects a failure that escaped, not just an answer other than kTrue.
    FUZZ_CHECK(orvhost::CallPlugin(host.kernel(), &lumiver::TableServerCreate) == std::optional<Bool16>(kTrue), "no server");
    std::optional<Table> asked = orvhost::CallPlugin(host.kernel(), &AskForTable, lumiver::kServiceTableVersion);
    FUZZ_CHECK(asked.has_value() && *asked != nullptr, "no table");
    const Table t = *asked;

    // Three pages of thirty words are fewer than the hits can name: case 3 draws pages from -4 to
    // 4 and positions up to 49, so shows and moves also meet places the document does not have.
    orvhost::SyntheticDocument description;
    for (int page = 0; page < 3; ++page) {
        description.pages.push_back(orvhost::NumberedWords(30, "p" + std::to_string(page) + "w"));
    }
    const Document document = host.documents().open(description);
    ViewModel views[2];
    views[0].view = host.views().open(document, true);
    views[1].view = host.views().open(document, false);
    // A null entry means the slot has no list, and its model is then not looked at. Otherwise
    // models[s] describes lists[s], and each case has to change the two together.
    HighlightList* lists[3] = {};
    Model models[3];
    host.clearLog();

    for (int step = 0; step < 200 && !in.empty(); ++step) {
        // One byte picks everything: the low four bits the operation, bit 4 the view, bits 5 and 6
        // the list slot. 0xB7 gives operation 7, view 1 and slot 1, since 0xB7 >> 5 is 5 and 5 % 4
        // is 1.
        const std::uint8_t op = in.byte();
        const int slot = (op >> 5) % 4;  // 3: no list at all
        HighlightList* list = slot < 3 ? lists[slot] : nullptr;
        // Null exactly when the list is null, so a case that has dealt with a null list may use
        // the model without a further test.
        Model* model = slot < 3 && list != nullptr ? &models[slot] : nullptr;
        ViewModel& v = views[(op >> 4) & 1];
        // Taken before the operation runs, as RefusedSince needs the position where this step's
        // own requests begin.
        const std::size_t before = host.allocator().requests().size();
        switch (op % 16) {
            case 0: {
                if (slot == 3) break;
                if (lists[slot] != nullptr) kiv::HighlightListFree(t, lists[slot]);
                const std::uintptr_t client = in.u32();
                lists[slot] = kiv::HighlightListCreate(t, client);
                // Set even when the create was refused: the old list is gone by then, the slot is
                // null, and the model stays unread until a later create or copy replaces it.
                models[slot] = Model{{}, client};
                FUZZ_CHECK(lists[slot] != nullptr || RefusedSince(host, before), "create refused with memory to spare");
                break;
            }
            case 1: {
                const int target = in.byte() % 3;
                // A list is not copied onto its own slot. Slot 3 never equals a target, so copying
                // no list is still tried.
                if (target == slot) break;
                HighlightList* copy = kiv::HighlightListCopy(t, list);
                if (list == nullptr) {
                    FUZZ_CHECK(copy == nullptr, "a copy of no list");
                    break;
                }
                if (copy == nullptr) {
                    FUZZ_CHECK(RefusedSince(host, before), "copy refused with memory to spare");
                    break;
                }
                // The target's old list is freed only once the copy exists, so a refused copy
                // leaves the target and its model as they were.
                if (lists[target] != nullptr) kiv::HighlightListFree(t, lists[target]);
                lists[target] = copy;
                // The whole model is taken over, client value included, and the check after the
                // switch then holds the copy to it. Page entries without hits are removed next,
                // because a copy is expected not to carry them.
                models[target] = *model;
                models[target].pages.erase(std::remove_if(models[target].pages.begin(), models[target].pages.end(),
                                                          [](const auto& p) { return p.second.empty(); }),
                                           models[target].pages.end());
                break;
            }
            case 2:
                kiv::HighlightListFree(t, list);
                // Without this the slot would keep a pointer to a freed list, which the read-back
                // after the switch would use.
                if (slot < 3) lists[slot] = nullptr;
                break;
            case 3: {
                // The remainder keeps the sign, so pages run from -4 to 4: byte 0xFF is -1 and
                // gives page -1, byte 0x80 is -128 and gives -3. So narrow a range makes repeated
                // pages and positions common.
                const std::int32_t page = static_cast<std::int8_t>(in.byte()) % 5;
                const std::uint16_t position = in.byte() % 50;
                const std::uint16_t length = in.u16();
                const Bool16 added = kiv::HighlightListAddHit(t, list, page, position, length);
                if (model == nullptr) {
                    FUZZ_CHECK(added == 0, "a hit added to no list");
                    break;
                }
                auto entry = std::find_if(model->pages.begin(), model->pages.end(),
                                          [&](const auto& p) { return p.first == page; });
                // A position already on the page must also answer 1, and the first length stays.
                // After adding position 7 with length 3 and then with length 9, the model still
                // has the one hit of length 3.
                if (added == 1) {
                    if (entry == model->pages.end()) {
                        model->pages.push_back({page, {}});
                        // push_back may move the pages, so the iterator is taken anew before it is
                        // used.
                        entry = model->pages.end() - 1;
                    }
                    if (std::none_of(entry->second.begin(), entry->second.end(),
                                     [&](const Hit& h) { return h.position == position; })) {
                        entry->second.push_back({page, position, length});
                    }
                } else {
                    FUZZ_CHECK(RefusedSince(host, before), "an add refused with memory to spare");
                    // A refused add may still have made the page entry before the hit itself
                    // failed. The table is asked whether the page is now there, and if so the
                    // model gets an empty entry, which keeps the page counts equal and lets a
                    // later add to that page fill it.
                    std::uint32_t index = 0;
                    if (entry == model->pages.end() && kiv::HighlightListFindPage(t, list, page, &index) == 1) {
                        model->pages.push_back({page, {}});
                    }
                }
                break;
            }
            case 4: {
                // Page 5 is outside what case 3 can add, so a page written by a failed lookup
                // always shows. Hit indices reach 63 while a page has at most 50 hits, so misses
                // do occur.
                std::int32_t page = 5;
                std::uint16_t position = 5;
                std::uint16_t length = 5;
                const Bool16 got = kiv::HighlightListGetHit(t, list, in.u32() % 8, in.u16() % 64, &page, &position, &length);
                if (got == 0) FUZZ_CHECK(page == 5 && position == 5 && length == 5, "a hit not found written out");
                break;
            }
            case 5:
                kiv::HighlightListSetClientData(t, list, in.u32());
                if (model != nullptr) model->client = kiv::HighlightListGetClientData(t, list);
                break;
            case 6: {
                std::uint32_t index = 0xBEEF;
                // The range -5 to 5 goes one page beyond case 3 at either end, so some of the
                // pages asked for are in no list.
                const std::int32_t page = static_cast<std::int8_t>(in.byte()) % 6;
                const Bool16 found = kiv::HighlightListFindPage(t, list, page, &index);
                if (model == nullptr) FUZZ_CHECK(found == 0 && index == 0xBEEF, "a page found in no list");
                if (found == 0) FUZZ_CHECK(index == 0xBEEF, "a page not found wrote its index");
                break;
            }
            case 7:
            case 8: {
                const Bool16 scroll = in.byte() & 1;
                ViewerColor color{};
                color.space = 1;
                for (Fixed& value : color.values) value = static_cast<Fixed>(in.u32());
                const ViewerColor* colorArgument = (in.byte() & 1) != 0 ? &color : nullptr;
                // Stays empty when a failure escapes the call. Both branches below treat that like
                // an answer of kFalse, except for a null list, which has to answer kFalse itself.
                std::optional<Bool16> shown;
                if (op % 16 == 7) {
                    const std::uint16_t version = in.byte() % 4;
                    shown = orvhost::CallPlugin(host.kernel(), &ShowWords, t, v.view, static_cast<const HighlightList*>(list), scroll,
                                                colorArgument, version);
                } else {
                    const std::uint32_t units = in.byte() % 3;
                    shown = orvhost::CallPlugin(host.kernel(), &ShowInUnits, t, v.view, static_cast<const HighlightList*>(list),
                                                units, scroll, colorArgument);
                }
                if (list == nullptr) {
                    FUZZ_CHECK(shown == std::optional<Bool16>(kFalse), "no list shown as something");
                    break;
                }
                // The view is expected to hold a copy of the list, so the expectation loses its
                // empty page entries just as in case 1.
                Model copy = *model;
                copy.pages.erase(std::remove_if(copy.pages.begin(), copy.pages.end(),
                                                [](const auto& p) { return p.second.empty(); }),
                                 copy.pages.end());
                HighlightList* held = kiv::HighlightStateGetList(t, v.view);
                if (shown == std::optional<Bool16>(kTrue)) {
                    FUZZ_CHECK(held != nullptr && held != list, "a shown list is not held as a copy");
                    v = ViewModel{v.view, true, copy, std::nullopt, std::nullopt};
                } else if (held == nullptr) {
                    // The show failed after the old state was given up, so the view is now
                    // expected to have none.
                    v = ViewModel{v.view, false, {}, std::nullopt, std::nullopt};
                } else {
                    // A failure before the old state was given up leaves it.
                    const Model now = Read(t, held);
                    FUZZ_CHECK(v.hasState && SameHits(now, v.list, true), "a failed show left a state of other hits");
                }
                break;
            }
            case 9: {
                std::uint32_t entry = 0;
                std::uint16_t hit = 0;
                // The call's own answer is not checked, as a move may fail by an escaped code that
                // the end of the step allows. What must hold either way is that a position can be
                // read exactly when the view has a state.
                orvhost::CallPlugin(host.kernel(), &GoToHit, t, v.view, in.u32() % 6, static_cast<std::uint16_t>(in.u16() % 40),
                                    static_cast<Bool16>(in.byte() & 1));
                const Bool16 positioned = kiv::HighlightStateGetPosition(t, v.view, &entry, &hit);
                FUZZ_CHECK(positioned == (v.hasState ? 1 : 0), "a position without a state, or none with one");
                break;
            }
            case 10:
                orvhost::CallPlugin(host.kernel(), &Step, t, v.view, in.u32() % 8);
                break;
            case 11: {
                const std::uint32_t mode = in.u32();
                kiv::HighlightStateSetMode(t, v.view, mode);
                // Setting a mode on a view without a state must have no effect, so the read below
                // has to give 0 there rather than the value just set.
                if (v.hasState) v.mode = mode;
                const std::uint32_t got = kiv::HighlightStateGetMode(t, v.view);
                FUZZ_CHECK(v.hasState ? got == mode : got == 0, "mode %u after setting %u", got, mode);
                break;
            }
            case 12: {
                ViewerColor color{};
                color.space = in.u16();
                for (Fixed& value : color.values) value = static_cast<Fixed>(in.u32());
                kiv::HighlightStateSetColor(t, v.view, &color);
                ViewerColor out;
                // The pattern shows whether the getter wrote anything: without a state, out must
                // keep all its 0x77 bytes; with one, it must equal the colour just set, byte for
                // byte.
                std::memset(&out, 0x77, sizeof out);
                const ViewerColor untouched = out;
                kiv::HighlightStateGetColor(t, v.view, &out);
                FUZZ_CHECK(std::memcmp(&out, v.hasState ? &color : &untouched, sizeof out) == 0,
                           "the colour read back differs");
                break;
            }
            case 13:
                // Removes either the view's own list or the client's list from the slot, which may
                // be null. The model does not predict which of these drops the state but follows
                // the table; if the state stays, its hits are still compared with v.list after the
                // switch.
                orvhost::CallPlugin(host.kernel(), &Remove, t, v.view, (in.byte() & 1) != 0 ? kiv::HighlightStateGetList(t, v.view) : list);
                if (kiv::HighlightStateGetList(t, v.view) == nullptr) v = ViewModel{v.view, false, {}, std::nullopt, std::nullopt};
                break;
            case 14:
                orvhost::CallPlugin(host.kernel(), &Buttons, t, static_cast<Bool16>(in.byte() & 1));
                break;
            default: {
                const std::uint8_t choice = in.byte();
                if ((choice & 1) != 0) {
                    // An odd choice arms a refusal of the first to eighth request from now, and
                    // the top bit extends it to all that follow. 0x8B is 139: 139 / 2 is 69, 69 %
                    // 8 is 5, so the sixth request and every later one are refused. The setting
                    // outlasts this step and strikes in whichever operation makes that request.
                    host.allocator().failAt(choice / 2 % 8 + 1, (choice & 0x80) != 0);
                } else {
                    host.allocator().stopFailing();
                }
                break;
            }
        }
        // What the table reads back agrees with the model, and the viewer
        // was not left in disorder.
        for (int s = 0; s < 3; ++s) {
            if (lists[s] == nullptr) continue;
            const Model read = Read(t, lists[s]);
            // Hits are compared without the empty entries, whose number is then checked through
            // the page count; where an empty entry stands is not compared.
            FUZZ_CHECK(SameHits(read, models[s], false) && read.pages.size() == models[s].pages.size(),
                       "list %d differs from its model", s);
            FUZZ_CHECK(read.client == models[s].client, "list %d's client value", s);
            FUZZ_CHECK(kiv::HighlightListGetTotalHits(t, lists[s]) == models[s].total(), "list %d's count", s);
        }
        for (ViewModel& each : views) {
            HighlightList* held = kiv::HighlightStateGetList(t, each.view);
            FUZZ_CHECK((held != nullptr) == each.hasState, "a state appeared or went unasked");
            // Here empty entries count. The expected list had them removed when it was shown, so
            // one turning up in the view's list is an error.
            if (held != nullptr) FUZZ_CHECK(SameHits(Read(t, held), each.list, true), "a view's list is not what was shown");
        }
        FUZZ_CHECK(host.kernel().frameDepth() == 0, "frames left pushed");
        FUZZ_CHECK(host.violations().lines().empty(), "violation: %s", host.violations().lines().empty() ? "" : host.violations().lines()[0].c_str());
        FUZZ_CHECK(host.documents().acquiredPages() == 0, "pages left acquired");
        FUZZ_CHECK(host.views().openBrackets() == 0, "update brackets left open");
        // Failures pile up over the steps, so each pass looks at the earlier ones again. Code 2 is
        // the one the preference target expects when a refused block makes opening fail.
        for (ErrorCode code : host.kernel().escapedFailures()) {
            FUZZ_CHECK(code == orvhost::kErrorNoSuchPage || code == 2, "a failure of code 0x%x escaped",
                       static_cast<unsigned>(code));
        }
    }
    // Refusals still armed by the last steps must not reach the clean-up. Empty slots are passed
    // to the free as null, as case 2 also does.
    host.allocator().stopFailing();
    for (HighlightList* each : lists) kiv::HighlightListFree(t, each);
    lumiver::test::DropStates();
    // Comes last, because the client's lists and the copies held by the views' states must both be
    // gone before the viewer can be found clean.
    viewer.expectClean();
    return 0;
}
