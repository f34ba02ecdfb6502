// The "OrvaKIV" table: which requests it answers, that it is built once with
// every entry in its place and wrapped, what becomes of a build the viewer
// fails, and its destruction.
#include <string>
#include <vector>

#include "service_support.h"

namespace lumiver::test {
namespace {

using ServiceTable = ServiceTest;

std::vector<std::string> ArgumentsOf(const std::vector<orvhost::CallRecord>& calls) {
    std::vector<std::string> out;
    for (const orvhost::CallRecord& call : calls) out.push_back(call.arguments);
    return out;
}

TEST_F(ServiceTable, TheServerIsRegisteredUnderTheNameWithUnwrappedProcedures) {
    orvhost::TableServer registered = nullptr;
    const orvhost::TableRegistry::ServerInfo* found =
        host.registry().serverNamed("OrvaKIV", &registered);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(registered, gState.serviceServer);
    const orvhost::TableRegistry::ServerInfo& server = *found;
    EXPECT_EQ(server.provide, &TableProvide);
    EXPECT_EQ(server.destroy, &TableDestroy);
    EXPECT_FALSE(host.kernel().wrapperOf(reinterpret_cast<ProcAddress>(server.provide)).has_value())
        << "the viewer's table mechanism takes the two procedures as they are";
    EXPECT_EQ(server.clientData, nullptr);
}

TEST_F(ServiceTable, ServesEveryVersionUpToItsOwnAndNothingAbove) {
    std::optional<Table> above = Ask(0x00050001);
    ASSERT_TRUE(above.has_value());
    EXPECT_EQ(*above, nullptr);
    EXPECT_TRUE(host.log().callsTo("UtilityNewTable").empty()) << "a refused request builds nothing";
    EXPECT_EQ(gState.serviceTableAsked, kFalse);

    std::optional<Table> older = Ask(0x00040000);
    ASSERT_TRUE(older.has_value());
    EXPECT_NE(*older, nullptr);
    for (std::uint32_t version : {0x00050000u, 0x00000000u, 0x0004FFFFu}) {
        EXPECT_EQ(Ask(version), *older) << std::hex << version;
    }
    for (std::uint32_t version : {0x00050001u, 0x00060000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Ask(version), nullptr) << std::hex << version;
    }
    EXPECT_EQ(host.log().callsTo("UtilityNewTable").size(), 1u) << "built once";
}

TEST_F(ServiceTable, IsBuiltWithEntriesOneToTwentyTwoInOrderEachWrapped) {
    Table table = Orvakiv();
    ASSERT_NE(table, nullptr);
    std::vector<orvhost::CallRecord> made = host.log().callsTo("UtilityNewTable");
    ASSERT_EQ(made.size(), 1u);
    char server[32];
    std::snprintf(server, sizeof server, "%p, 23", static_cast<const void*>(gState.serviceServer));
    EXPECT_EQ(made[0].arguments, server) << "23 slots: entries 1 to 22 and the unused slot 0";

    std::vector<std::string> expected;
    for (int n = 1; n <= 22; ++n) {
        char text[64];
        std::snprintf(text, sizeof text, "%p, %d, %p, 0", static_cast<const void*>(table), n,
                      reinterpret_cast<const void*>(table[n]));
        expected.push_back(text);
    }
    EXPECT_EQ(ArgumentsOf(host.log().callsTo("UtilityReplaceTableEntry")), expected);

    EXPECT_EQ(table[0], nullptr);
    for (int n = 1; n <= 22; ++n) {
        ASSERT_NE(table[n], nullptr) << "entry " << n;
        EXPECT_EQ(host.kernel().wrapperOf(table[n]), gState.extensionId) << "entry " << n;
    }
    // Each callback was made just before its entry was stored.
    std::vector<std::string> order;
    for (const orvhost::CallRecord& call : host.log().calls()) {
        if (call.entry == "KernelCallbackCreate" || call.entry == "UtilityReplaceTableEntry") {
            order.push_back(call.entry);
        }
    }
    ASSERT_EQ(order.size(), 44u);
    for (std::size_t i = 0; i < order.size(); i += 2) {
        EXPECT_EQ(order[i], "KernelCallbackCreate");
        EXPECT_EQ(order[i + 1], "UtilityReplaceTableEntry");
    }
}

TEST_F(ServiceTable, AfterTheViewerDestroysItEveryRequestGetsNull) {
    Table table = Orvakiv();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(host.registry().destroyServedTables("OrvaKIV"), 1u);
    EXPECT_TRUE(host.registry().servedTables("OrvaKIV").empty());
    std::vector<orvhost::CallRecord> destroyed = host.log().callsTo("UtilityDestroyTable");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(gState.serviceTable, nullptr);

    for (std::uint32_t version : {0x00050000u, 0x00040000u}) EXPECT_EQ(Ask(version), nullptr);
    EXPECT_EQ(host.log().callsTo("UtilityNewTable").size(), 1u) << "never built again";

    // A second destroy finds nothing of ours to destroy.
    orvhost::CallPluginVoid(host.kernel(), &TableDestroy, gState.serviceServer, table,
                            static_cast<void*>(nullptr));
    EXPECT_EQ(host.log().callsTo("UtilityDestroyTable").size(), 1u);
}

// A viewer that cannot make the table: the request gets null, and since the
// flag is set by then, no later request asks the viewer again.
TEST_F(ServiceTable, ATableTheViewerCannotMakeIsNotAskedForAgain) {
    host.registry().refuseNewTables(1);
    EXPECT_EQ(Ask(), nullptr);
    EXPECT_EQ(gState.serviceTableAsked, kTrue);
    EXPECT_EQ(Ask(), nullptr);
    EXPECT_EQ(Ask(0x00040000), nullptr);
    EXPECT_EQ(host.log().callsTo("UtilityNewTable").size(), 1u);
    EXPECT_TRUE(host.log().callsTo("UtilityReplaceTableEntry").empty());
    EXPECT_TRUE(host.log().callsTo("KernelCallbackCreate").empty());
}

// A failure the viewer raises while the table is made passes on to the
// plug-in that asked; the table is never handed out, to it or to anyone
// after it, and the build is not tried again.
TEST_F(ServiceTable, AFailedBuildIsNeverHandedOutNorRetried) {
    const struct {
        const char* entry;
        unsigned occurrence;
    } cases[] = {{"UtilityNewTable", 1},
                 {"KernelCallbackCreate", 1},
                 {"UtilityReplaceTableEntry", 1},
                 {"KernelCallbackCreate", 12},
                 {"UtilityReplaceTableEntry", 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " #" + std::to_string(c.occurrence));
        gState.serviceTable = nullptr;
        gState.serviceTableAsked = kFalse;
        host.clearLog();
        host.log().raiseAtEntry(c.entry, 0x77, c.occurrence);
        EXPECT_FALSE(Ask().has_value()) << "the failure reaches the asking plug-in";
        host.log().stopRaising();
        EXPECT_EQ(gState.serviceTable, nullptr);
        std::size_t builds = host.log().callsTo("UtilityNewTable").size();
        EXPECT_EQ(Ask(), nullptr);
        EXPECT_EQ(host.log().callsTo("UtilityNewTable").size(), builds) << "not tried again";
    }
}

}  // namespace
}  // namespace lumiver::test
