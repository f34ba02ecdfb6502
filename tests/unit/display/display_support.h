// The display suites' fixture: the core bound to a fresh reference viewer
// with one synthetic document of ten long pages and a document view on it,
// hit lists the test owns, and typed ways to run the display operations
// inside a viewer frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/highlights.h"
#include "highlight_states.h"
#include "hit_lists.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "host/model/documents.h"
#include "host/model/views.h"
#include "lumiver_test.h"

namespace lumiver::test {

// 600 words a page, "p<page>w1" to "p<page>w600", 11 to 15 to a line, lines
// 12 points apart from device y 72 at zoom 1: the first 27 lines (to about
// word 310) lie inside the default aperture (0, 0, 500, 400), the rest below.
inline orvhost::SyntheticDocument TenLongPages() {
    orvhost::SyntheticDocument d;
    for (int page = 0; page < 10; ++page) {
        // A string, not a literal, before + : GCC 12 at -O3 warns falsely
        // (-Wrestrict) about a literal added to a string.
        d.pages.push_back(orvhost::NumberedWords(600, std::string("p") + std::to_string(page) + "w"));
    }
    d.wordFinderVersions = {1, 2, 3, 7};
    return d;
}

class DisplayTest : public lumiver_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
    }

    void TearDown() override {
        DropStates();
        FreeLists();
        EXPECT_EQ(host.documents().acquiredPages(), 0u) << "pages left acquired";
        EXPECT_EQ(host.views().openBrackets(), 0) << "update brackets left open";
        CoreTest::TearDown();
    }

    void FreeLists() {
        for (HighlightList* list : lists_) HighlightListFree(list);
        lists_.clear();
    }

    // A list the fixture frees at the end.
    HighlightList* List(const std::vector<Hit>& hits, std::uintptr_t clientData = 0) {
        HighlightList* list = HighlightListCreate(clientData);
        for (const Hit& hit : hits) HighlightListAddHit(list, hit.page, hit.position, hit.length);
        lists_.push_back(list);
        return list;
    }

    std::size_t StatesOf(DocView of) const {
        std::size_t n = 0;
        for (const StateRegistryEntry* e = gState.stateRegistry; e != nullptr; e = e->next) n += e->key == of;
        return n;
    }

    std::optional<Bool16> ShowWords(DocView on, const HighlightList* list, Bool16 scroll = 0,
                                    const ViewerColor* color = nullptr, std::uint16_t version = 2,
                                    HostCallback notify = nullptr, HostCallback release = nullptr) {
        return orvhost::CallPlugin(host.kernel(), &HighlightsShowWords, on, list, notify, release, scroll, color,
                                   version);
    }
    std::optional<Bool16> ShowInUnits(DocView on, const HighlightList* list, std::uint32_t units,
                                      Bool16 scroll = 0) {
        return orvhost::CallPlugin(host.kernel(), &HighlightsShowInUnits, on, list, units, HostCallback{},
                                   HostCallback{}, scroll, static_cast<const ViewerColor*>(nullptr));
    }
    bool ShowCurrent(DocView on, const HighlightState* state, Bool16 scroll) {
        return orvhost::CallPluginVoid(host.kernel(), &HighlightsShowCurrent, on, state, scroll);
    }
    std::optional<TextSelection> Build(DocView on, const HighlightState* state) {
        return orvhost::CallPlugin(host.kernel(), &HighlightsBuildSelection, on, state);
    }

    // What the document model made of a selection handle.
    const orvhost::Selection* Made(TextSelection selection) {
        return host.documents().findSelection(selection);
    }
    std::string TextOf(TextSelection selection) {
        const orvhost::Selection* made = Made(selection);
        return made != nullptr ? made->text() : "(none)";
    }
    // Calls made from number `from` on, by entry name.
    std::vector<std::string> EntriesSince(std::uint64_t from) const {
        std::vector<std::string> out;
        for (const orvhost::CallRecord& call : host.log().calls()) {
            if (call.number > from) out.push_back(call.entry);
        }
        return out;
    }
    static bool Contains(const std::vector<std::string>& entries, const std::string& entry) {
        for (const std::string& e : entries) {
            if (e == entry) return true;
        }
        return false;
    }

    Document document = host.documents().open(TenLongPages());
    DocView view = host.views().open(document);
    orvhost::PageViewRecord& pageView = host.views().pageView(view);

private:
    std::vector<HighlightList*> lists_;
};

}  // namespace lumiver::test
