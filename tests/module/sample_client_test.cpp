// The sample clients loaded as modules beside the plug-in, both run as the
// viewer runs them: each client reaches every entry of the "OrvaKIV" table
// through the published header, and each entry does its operation. This is
// where the header, the table and the operations are seen to agree, in C++
// and in C alike.
//
// A client takes a script as the value of its open parameter "sample" and
// answers with a transcript in an alert (examples/client/client.cpp,
// examples/client-c/client.c). Both clients run every case below and must
// write the same transcript.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_set.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "lumiver_test.h"

namespace {

using namespace orvanne;
using orvhost::PluginModule;

// The two clients, by the language they are written in.
enum class Client { kCxx, kC };

std::string ClientPath(Client client) {
    return client == Client::kC ? lumiver_test::SampleCModulePath()
                                : lumiver_test::SampleModulePath();
}

std::string ClientName(const ::testing::TestParamInfo<Client>& info) {
    return info.param == Client::kC ? "C" : "Cxx";
}

class SampleClient : public lumiver_test::HostTest, public ::testing::WithParamInterface<Client> {
protected:
    void SetUp() override {
        plugins = std::make_unique<orvhost::PluginSet>(host);
        lumiver = plugins->load(lumiver_test::ModulePath());
        ASSERT_NE(lumiver, nullptr) << host.loadError();
        sample = plugins->load(ClientPath(GetParam()));
        ASSERT_NE(sample, nullptr) << host.loadError();
        ASSERT_NE(lumiver->extension(), sample->extension());
        for (const auto& phase : plugins->start()) {
            ASSERT_EQ(phase.result, std::optional<Bool16>(kTrue)) << phase.module->path();
        }
        orvhost::SyntheticDocument pages;
        for (int page = 0; page < 8; ++page) {
            pages.pages.push_back(orvhost::NumberedWords(40, std::string("p") + std::to_string(page) + "w"));
        }
        pages.wordFinderVersions = {2, 3};
        document = host.documents().open(pages);
    }

    void TearDown() override {
        if (plugins) plugins->unload();
        if (sample != nullptr) host.closeModule(sample);
        if (lumiver != nullptr) host.closeModule(lumiver);
        HostTest::TearDown();
    }

    // Opens the document with the script as the client's parameter; the
    // client's transcript.
    std::string Run(const std::string& script) {
        orvhost::ParameterOpen opened =
            orvhost::OpenWithParameter(host, document, "sample", script);
        view = opened.view;
        EXPECT_EQ(opened.result, std::optional<Bool16>(kTrue));
        if (host.alerts().shown().empty()) return "(no alert)";
        return host.alerts().shown().back().message;
    }

    const orvhost::Selection* LastSelection() {
        const auto& made = host.documents().get(document).selections();
        return made.empty() ? nullptr : made.back().get();
    }

    std::unique_ptr<orvhost::PluginSet> plugins;
    PluginModule* lumiver = nullptr;
    PluginModule* sample = nullptr;
    Document document = nullptr;
    DocView view = nullptr;
};

TEST_P(SampleClient, FindsTheTableAtItsInitialization) {
    bool asked = false;
    for (const orvhost::TableRequest& request : host.registry().requests()) {
        if (request.name != "OrvaKIV") continue;
        asked = true;
        EXPECT_EQ(request.version, 0x00050000u);
        EXPECT_TRUE(request.granted);
    }
    EXPECT_TRUE(asked);
}

// Loaded before Lumiver, the client still finds the table: every export
// phase runs, in load order, before any initialization.
class SampleClientFirst : public ::testing::TestWithParam<Client> {};

TEST_P(SampleClientFirst, FindsTheTableOfAPlugInLoadedAfterIt) {
    orvhost::Host host;
    orvhost::PluginSet plugins(host);
    PluginModule* sample = plugins.load(ClientPath(GetParam()));
    PluginModule* lumiver = plugins.load(lumiver_test::ModulePath());
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(lumiver, nullptr);
    std::vector<std::string> order;
    for (const auto& phase : plugins.start()) {
        EXPECT_EQ(phase.result, std::optional<Bool16>(kTrue));
        order.push_back(phase.module == sample ? "sample" : "lumiver");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"sample", "lumiver", "sample", "lumiver"}));
    bool granted = false;
    for (const orvhost::TableRequest& request : host.registry().requests()) {
        if (request.name == "OrvaKIV") granted = request.granted;
    }
    EXPECT_TRUE(granted);
    for (const auto& phase : plugins.unload())
        EXPECT_EQ(phase.result, std::optional<Bool16>(kTrue));
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);
    EXPECT_TRUE(host.violations().empty());
}

// Entries 1, 2, 3 and 12 to 18: a list made, filled, copied, read and freed
// by the client, the plug-in allocating every block of it from the viewer.
TEST_P(SampleClient, BuildsCopiesReadsAndFreesAList) {
    std::size_t blocks = host.allocator().liveBlocks();
    EXPECT_EQ(Run("list 7\n"
                  "hit 5 1 2\n"
                  "hit 2 7 1\n"
                  "hit 5 4 3\n"
                  "hit 5 1 9\n"
                  "find 2\n"
                  "find 9\n"
                  "value 66\n"
                  "copy\n"
                  "describe\n"
                  "free\n"),
              "list 7: made\n"
              "hit 5 1 2: 1\n"
              "hit 2 7 1: 1\n"
              "hit 5 4 3: 1\n"
              "hit 5 1 9: 1\n"
              "find 2: entry 1\n"
              "find 9: none\n"
              "value 66: set\n"
              "copy: copied\n"
              "describe: value 66, 2 pages, 3 hits\n"
              "  page 5: 1, 2\n"
              "  page 5: 4, 3\n"
              "  page 2: 7, 1\n"
              "free: freed\n");
    EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "every block of the list and its copy freed";
}

// Entries 22, 8, 9, 6, 7, 11, 20, 19, 10 and 5: a list shown on the view with
// the client's procedures, then read, stepped, coloured, jumped in and
// removed through the table; the client's own list freed right after the
// show, the view keeping its copy.
TEST_P(SampleClient, ShowsStepsAndRemovesItsHighlighting) {
    EXPECT_EQ(Run("list 9\n"
                  "hit 2 1 1\n"
                  "hit 2 5 2\n"
                  "hit 6 3 1\n"
                  "show 3\n"
                  "free\n"
                  "held\n"
                  "position\n"
                  "mode\n"
                  "mode 1\n"
                  "mode\n"
                  "step 0\n"
                  "position\n"
                  "step 5\n"
                  "position\n"
                  "step 0\n"
                  "color 0x8000 0x4000 0x2000\n"
                  "color\n"
                  "goto 0 1 0\n"
                  "position\n"
                  "goto 2 0 0\n"
                  "remove\n"
                  "position\n"
                  "held\n"),
              "list 9: made\n"
              "hit 2 1 1: 1\n"
              "hit 2 5 2: 1\n"
              "hit 6 3 1: 1\n"
              "show 3: 1\n"
              "free: freed\n"
              "held: value 9, 2 pages, 3 hits\n"
              "  page 2: 1, 1\n"
              "  page 2: 5, 2\n"
              "  page 6: 3, 1\n"
              "position: entry 0, hit 0\n"
              "mode: 0\n"
              "mode 1: set\n"
              "mode: 1\n"
              "step 0:\n"
              "  notified: step 0, value 9\n"
              "position: entry 0, hit 1\n"
              "step 5:\n"
              "  notified: step 5, value 9\n"
              "position: entry 1, hit 0\n"
              "step 0:\n"
              "  notified: step 1, value 9\n"
              "color 0x8000 0x4000 0x2000: set\n"
              "color: space 1, 8000 4000 2000 0\n"
              "goto 0 1 0: 1\n"
              "position: entry 0, hit 1\n"
              "goto 2 0 0: 0\n"
              "remove:\n"
              "  released: value 9, 3 hits\n"
              "position: no highlighting\n"
              "held: value 0, 0 pages, 0 hits\n");

    orvhost::PageViewRecord& pageView = host.views().pageView(view);
    // The jump drew the current hit alone (by hit) in the client's colour.
    ASSERT_FALSE(pageView.drawn().empty());
    const orvhost::DrawnSelection& drawn = pageView.drawn().back();
    EXPECT_EQ(drawn.page, 2);
    EXPECT_EQ(drawn.color.values[0], 0x8000);
    EXPECT_EQ(drawn.color.values[1], 0x4000);
    EXPECT_EQ(drawn.color.values[2], 0x2000);
    const orvhost::Selection* selection = host.documents().findSelection(drawn.selection);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->text(), "p2w6 p2w7");
    EXPECT_EQ(selection->wordFinderVersion, 3) << "entry 22 passes the client's version on";
    EXPECT_EQ(pageView.colorsSet().back().values[0], 0) << "the page view's own colour given back";
}

// Entry 4: the hits counted in characters, with the word-finder version
// fixed at 2 for the words it does not count.
TEST_P(SampleClient, ShowsHitsCountedInCharacters) {
    EXPECT_EQ(Run("list 1\n"
                  "hit 3 0 6\n"
                  "show-chars\n"
                  "free\n"
                  "remove\n"),
              "list 1: made\n"
              "hit 3 0 6: 1\n"
              "show-chars: 1\n"
              "free: freed\n"
              "remove:\n"
              "  released: value 1, 1 hits\n");
    const orvhost::Selection* selection = LastSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->unit, orvhost::Selection::Unit::kCharacters);
    EXPECT_EQ(selection->page, 3);
    EXPECT_EQ(selection->text(), "p3w1p3");
}

// Entry 21: Lumiver's buttons taken off the toolbar and put back after the
// find button.
TEST_P(SampleClient, HidesAndShowsTheButtons) {
    auto hasButtons = [&] {
        const std::vector<std::string> names = host.toolbar().names();
        return std::find(names.begin(), names.end(), "OrvaKIV:Prev") != names.end() &&
               std::find(names.begin(), names.end(), "OrvaKIV:Next") != names.end();
    };
    ASSERT_TRUE(hasButtons()) << "shown by Lumiver's initialization";
    EXPECT_EQ(Run("buttons 0\n"), "buttons 0: 1\n");
    EXPECT_FALSE(hasButtons());
    EXPECT_EQ(Run("buttons 1\n"), "buttons 1: 1\n");
    EXPECT_TRUE(lumiver_test::ButtonsFollowFindAgain(host));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SampleClient, ::testing::Values(Client::kCxx, Client::kC),
                         ClientName);
INSTANTIATE_TEST_SUITE_P(BothLanguages, SampleClientFirst,
                         ::testing::Values(Client::kCxx, Client::kC), ClientName);

}  // namespace
