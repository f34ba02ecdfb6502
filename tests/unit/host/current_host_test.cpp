// Which Host is current while several live: the one made last of those still
// alive, whichever order they go in, so the plug-in's calls reach a Host that
// exists. `open --html` keeps two alive.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lumiver_test.h"
#include "platform/platform.h"

namespace {

TEST(CurrentHost, IsTheLastMadeOfThoseStillAliveWhateverOrderTheyGoIn) {
    // The order the three Hosts are destroyed in, by the order they were made.
    const std::array<std::array<int, 3>, 4> orders = {{
        {2, 1, 0},  // last made first
        {1, 2, 0},  // one in the middle first
        {0, 1, 2},  // first made first
        {0, 2, 1},
    }};
    for (const auto& order : orders) {
        std::array<std::unique_ptr<orvhost::Host>, 3> hosts;
        for (auto& host : hosts) {
            host = std::make_unique<orvhost::Host>();
            EXPECT_EQ(&orvhost::Host::current(), host.get());
        }
        for (int gone : order) {
            hosts[gone].reset();
            orvhost::Host* expected = nullptr;
            for (auto& host : hosts) {
                if (host) expected = host.get();
            }
            ASSERT_EQ(orvhost::Host::exists(), expected != nullptr);
            if (expected != nullptr) {
                EXPECT_EQ(&orvhost::Host::current(), expected) << "after " << gone;
            }
        }
    }
}

TEST(CurrentHost, TheHostMadeFirstReceivesTheDebuggerTextAgainOnceTheOtherHasGone) {
    orvhost::Host first;
    {
        orvhost::Host second;
        OutputDebugStringA("to the second\n");
        EXPECT_EQ(second.debuggerOutput(), std::vector<std::string>{"to the second\n"});
    }
    OutputDebugStringA("to the first\n");
    EXPECT_EQ(first.debuggerOutput(), std::vector<std::string>{"to the first\n"});
}

// A module acts on the parts of the Host that opened it, whichever Host is
// current when it runs: its set-up record carries that Host's Kernel table.
TEST(CurrentHost, AModuleIsSetUpWithTheTablesOfTheHostThatOpenedIt) {
    orvhost::Host first;
    orvhost::PluginModule* module = first.openModule(lumiver_test::ModulePath());
    ASSERT_NE(module, nullptr) << first.loadError();
    orvhost::Host second;
    const orvanne::SetupRecord record = module->setupRecord();
    EXPECT_EQ(record.extensionId, module->extension());
    EXPECT_EQ(record.kernelTable, first.registry().builtinTable("Kernel", orvanne::kHandshakeVersion));
    EXPECT_NE(record.kernelTable, second.registry().builtinTable("Kernel", orvanne::kHandshakeVersion));
}

}  // namespace
