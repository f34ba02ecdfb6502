// The button tooltips in every shipped language: the language module is
// chosen as initialization chooses it, from the viewer's language code or
// the preference "General", "Language", among the shipped modules beside
// the built plug-in, and the buttons are shown. The viewer gets that
// module's tooltips, or the plug-in's English ones when no module has the
// code.
#include <string>
#include <vector>

#include "language_choice.h"
#include "shipped_languages.h"
#include "toolbar_support.h"

namespace lumiver::test {
namespace {

using lumiver_test::kShippedLanguages;
using lumiver_test::ShippedLanguage;

class TooltipLanguage : public ToolbarTest {
protected:
    void TearDown() override {
        lumiver_test::ForgetLanguageChoice();
        ToolbarTest::TearDown();
    }

    // Takes the buttons off and forgets them, so that the next show request
    // creates them afresh, as a new start of the viewer would.
    void StartAgain() {
        ASSERT_EQ(Show(0), Bool16{1});
        DropButtons();
        gState.toolbar = static_cast<ToolbarState*>(ZeroAlloc(1, sizeof(ToolbarState)));
        ASSERT_NE(gState.toolbar, nullptr);
    }
};

TEST_F(TooltipLanguage, TheButtonsSpeakTheChosenLanguageAndEnglishWithoutAModule) {
    const ShippedLanguage english = {"ENU", lumiver_test::kEnglishPrevTooltip, lumiver_test::kEnglishNextTooltip,
                                     "", "", ""};
    const std::vector<lumiver_test::LanguageChoiceCase> cases = lumiver_test::LanguageChoiceCases(&english, "FRA");

    void* plugin = gState.moduleInstance;
    for (const lumiver_test::LanguageChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lumiver_test::ChooseLanguage(host, plugin, c.viewerCode, c.preference));
        ASSERT_EQ(Show(1), Bool16{1});
        orvhost::ToolButtonRecord* prev = Button(kPrevButtonName);
        orvhost::ToolButtonRecord* next = Button(kNextButtonName);
        ASSERT_NE(prev, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(prev->helpText, std::optional<std::string>(c.expected->prevTooltip));
        EXPECT_EQ(next->helpText, std::optional<std::string>(c.expected->nextTooltip));
        StartAgain();
    }
}

}  // namespace
}  // namespace lumiver::test
