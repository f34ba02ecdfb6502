// The record of receivers a loaded module's copy of the platform stand-in
// reports to. The module reaches the program only through what the program
// exports, so the program exports that record, and of our symbols only it.
// A loaded module's debugger text arrives through it (loading_test.cpp);
// the module makes no icon of its own before the toolbar is shown at start-up,
// so here its icon receivers are driven as its stand-in drives them.
#if !defined(_WIN32)

#include <dlfcn.h>

#include "lumiver_test.h"
#include "standin/receivers.h"

namespace {

using lumiver::platform::Receivers;

class ModuleReceivers : public lumiver_test::ModuleTest {
protected:
    // What a module's stand-in finds, looked up as it looks it up.
    static const Receivers* Found() {
        return static_cast<const Receivers*>(dlsym(RTLD_DEFAULT, "PlatformReceivers"));
    }
};

TEST_F(ModuleReceivers, TheProgramExportsTheViewersRecordAndNothingElseOfOurs) {
    EXPECT_EQ(Found(), &PlatformReceivers);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN7orvhost4Host7currentEv"), nullptr)
        << "Host::current is not exported";
}

TEST_F(ModuleReceivers, TheViewerCountsEachModulesIconsUntilTheyAreDestroyed) {
    const Receivers* receivers = Found();
    ASSERT_NE(receivers, nullptr);
    // Handles from two copies of the stand-in: distinct addresses.
    int first = 0;
    int second = 0;
    int other = 0;
    void* elsewhere = &other;  // another module
    receivers->iconMade(module->instance(), 122, 16, 16, &first);
    receivers->iconMade(module->instance(), 123, 16, 16, &second);
    receivers->iconMade(elsewhere, 122, 32, 32, &other);
    EXPECT_EQ(host.liveIcons(), 3u);
    EXPECT_EQ(host.liveIcons(module->instance()), 2u);
    ASSERT_NE(host.liveIcon(&other), nullptr);
    EXPECT_EQ(host.liveIcon(&other)->module, elsewhere);
    EXPECT_EQ(host.liveIcon(&other)->width, 32);

    receivers->iconDestroyed(&first);
    EXPECT_EQ(host.liveIcon(&first), nullptr);
    EXPECT_EQ(host.liveIcons(module->instance()), 1u);
    receivers->iconDestroyed(&second);
    receivers->iconDestroyed(&second);  // a second time changes nothing
    EXPECT_EQ(host.liveIcons(module->instance()), 0u);
    EXPECT_EQ(host.liveIcons(), 1u);
    receivers->iconDestroyed(&other);
    EXPECT_EQ(host.liveIcons(), 0u);
}

}  // namespace

#endif
