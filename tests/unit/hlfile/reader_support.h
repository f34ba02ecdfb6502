// The reader suites' fixture: the core bound to a fresh reference viewer with
// the handler registered for both keys, as start-up registers it, the built
// module as the plug-in's own module (so the question's texts come from its
// string table), and a synthetic document of ten pages of 600 words that can
// make word finders of versions 1 and 2. Files are read by opening the
// document with the open parameter, the way the viewer does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boundary/state.h"
#include "display/highlights.h"
#include "highlight_states.h"
#include "hit_lists.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "hlfile/reader.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "locale/language.h"
#include "lumiver_test.h"

namespace lumiver::test {

inline orvhost::SyntheticDocument TenPages() {
    orvhost::SyntheticDocument d;
    for (int page = 0; page < 10; ++page) {
        d.pages.push_back(orvhost::NumberedWords(600, std::string("p") + std::to_string(page) + "w"));
    }
    return d;
}

// The example file, line by line.
inline constexpr char kExampleFile[] =
    "<XML>\n"
    "<Body Units=words color=#FFFF00 mode=active version=2>\n"
    "<highlights>\n"
    "<loc pg=3 pos=120 len=2 />\n"
    "<loc pg=3 pos=417 len=1 />\n"
    "<location page=7 position=15 length=3>\n"
    "</highlights>\n"
    "</Body>\n"
    "</XML>\n";

inline constexpr Fixed kFull = kFixedOne;

// What one open of a document with a highlight file left behind.
struct Outcome {
    DocView view = nullptr;
    std::optional<Bool16> handled;  // nothing when a failure escaped
    const HighlightState* state = nullptr;
    std::vector<Hit> hits;  // of the state, when there is one
    bool scrolled = false;  // the display was asked to scroll the hits into view
    unsigned toolbarUpdates = 0;
    std::vector<std::string> entries;  // the viewer entries called, in order
};

class ReaderTest : public lumiver_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        module = host.openModule(lumiver_test::ModulePath());
        ASSERT_NE(module, nullptr) << host.loadError();
        savedInstance = gState.moduleInstance;
        gState.moduleInstance = module->instance();
        gState.languageModule = module->instance();
        gState.languageChosen = kTrue;

        record.size = 8;
        record.handler = WrapProc(&HighlightParamHandler);
        for (const char* key : {kParamKeyOrvakiv, kParamKeyXml}) {
            ASSERT_EQ(ViewerRegisterOpenParamHandler(gState.extensionId, KernelAtomFromString(key),
                                                     &record),
                      1);
        }
        host.clearLog();
    }

    void TearDown() override {
        DropStates();
        EXPECT_EQ(host.documents().wordFinders().live(), 0u) << "word finders left";
        EXPECT_EQ(host.documents().acquiredPages(), 0u) << "pages left acquired";
        EXPECT_EQ(host.views().openBrackets(), 0) << "update brackets left open";
        gState.languageChosen = kFalse;
        gState.languageModule = nullptr;
        gState.moduleInstance = savedInstance;
        host.closeModule(module);
        CoreTest::TearDown();
    }

    // Opens the document with the open parameter key = file.
    Outcome Open(const std::string& file, const std::string& key = kParamKeyXml) {
        const std::uint64_t mark = host.log().callCount();
        const unsigned updates = host.toolbar().updates();
        orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host, document, key, file);
        EXPECT_TRUE(opened.handlerCalled);
        Outcome out;
        out.view = opened.view;
        out.handled = opened.result;
        out.entries = EntriesSince(mark);
        out.state = HighlightStateLookup(opened.view);
        if (out.state != nullptr) out.hits = ReadHits(out.state->hitList);
        for (const std::string& entry : out.entries) {
            if (entry == "ViewerPageViewGetAperture") out.scrolled = true;
        }
        out.toolbarUpdates = host.toolbar().updates() - updates;
        return out;
    }

    // The entries called from number `mark` on, by name.
    std::vector<std::string> EntriesSince(std::uint64_t mark) const {
        std::vector<std::string> out;
        for (const orvhost::CallRecord& call : host.log().calls()) {
            if (call.number > mark) out.push_back(call.entry);
        }
        return out;
    }

    orvhost::PluginModule* module = nullptr;
    ModuleHandle savedInstance = nullptr;
    OpenParamHandlerRecord record{};
    Document document = host.documents().open(TenPages());
};

}  // namespace lumiver::test
