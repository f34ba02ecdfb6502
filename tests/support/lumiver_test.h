// Shared helpers of the test suites.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/entries/entries.h"
#include "host/host.h"
#include "host/loader/load_sequence.h"

namespace lumiver_test {

// The built plug-in module, as a path the platform's loader takes.
std::string ModulePath();
// The sample client plug-in (examples/client/), built as its own module.
std::string SampleModulePath();
// The same client written in C (examples/client-c/).
std::string SampleCModulePath();

// The shipped language module of `code` beside the built plug-in module:
// the plug-in's path with its extension replaced by the code.
std::string LanguageModulePath(const std::string& code);

// A path in the platform's form for a file of the build tree or a temporary
// folder.
std::string NativePath(const std::string& posixPath);

// This process's id, for temporary files that runs side by side must not
// share.
int ProcessId();

// The width and height of an icon handle from LoadImageA: on Windows read
// from the system's icon, elsewhere from the platform stand-in. False for a
// handle that is no live icon.
bool IconSize(void* icon, int* width, int* height);

// Binds the statically linked core to `host` the way set-up binds the
// module: a fresh extension, the Kernel table of the handshake, every table
// of the import list, from the plug-in state of a fresh load
// (ResetPluginState). Fails the test when set-up refuses.
void BindCoreToHost(orvhost::Host& host);

// Whether the main toolbar holds the Prev and Next buttons right after
// "FindAgainDialog", where start-up puts them.
::testing::AssertionResult ButtonsFollowFindAgain(orvhost::Host& host);

// Every test starts with a fresh reference viewer and ends by checking that
// the plug-in left nothing behind that the test did not keep on purpose.
class HostTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Blocks the test means to leave allocated (a list it still owns, say).
    std::size_t expectedLiveBlocks = 0;
    orvhost::Host host;
};

// A HostTest with the built module opened (not yet loaded) by the host.
class ModuleTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    orvhost::PluginModule* module = nullptr;
};

// A HostTest with the core bound to the host.
class CoreTest : public HostTest {
protected:
    void SetUp() override { BindCoreToHost(host); }
};

}  // namespace lumiver_test
