// Loading the built module the way the viewer does: version agreement,
// set-up and the binding of the fourteen tables, the handshake.
#include <cstring>
#include <filesystem>
#include <vector>

#include "lumiver_test.h"

namespace {

using namespace orvanne;
using lumiver_test::HostTest;
using orvhost::PluginModule;
using orvhost::TableRequest;

class ModuleLoad : public lumiver_test::ModuleTest {
protected:

    // Runs PlugInMain and set-up with a well-formed record; the set-up result.
    std::optional<Bool16> setUp() {
        PluginModule::MainResult main = module->callMain();
        // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a
        // function with a result.
        EXPECT_TRUE(main.finished);
        record = module->setupRecord();
        return module->callSetup(kHandshakeVersion, &record);
    }

    std::vector<std::string> requestsText() const {
        std::vector<std::string> out;
        char text[64];
        for (const TableRequest& r : host.registry().requests()) {
            std::snprintf(text, sizeof text, "%s %08x %s", r.name.c_str(), r.version,
                          r.granted ? "granted" : "refused");
            out.push_back(text);
        }
        return out;
    }

    SetupRecord record{};
};

TEST_F(ModuleLoad, AgreesOnTheSmallerHandshakeVersion) {
    const struct {
        std::uint32_t viewer, agreed;
    } cases[] = {
        {0x00010000, 0x00010000}, {0x00020000, 0x00020000}, {0x00020001, 0x00020000},
        {0x00030000, 0x00020000}, {0xFFFFFFFF, 0x00020000}, {0x00000000, 0x00000000},
    };
    for (const auto& c : cases) {
        PluginModule::MainResult main = module->callMain(c.viewer);
        ASSERT_TRUE(main.finished);
        EXPECT_EQ(main.result, 1) << std::hex << c.viewer;
        EXPECT_EQ(main.agreed, c.agreed) << std::hex << c.viewer;
        EXPECT_NE(main.setup, nullptr);
    }
    EXPECT_TRUE(host.log().calls().empty()) << "PlugInMain calls nothing of the viewer";
}

TEST_F(ModuleLoad, SetUpRefusesAWrongHandshakeVersionWithoutReadingTheRecord) {
    ASSERT_TRUE(module->callMain().finished);
    const HostCallback sentinel = reinterpret_cast<HostCallback>(0x1234);
    struct {
        std::uint32_t argument, inRecord;
    } cases[] = {{0x00010000, 0x00020000}, {0x00020000, 0x00010000}, {0x00030000, 0x00030000}};
    for (const auto& c : cases) {
        SetupRecord bad = module->setupRecord();
        bad.handshakeVersion = c.inRecord;
        bad.handshake = sentinel;
        std::optional<Bool16> result = module->callSetup(c.argument, &bad);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, 0);
        EXPECT_EQ(bad.handshake, sentinel);
    }
    EXPECT_TRUE(host.log().calls().empty()) << "the first call was " << host.log().calls()[0].entry;
}

TEST_F(ModuleLoad, BindsEveryTableAtTheVersionAsked) {
    std::optional<Bool16> result = setUp();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 1);
    std::vector<std::string> expected = {"Utility 00060000 granted"};
    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %08x granted", kImportedTableNames[i],
                      kImportedTableVersions[i]);
        expected.push_back(text);
    }
    EXPECT_EQ(requestsText(), expected);
    EXPECT_TRUE(host.debuggerOutput().empty());
    ASSERT_NE(record.handshake, nullptr);
    EXPECT_EQ(host.kernel().wrapperOf(record.handshake), module->extension());
}

TEST_F(ModuleLoad, UnknownVersionsEverywhereLeaveOnlyTheKnownVersionWalk) {
    host.registry().reportVersionForAll(kUnknownTableVersion);
    std::optional<Bool16> result = setUp();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0);
    // Utility: found at 0x00060000 but its version untold, and no known
    // version reaches 0x00060000, so it stays at the first known version.
    // Kernel then only walks the known versions; ObjectStore asks for more
    // than any known version and fails without a request.
    EXPECT_EQ(requestsText(), (std::vector<std::string>{
                                  "Utility 00060000 granted",
                                  "Utility 00060000 granted",
                                  "Kernel 00050001 refused",
                                  "Kernel 00050000 granted",
                              }));
    EXPECT_EQ(host.debuggerOutput(), std::vector<std::string>{"failed on ObjectStore version 60000\n"});
    EXPECT_EQ(record.handshake, nullptr);
}

TEST_F(ModuleLoad, AMissingPlatformTableStopsSetUpWithTheDebuggerMessage) {
    host.registry().withdraw("Platform");
    std::optional<Bool16> result = setUp();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(host.debuggerOutput(), std::vector<std::string>{"failed on Platform version 50000\n"});
    std::vector<std::string> requests = requestsText();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(requests.end() - 3, requests.end()),
              (std::vector<std::string>{"Platform 00050000 refused", "Platform 00050001 refused",
                                        "Platform 00050000 refused"}));
    for (const TableRequest& r : host.registry().requests()) {
        EXPECT_NE(r.name, "UtilityExtra");
        EXPECT_NE(r.name, "ViewerDialogs");
    }
}

TEST_F(ModuleLoad, HandshakeWritesTheNameAndThePhasesAndNothingElse) {
    ASSERT_EQ(setUp().value_or(0), 1);
    HandshakeRecord handshake;
    std::memset(&handshake, 0xCC, sizeof handshake);
    HandshakeRecord before = handshake;

    // A wrong version writes nothing.
    std::optional<Bool16> refused = module->callHandshake(0x00010000, &handshake);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, 0);
    EXPECT_EQ(std::memcmp(&handshake, &before, sizeof handshake), 0);

    std::optional<Bool16> result = module->callHandshake(kHandshakeVersion, &handshake);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 1);

    struct Field {
        std::size_t offset, size;
    } written[] = {
        {offsetof(HandshakeRecord, pluginName), sizeof(Atom)},
        {offsetof(HandshakeRecord, exportPhase), sizeof(HostCallback)},
        {offsetof(HandshakeRecord, initPhase), sizeof(HostCallback)},
        {offsetof(HandshakeRecord, unloadPhase), sizeof(HostCallback)},
    };
    const auto* after = reinterpret_cast<const unsigned char*>(&handshake);
    const auto* original = reinterpret_cast<const unsigned char*>(&before);
    for (std::size_t i = 0; i < sizeof handshake; ++i) {
        bool inWritten = false;
        for (const Field& f : written) inWritten |= i >= f.offset && i < f.offset + f.size;
        if (!inWritten) {
            EXPECT_EQ(after[i], original[i]) << "byte " << i << " changed";
        }
    }

    EXPECT_EQ(host.kernel().atomText(handshake.pluginName), "OrvaKIV");
    const HostCallback phases[] = {handshake.exportPhase, handshake.initPhase, handshake.unloadPhase};
    for (HostCallback phase : phases) {
        ASSERT_NE(phase, nullptr);
        EXPECT_EQ(host.kernel().wrapperOf(phase), module->extension());
    }
    EXPECT_NE(handshake.exportPhase, handshake.initPhase);
    EXPECT_NE(handshake.initPhase, handshake.unloadPhase);
    // Wrapped in the order initialization, export, unload.
    std::vector<orvhost::CallRecord> wraps = host.log().callsTo("KernelCallbackCreate");
    ASSERT_EQ(wraps.size(), 4u);  // the handshake at set-up, then the three phases
    auto wrappedProc = [](const orvhost::CallRecord& call) {
        return call.arguments.substr(call.arguments.find(", ") + 2);
    };
    char text[24];
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(handshake.initPhase));
    EXPECT_EQ(wrappedProc(wraps[1]), text);
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(handshake.exportPhase));
    EXPECT_EQ(wrappedProc(wraps[2]), text);
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(handshake.unloadPhase));
    EXPECT_EQ(wrappedProc(wraps[3]), text);
}

// The load sequence the tools and the tests start modules with: every step
// in the viewer's order, each answering 1, or the step the load ends at and
// why, with nothing run after it.
TEST(ModuleLoadSequence, RunsEveryStepInOrderOrEndsWhereTheViewerStops) {
    const struct {
        const char* name;
        const char* withdrawn;  // a table the viewer lacks, or null
        std::vector<orvhost::LoadStep> steps;
        std::string stop;
    } cases[] = {
        {"an ordinary viewer", nullptr,
         {orvhost::LoadStep::kMain, orvhost::LoadStep::kSetup, orvhost::LoadStep::kHandshake,
          orvhost::LoadStep::kExport, orvhost::LoadStep::kInitialization},
         ""},
        {"a viewer without the Platform table", "Platform",
         {orvhost::LoadStep::kMain, orvhost::LoadStep::kSetup},
         "set-up answered 0"},
    };
    for (const auto& c : cases) {
        orvhost::Host viewer;
        if (c.withdrawn != nullptr) viewer.registry().withdraw(c.withdrawn);
        PluginModule* opened = viewer.openModule(lumiver_test::ModulePath());
        ASSERT_NE(opened, nullptr) << viewer.loadError();
        orvhost::LoadSequence load(opened);
        std::vector<orvhost::LoadStep> steps;
        while (std::optional<orvhost::LoadStepReport> report = load.next()) {
            steps.push_back(report->step);
            if (report->stop.empty()) {
                EXPECT_EQ(report->result, std::optional<Bool16>(1)) << c.name;
            }
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(load.stopReason(), c.stop) << c.name;
        EXPECT_EQ(load.startedUp(), c.stop.empty()) << c.name;
        EXPECT_FALSE(load.next().has_value()) << c.name << ": nothing runs once the load has ended";
        if (load.startedUp()) {
            EXPECT_EQ(opened->unloadPhase(), std::optional<Bool16>(1));
        }
        EXPECT_TRUE(viewer.kernel().escapedFailures().empty()) << c.name;
        EXPECT_TRUE(viewer.violations().empty()) << c.name;
        viewer.closeModule(opened);
    }
}

TEST(ModuleReload, LoadsAgainAfterItsViewerClosedIt) {
    for (int round = 0; round < 2; ++round) {
        orvhost::Host host;
        PluginModule* module = host.openModule(lumiver_test::ModulePath());
        ASSERT_NE(module, nullptr) << host.loadError();
        ASSERT_TRUE(module->load()) << "round " << round;
        EXPECT_EQ(host.registry().requests().size(), 1u + kImportedTableCount);
        host.closeModule(module);
    }
}

TEST(ModuleLoadTwice, TwoCopiesLoadSideBySideWithTheirOwnExtensions) {
    namespace fs = std::filesystem;
    orvhost::Host host;
    fs::path original = lumiver_test::ModulePath();
    fs::path copy = fs::temp_directory_path() / ("lumiver-second-" + std::to_string(lumiver_test::ProcessId()) +
                                                 original.extension().string());
    fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
    PluginModule* first = host.openModule(original.string());
    PluginModule* second = host.openModule(copy.string());
    ASSERT_NE(first, nullptr) << host.loadError();
    ASSERT_NE(second, nullptr) << host.loadError();
    EXPECT_NE(first->instance(), second->instance());
    ASSERT_TRUE(first->load());
    ASSERT_TRUE(second->load());
    EXPECT_NE(first->extension(), second->extension());
    EXPECT_EQ(host.kernel().wrapperOf(first->handshake().initPhase), first->extension());
    EXPECT_EQ(host.kernel().wrapperOf(second->handshake().initPhase), second->extension());
    EXPECT_NE(first->handshake().initPhase, second->handshake().initPhase);
    host.closeModule(second);
    host.closeModule(first);
    fs::remove(copy);
}

// An existing file of the wrong kind, so the refusal comes from its content and not from a missing
// path.
TEST(ModuleOpen, AFileThatIsNoModuleIsRefused) {
    orvhost::Host host;
    EXPECT_EQ(host.openModule(lumiver_test::NativePath(LUMIVER_SOURCE_DIR "/README.md")), nullptr);
    EXPECT_FALSE(host.loadError().empty());
}

}  // namespace
