// The built module from load to unload, as the viewer runs it: both phases,
// a document opened with a highlight file, the buttons asked and pressed,
// the user going to another page, the viewer's event 8, and the unload; then
// nothing left behind but a state still registered, which stays by design.
#include <algorithm>
#include <string>
#include <vector>

#include "host/model/documents.h"
#include "host/model/events.h"
#include "host/model/open_params.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "lumiver_test.h"

namespace {

using namespace orvanne;

// Hits on pages 2 (two) and 5 (one), counted in words.
constexpr char kFile[] =
    "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=1 len=1>\n<loc pg=2 pos=6 len=2>\n"
    "<loc pg=5 pos=3 len=1>\n</highlights>\n</Body>\n";

// What a state of a list on two pages holds in the viewer's allocator: its
// registry entry, the state record, the list record, the page array and one
// hit array per page.
constexpr std::size_t kBlocksOfATwoPageState = 1 + 1 + 1 + 1 + 2;

class StartUp : public lumiver_test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(module->load());
        orvhost::SyntheticDocument pages;
        for (int page = 0; page < 8; ++page) {
            pages.pages.push_back(orvhost::NumberedWords(30, std::string("p") + std::to_string(page) + "w"));
        }
        document = host.documents().open(pages);
    }

    // The user opens the document with the parameter; the viewer makes the
    // new view the front one and handles what the opening caused.
    DocView Open(const std::string& key) {
        orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host, document, key, kFile);
        EXPECT_EQ(opened.result, std::optional<Bool16>(kTrue)) << key;
        host.views().setActive(opened.view);
        host.handleEvents();
        host.toolbar().refresh();
        return opened.view;
    }

    bool Enabled(const std::string& name) {
        const orvhost::ToolButtonRecord* button = host.toolbar().onToolbar(name);
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr && button->isEnabled;
    }

    Document document = nullptr;
};

TEST_F(StartUp, FromLoadToUnloadAsTheViewerRunsIt) {
    ASSERT_EQ(module->exportPhase(), std::optional<Bool16>(kTrue));
    ASSERT_EQ(module->initPhase(), std::optional<Bool16>(kTrue));
    const std::size_t toolbarBlocks = host.allocator().liveBlocks();
    EXPECT_EQ(toolbarBlocks, 3u) << "the toolbar record and the buttons' two icon bundles";
#if !defined(_WIN32)
    // The module's own platform layer reports the icons it loads to the
    // viewer: two for each button.
    EXPECT_EQ(host.liveIcons(module->instance()), 4u);
#endif

    // What initialization left registered.
    const std::vector<orvhost::NotificationRecord>& notifications = host.events().notifications();
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_EQ(notifications[0].event, 4u);
    EXPECT_EQ(notifications[1].event, 8u);
    for (const orvhost::NotificationRecord& n : notifications)
        EXPECT_EQ(n.extension, module->extension());
    EXPECT_EQ(host.events().pageViewProcs().size(), 1u);
    const orvhost::OpenParamRegistration* orvakiv = host.openParams().find(host.kernel().atom("orvakiv"));
    const orvhost::OpenParamRegistration* xml = host.openParams().find(host.kernel().atom("xml"));
    ASSERT_NE(orvakiv, nullptr);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(orvakiv->record, xml->record) << "one record for both keys";
    EXPECT_TRUE(lumiver_test::ButtonsFollowFindAgain(host));

    // A document with a highlight file: its first page with hits is shown.
    DocView view = Open("xml");
    orvhost::PageViewRecord& pageView = host.views().pageView(view);
    EXPECT_EQ(pageView.page(), 2);
    EXPECT_FALSE(Enabled("OrvaKIV:Prev"));
    EXPECT_TRUE(Enabled("OrvaKIV:Next"));

    ASSERT_TRUE(host.pressButton("OrvaKIV:Next", 0));
    EXPECT_EQ(pageView.page(), 5);
    EXPECT_TRUE(Enabled("OrvaKIV:Prev"));
    EXPECT_FALSE(Enabled("OrvaKIV:Next"));
    ASSERT_TRUE(host.pressButton("OrvaKIV:Prev", 0));
    EXPECT_EQ(pageView.page(), 2);

    // The user goes to page 5 by hand: its hit is drawn in the highlight
    // colour, and the position follows.
    pageView.clearRecord();
    host.userGoToPage(view, 5);
    ASSERT_FALSE(pageView.drawn().empty());
    EXPECT_EQ(pageView.drawn().back().page, 5);
    EXPECT_EQ(pageView.drawn().back().color.values[0], kFixedOne);
    host.toolbar().refresh();
    EXPECT_TRUE(Enabled("OrvaKIV:Prev"));
    EXPECT_FALSE(Enabled("OrvaKIV:Next"));

    // Event 8 takes the highlighting off: the page view is redrawn whole and
    // the buttons have nothing to step through.
    pageView.clearRecord();
    host.raiseEvent(8, view);
    ASSERT_FALSE(pageView.invalidated().empty());
    EXPECT_TRUE(pageView.invalidated().back().wholeView);
    host.toolbar().refresh();
    EXPECT_FALSE(Enabled("OrvaKIV:Prev"));
    EXPECT_FALSE(Enabled("OrvaKIV:Next"));
    EXPECT_EQ(host.allocator().liveBlocks(), toolbarBlocks) << "the removed state is freed with its list";

    // A second document, opened with the other key, keeps its highlighting.
    Open("orvakiv");
    EXPECT_EQ(host.allocator().liveBlocks(), toolbarBlocks + kBlocksOfATwoPageState);

    EXPECT_EQ(module->unloadPhase(), std::optional<Bool16>(kTrue));
    EXPECT_TRUE(host.openParams().registrations().empty()) << "both keys taken back";
    EXPECT_EQ(host.toolbar().onToolbar("OrvaKIV:Prev") != nullptr, true)
        << "the buttons stay on the toolbar";
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
#if !defined(_WIN32)
    EXPECT_EQ(host.liveIcons(), 0u) << "both icon bundles destroyed with their icons";
#endif
    // The toolbar record and both icon bundles are freed; the state still
    // registered is kept, as its client's procedures may be gone.
    expectedLiveBlocks = kBlocksOfATwoPageState;
}

}  // namespace
