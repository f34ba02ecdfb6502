// Set-up's binding of the viewer's tables, seen from inside the core: the
// version each table is kept at, the walk over the known versions, and the
// debugger message for a table the viewer cannot supply.
#include <vector>

#include "lumiver_test.h"
#include "boundary/atoms.h"
#include "boundary/binding.h"
#include "hits/state_registry.h"
#include "shell/handshake.h"

namespace {

using namespace orvanne;
using lumiver_test::HostTest;

// Runs the plug-in's set-up, or ImportTable alone, against a reference viewer and compares what
// lands in gState.imports with what the viewer was told to report. The viewer's request list shows
// which versions were tried and in what order, and its debugger output shows the message for a
// table that was not found. Because gState is global and outlives any one viewer, the test that
// binds two viewers in turn resets it at both ends.
class Binding : public HostTest {
protected:
    // The record carries only the Kernel table, so set-up must find the others by name. The result
    // is empty when a failure escapes, and callers pick the value_or default that makes their
    // check fail in that case.
    std::optional<Bool16> runSetUp() {
        SetupRecord record{kHandshakeVersion, host.kernel().newExtensionId(),
                           host.registry().builtinTable("Kernel", kHandshakeVersion), nullptr};
        return orvhost::CallPlugin(host.kernel(), &lumiver::PluginSetup, kHandshakeVersion, &record);
    }
    std::vector<std::uint32_t> requestedVersions(const std::string& name) const {
        std::vector<std::uint32_t> out;
        for (const auto& r : host.registry().requests()) {
            if (r.name == name) out.push_back(r.version);
        }
        return out;
    }
};

TEST_F(Binding, KeepsTheVersionEachTableReports) {
    // Every table reports a version of its own, above the one asked for.
    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        // Adding the index makes tables asked for at the same version report different ones, so a
        // version stored in the wrong slot is noticed.
        host.registry().reportVersion(kImportedTableNames[i], kImportedTableVersions[i] + 0x10 + i);
    }
    ASSERT_EQ(runSetUp().value_or(0), 1);
    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        EXPECT_EQ(lumiver::gState.imports[i].version, kImportedTableVersions[i] + 0x10 + i)
            << kImportedTableNames[i];
        // The table is looked up under the version asked for; only the version kept beside it is
        // the higher, reported one.
        EXPECT_EQ(lumiver::gState.imports[i].table, host.registry().table(kImportedTableNames[i], kImportedTableVersions[i]))
            << kImportedTableNames[i];
    }
    // The Kernel table from the set-up record is replaced by the one imported
    // by name, with its reported version.
    EXPECT_EQ(lumiver::gState.imports[lumiver::ImportKernel].version, 0x00050000u + 0x10 + 1);
}

Bool16 ORVANNE_CALL BindTo(orvhost::Host* host) {
    SetupRecord record{kHandshakeVersion, host->kernel().newExtensionId(), host->registry().builtinTable("Kernel", kHandshakeVersion),
                       nullptr};
    return orvhost::CallPlugin(host->kernel(), &lumiver::PluginSetup, kHandshakeVersion, &record).value_or(0);
}

Atom ORVANNE_CALL StateAtom() { return lumiver::AtomOnce(&lumiver::gState.stateAtom, lumiver::kStateAtomName); }

// The plug-in keeps the atoms it asks for on every read; a viewer bound
// later numbers its atoms its own way, so what the last one gave is dropped.
TEST(BindingAgain, AtomsKeptFromAnEarlierViewerAreAskedAgain) {
    // There is no fixture here to clear what earlier tests left in gState.
    lumiver::ResetPluginState();
    Atom first = 0;
    {
        // The inner block destroys the first viewer before the second exists, so only its atom
        // number is carried over.
        orvhost::Host one;
        ASSERT_EQ(BindTo(&one), 1);
        first = orvhost::CallPlugin(one.kernel(), &StateAtom).value_or(0);
        EXPECT_EQ(first, one.kernel().atom(lumiver::kStateAtomName));
    }
    orvhost::Host two;
    // The filler names use up atom numbers in the second viewer. Were the state's atom the same in
    // both, a stale value would pass unnoticed.
    for (const char* name : {"taken", "before", "the", "state's", "name"}) two.kernel().atom(name);
    ASSERT_NE(two.kernel().atom(lumiver::kStateAtomName), first) << "the second viewer must number it otherwise";
    ASSERT_EQ(BindTo(&two), 1);
    // Binding may ask for atoms too, so the log is cleared to make the count below cover just the
    // two reads: the first asks, the second uses the kept atom.
    two.clearLog();
    EXPECT_EQ(orvhost::CallPlugin(two.kernel(), &StateAtom).value_or(0), two.kernel().atom(lumiver::kStateAtomName));
    EXPECT_EQ(orvhost::CallPlugin(two.kernel(), &StateAtom).value_or(0), two.kernel().atom(lumiver::kStateAtomName));
    EXPECT_EQ(two.log().callsTo("KernelAtomFromString").size(), 1u) << "asked once, then kept";
    // Both viewers are local to this test, so gState must not go on pointing at their tables after
    // it.
    lumiver::ResetPluginState();
}

TEST_F(Binding, UnknownVersionsLeaveUtilityAtTheFirstKnownVersion) {
    host.registry().reportVersionForAll(kUnknownTableVersion);
    // The expected answer is 0, so the default is 1: an escaped failure then fails the check.
    EXPECT_EQ(runSetUp().value_or(1), 0);
    EXPECT_EQ(lumiver::gState.imports[lumiver::ImportUtility].version, 0x00050001u);
    EXPECT_EQ(lumiver::gState.imports[lumiver::ImportKernel].version, 0x00050000u);
    EXPECT_EQ(lumiver::gState.imports[lumiver::ImportObjectStore].version, 0u);
    EXPECT_EQ(lumiver::gState.imports[lumiver::ImportObjectStore].table, nullptr);
}

class KnownVersionWalk : public Binding {
protected:
    // Binding fills in gState.imports, so the Utility version is lowered only afterwards; done
    // first, it would be overwritten. The lowered version is what sends ImportTable through the
    // known versions.
    void SetUp() override {
        lumiver_test::BindCoreToHost(host);
        // A Utility table too old to be trusted with the version asked for.
        lumiver::gState.imports[lumiver::ImportUtility].version = 0x00050000;
    }
};

TEST_F(KnownVersionWalk, TakesTheHighestKnownVersionTheViewerSupplies) {
    host.registry().offer("SystemFonts", {0x00040005});
    std::uint32_t version = 0;
    Table table = nullptr;
    // The version asked for acts as a floor. The walk goes down from 0x00050001 and takes
    // 0x00040005 as soon as it is supplied, without trying 0x00040000 itself.
    EXPECT_EQ(lumiver::ImportTable("SystemFonts", 0x00040000, &version, &table), 1u);
    EXPECT_EQ(requestedVersions("SystemFonts"),
              (std::vector<std::uint32_t>{0x00050001, 0x00050000, 0x00040005}));
    EXPECT_EQ(version, 0x00040005u);
    EXPECT_EQ(table, host.registry().table("SystemFonts", 0x00040005));
    EXPECT_TRUE(host.debuggerOutput().empty());
}

TEST_F(KnownVersionWalk, StopsAtTheFirstKnownVersionBelowTheOneAsked) {
    host.registry().withdraw("SystemFonts");
    std::uint32_t version = 7;
    // Any non-null pointer will do here. Like the 7 above, it shows that a failed import clears
    // both outputs.
    Table table = reinterpret_cast<Table>(&version);
    EXPECT_EQ(lumiver::ImportTable("SystemFonts", 0x00040000, &version, &table), 0u);
    EXPECT_EQ(requestedVersions("SystemFonts"),
              (std::vector<std::uint32_t>{0x00050001, 0x00050000, 0x00040005, 0x00040000}));
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(table, nullptr);
    // One message covers the whole walk and names the version asked for, not each one tried.
    EXPECT_EQ(host.debuggerOutput(), std::vector<std::string>{"failed on SystemFonts version 40000\n"});
}

TEST_F(KnownVersionWalk, MessagesShowTheNameBetaMarkAndVersionDigits) {
    // The top bit of the version prints as "(beta)" and is left out of the digits, which are
    // lowercase hex without leading zeros: 0x80000001 gives "(beta)1" and 0x00ABCDEF gives
    // "abcdef".
    const struct {
        const char* name;
        std::uint32_t asked;
        const char* message;
    } cases[] = {
        {"Nowhere", 0x80060000, "failed on Nowhere version (beta)60000\n"},
        {"Nowhere", 0x80000001, "failed on Nowhere version (beta)1\n"},
        {"Nowhere", 0x00060000, "failed on Nowhere version 60000\n"},
        {"Nowhere", 0x00ABCDEF, "failed on Nowhere version abcdef\n"},
    };
    for (const auto& c : cases) {
        // Each case expects exactly one message, so the output of the case before has to be
        // dropped first.
        host.clearLog();
        std::uint32_t version = 0;
        Table table = nullptr;
        EXPECT_EQ(lumiver::ImportTable(c.name, c.asked, &version, &table), 0u);
        EXPECT_EQ(host.debuggerOutput(), std::vector<std::string>{c.message});
    }
}

}  // namespace
