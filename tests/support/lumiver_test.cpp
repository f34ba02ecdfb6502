/*
 * Turns build-tree paths into ones the platform's loader takes, readies the core or the built
 * module for a test, and checks what the test leaves behind. The module paths pass through
 * NativePath, and the language modules' paths derive from the plug-in's own. BindCoreToHost works
 * on the global plug-in state, so it resets that state before set-up fills it for the new host. At
 * the end ModuleTest closes its module before HostTest counts blocks, so whatever closing gives
 * back is no longer counted.
 */
#include "lumiver_test.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/model/toolbar.h"
#include "platform/platform.h"
#include "test_control.h"
#include "shell/handshake.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace lumiver_test {

std::string NativePath(const std::string& posixPath) {
#if defined(_WIN32)
    // The build tree is a Unix path; under Wine the Unix root is drive Z:.
    if (!posixPath.empty() && posixPath[0] == '/') {
        // "/tmp/a.txt" becomes "Z:\tmp\a.txt"; a relative or empty path skips this branch and
        // comes back unchanged.
        std::string out = "Z:" + posixPath;
        for (char& c : out) {
            if (c == '/') c = '\\';
        }
        return out;
    }
#endif
    return posixPath;
}

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

bool IconSize(void* icon, int* width, int* height) {
#if defined(_WIN32)
    ICONINFO info;
    if (GetIconInfo(static_cast<HICON>(icon), &info) == 0) return false;
    // A colour icon has a colour bitmap of its size; the mask of a
    // monochrome one holds both halves, one above the other.
    BITMAP bitmap;
    const bool colour = info.hbmColor != nullptr;
    const bool read = GetObjectA(colour ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap) != 0;
    // GetIconInfo makes copies of the bitmaps that the caller must delete, so both go before a
    // failed read returns.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    if (!read) return false;
    *width = bitmap.bmWidth;
    *height = colour ? bitmap.bmHeight : bitmap.bmHeight / 2;
    return true;
#else
    return lumiver::platform::IconSize(icon, width, height);
#endif
}

std::string ModulePath() { return NativePath(LUMIVER_MODULE_PATH); }

std::string LanguageModulePath(const std::string& code) {
    std::string path = ModulePath();
    // The + 1 keeps the dot: "out/plug.ext" with "DEU" gives "out/plug.DEU".
    return path.substr(0, path.rfind('.') + 1) + code;
}

std::string SampleModulePath() { return NativePath(LUMIVER_SAMPLE_PATH); }

std::string SampleCModulePath() { return NativePath(LUMIVER_SAMPLE_C_PATH); }

::testing::AssertionResult ButtonsFollowFindAgain(orvhost::Host& host) {
    const std::vector<std::string> names = host.toolbar().names();
    auto find = std::find(names.begin(), names.end(), "FindAgainDialog");
    if (find == names.end()) return ::testing::AssertionFailure() << "no FindAgainDialog";
    // The distance is tested first, so neither of the two reads after it can pass the end of the
    // names.
    if (names.end() - find < 3 || *(find + 1) != "OrvaKIV:Prev" || *(find + 2) != "OrvaKIV:Next") {
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the toolbar:";
        for (const std::string& name : names) failure << " " << name;
        return failure;
    }
    return ::testing::AssertionSuccess();
}

void BindCoreToHost(orvhost::Host& host) {
    using namespace orvanne;
    // What an earlier case left points into its viewer, which is gone.
    lumiver::ResetPluginState();
    SetupRecord record{kHandshakeVersion, host.kernel().newExtensionId(),
                       host.registry().builtinTable("Kernel", kHandshakeVersion), nullptr};
    std::optional<Bool16> bound = orvhost::CallPlugin(host.kernel(), &lumiver::PluginSetup, kHandshakeVersion, &record);
    // An empty result means a failure escaped set-up, a value other than 1 that set-up refused.
    // Called from a fixture's SetUp, either fatal failure keeps the test body from running.
    ASSERT_TRUE(bound.has_value());
    ASSERT_EQ(*bound, 1);
    host.clearLog();
}

void ModuleTest::SetUp() {
    module = host.openModule(ModulePath());
    ASSERT_NE(module, nullptr) << host.loadError();
}

void ModuleTest::TearDown() {
    host.closeModule(module);
    HostTest::TearDown();
}

void HostTest::TearDown() {
    // These checks don't stop at a failure, so one run reports leaked blocks, violations and
    // unbalanced frames together.
    EXPECT_EQ(host.allocator().liveBlocks(), expectedLiveBlocks) << "blocks left allocated";
    EXPECT_TRUE(host.violations().empty()) << "first violation: "
                                           << (host.violations().lines().empty() ? "" : host.violations().lines()[0]);
    EXPECT_EQ(host.kernel().frameDepth(), 0u) << "frames left pushed";
}

}  // namespace lumiver_test
