// The toolbar suites' fixture: the navigation fixture with the ToolbarState
// the export phase would allocate, the icons loaded from the built module
// (as the plug-in loads them from its own), and the reference viewer's main
// toolbar, front document view and modifier keys.
#pragma once

#include "display/toolbar.h"
#include "host/model/toolbar.h"
#include "navigation_support.h"
#include "platform/platform.h"
#include "test_control.h"
#include "boundary/alloc.h"

namespace lumiver::test {

class ToolbarTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        gState.toolbar = static_cast<ToolbarState*>(ZeroAlloc(1, sizeof(ToolbarState)));
        ASSERT_NE(gState.toolbar, nullptr);
        const std::string path = lumiver_test::ModulePath();
        iconModule_ = LoadLibraryA(path.c_str());
        ASSERT_NE(iconModule_, nullptr);
        savedInstance_ = gState.moduleInstance;
        gState.moduleInstance = iconModule_;
        host.views().setActive(view);
        host.clearLog();
    }

    void TearDown() override {
        DropButtons();
        gState.moduleInstance = savedInstance_;
        if (iconModule_ != nullptr) FreeLibrary(platform::ToNative(iconModule_));
#if !defined(_WIN32)
        EXPECT_EQ(platform::IconsLive(), 0u) << "every icon destroyed";
        EXPECT_EQ(host.liveIcons(), 0u) << "the viewer heard of every icon destroyed";
#endif
        NavigationTest::TearDown();
    }

    // What the unload does with the records.
    void DropButtons() {
        if (gState.toolbar == nullptr) return;
        IconBundleDestroy(gState.toolbar->prevIcon);
        IconBundleDestroy(gState.toolbar->nextIcon);
        UtilityFree(gState.toolbar);
        gState.toolbar = nullptr;
    }

    orvhost::ToolbarRecord& Toolbar() { return host.toolbar(); }

    std::optional<Bool16> Show(Bool16 show, ToolButton anchor = nullptr) {
        return orvhost::CallPlugin(host.kernel(), &ToolbarShowButtons, show, anchor);
    }

    orvhost::ToolButtonRecord* Button(const char* name) { return Toolbar().onToolbar(name); }

    // The viewer refreshes its toolbar; the enabled state of a button then.
    bool Enabled(const char* name) {
        Toolbar().refresh();
        orvhost::ToolButtonRecord* button = Button(name);
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr && button->isEnabled;
    }

    std::vector<std::string> kFullToolbar = {orvhost::kFindButtonName, kPrevButtonName, kNextButtonName};

private:
    void* iconModule_ = nullptr;
    ModuleHandle savedInstance_ = nullptr;
};

}  // namespace lumiver::test
