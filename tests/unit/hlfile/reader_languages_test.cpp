// The version question in every shipped language: the language module is
// chosen as initialization chooses it, from the viewer's language code or
// the preference "General", "Language", among the shipped modules beside
// the built plug-in, and a file whose word-finder version the viewer cannot
// make is opened. The question shows that module's texts, whole, or the
// plug-in's English ones when no module has the code.
#include <string>
#include <vector>

#include "language_choice.h"
#include "reader_support.h"
#include "shipped_languages.h"

namespace lumiver::test {
namespace {

using lumiver_test::kShippedLanguages;
using lumiver_test::ShippedLanguage;

constexpr char kUnknownVersionFile[] =
    "<XML>\n<Body Units=words version=7>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</highlights>\n</Body>\n</XML>\n";

class QuestionLanguage : public ReaderTest {
protected:
    void TearDown() override {
        lumiver_test::ForgetLanguageChoice();
        ReaderTest::TearDown();
    }
};

TEST_F(QuestionLanguage, IsAskedInTheChosenLanguageAndInEnglishWithoutAModule) {
    const ShippedLanguage english = {"ENU", "", "", "Yes", "No", lumiver_test::kEnglishQuestion};
    const std::vector<lumiver_test::LanguageChoiceCase> cases = lumiver_test::LanguageChoiceCases(&english, "DEU");

    for (const lumiver_test::LanguageChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lumiver_test::ChooseLanguage(host, module->instance(), c.viewerCode, c.preference));
        host.alerts().answerWith(2);
        const std::size_t asked = host.alerts().shown().size();
        Outcome out = Open(kUnknownVersionFile);
        EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        EXPECT_EQ(out.state, nullptr) << "declined: nothing shown";
        ASSERT_EQ(host.alerts().shown().size(), asked + 1);
        const orvhost::AlertShown& alert = host.alerts().shown().back();
        EXPECT_EQ(alert.message, c.expected->question);
        EXPECT_EQ(alert.buttons[0], std::optional<std::string>(c.expected->yes));
        EXPECT_EQ(alert.buttons[1], std::optional<std::string>(c.expected->no));
    }
}

}  // namespace
}  // namespace lumiver::test
