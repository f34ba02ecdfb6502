// The service suite's fixture: the display fixture (the core bound to a fresh
// reference viewer, a document view on ten long pages) with the "OrvaKIV"
// server registered, and requests for the table made as another plug-in
// makes them, through the kernel.
#pragma once

#include <optional>

#include "../display/display_support.h"
#include "host/kernel/table_registry.h"
#include "lumiver/service.h"
#include "service/state_access.h"
#include "service/table.h"

namespace lumiver::test {

inline Table ORVANNE_CALL AskForServiceTable(std::uint32_t version) {
    return KernelGetTable(KernelAtomFromString(kServiceTableName), version);
}

class ServiceTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_EQ(orvhost::CallPlugin(host.kernel(), &TableServerCreate), kTrue);
        host.clearLog();
    }

    // The table as a client gets it; nothing when a failure reached the
    // client's frame.
    std::optional<Table> Ask(std::uint32_t version = kServiceTableVersion) {
        return orvhost::CallPlugin(host.kernel(), &AskForServiceTable, version);
    }
    // The table, failing the test when there is none.
    Table Orvakiv() {
        std::optional<Table> table = Ask();
        EXPECT_TRUE(table.has_value() && *table != nullptr);
        return table.value_or(nullptr);
    }
};

}  // namespace lumiver::test
