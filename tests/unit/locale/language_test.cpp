// The choice of the language module and the strings loaded from it, with the
// built plug-in module and the built language resource modules: each case
// lays out a folder with a copy of the plug-in and a candidate beside it,
// makes the copy the plug-in's own module and lets the core choose.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "locale/language.h"
#include "locale_support.h"
#include "lumiver_test.h"
#include "platform/platform.h"
#include "test_control.h"
#include "shipped_languages.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanne;
using lumiver_test::NativePath;

const std::string kGermanV7 = NativePath(LUMIVER_LANGUAGE_DEU_V7);
const std::string kGermanV6 = NativePath(LUMIVER_LANGUAGE_DEU_V6);
const std::string kGermanV8 = NativePath(LUMIVER_LANGUAGE_DEU_V8);
const std::string kNotAModule = NativePath(LUMIVER_SOURCE_DIR "/README.md");

constexpr char kEnglishPrev[] = "Jumps to the previous highlight";
constexpr char kEnglishNext[] = "Jumps to the next highlight";
constexpr char kGermanNext[] = "Springt zur naechsten Markierung";

struct Candidate {
    std::string code;  // the extension it is laid out under
    std::string file;  // the file copied there
};

class LanguageChoice : public lumiver_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        savedInstance = lumiver::gState.moduleInstance;
        forgetChoice();
    }
    void TearDown() override {
        forgetChoice();
        lumiver::gState.moduleInstance = savedInstance;
        for (orvhost::PluginModule* module : modules) host.closeModule(module);
        for (const fs::path& folder : folders) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
        CoreTest::TearDown();
    }

    // A fresh folder whose path is `length` bytes long, or any length for 0.
    fs::path newFolder(std::size_t length = 0) {
        fs::path folder = fs::temp_directory_path() / ("lumiver-language-" + std::to_string(lumiver_test::ProcessId()) + "-" +
                                                       std::to_string(folders.size()));
        fs::remove_all(folder);
        folders.push_back(folder);
        if (length != 0) {
            std::size_t have = folder.string().size();
            EXPECT_LT(have + 2, length);
            while (length - have > 101) {
                folder /= std::string(100, 'd');
                have += 101;
            }
            folder /= std::string(length - have - 1, 'e');
        }
        fs::create_directories(folder);
        EXPECT_EQ(length == 0 ? folder.string().size() : length, folder.string().size());
        return folder;
    }

    // Into `folder` (a new one when empty): a copy of the plug-in module
    // named `copyName` (its own name when empty), and each candidate beside
    // it under the copy's name with the code as its extension. The copy
    // becomes the plug-in's own module.
    orvhost::PluginModule* layOut(const std::vector<Candidate>& candidates, fs::path folder = {},
                                  std::string copyName = {}) {
        if (folder.empty()) folder = newFolder();
        const fs::path original = lumiver_test::ModulePath();
        if (copyName.empty()) copyName = "lumiver" + original.extension().string();
        const fs::path copy = folder / copyName;
        fs::copy_file(original, copy);
        for (const Candidate& c : candidates) {
            fs::path candidate = copy;
            fs::copy_file(c.file, candidate.replace_extension(c.code));
        }
        orvhost::PluginModule* module = host.openModule(copy.string());
        EXPECT_NE(module, nullptr) << host.loadError();
        if (module == nullptr) return nullptr;
        modules.push_back(module);
        lumiver::gState.moduleInstance = module->instance();
        return module;
    }

    // Gives back a loaded language module, so that its folder can go.
    void forgetChoice() {
        if (lumiver::gState.languageChosen != 0 && lumiver::gState.languageModule != nullptr &&
            lumiver::gState.languageModule != lumiver::gState.moduleInstance) {
            FreeLibrary(lumiver::platform::ToNative(lumiver::gState.languageModule));
        }
        lumiver::gState.languageChosen = 0;
        lumiver::gState.languageModule = nullptr;
    }

    std::optional<Bool16> choose() { return orvhost::CallPlugin(host.kernel(), &lumiver::LanguageModuleChoose); }

    std::string text(std::uint16_t id, std::uint16_t size = 130) {
        std::vector<char> buffer(size + 1u, '\x7F');
        buffer.back() = '\0';
        char* loaded = lumiver::ResourceStringLoad(id, buffer.data(), size);
        if (loaded == nullptr) return "<none>";
        EXPECT_EQ(loaded, buffer.data());
        return loaded;
    }

    ModuleHandle savedInstance = nullptr;
    std::vector<orvhost::PluginModule*> modules;
    std::vector<fs::path> folders;
};

TEST_F(LanguageChoice, TakesTheCandidateOfTheCodeOnlyWhenItIsVersionSeven) {
    const struct {
        const char* what;
        const char* viewerCode;
        const char* preference;  // "General", "Language"; null for none
        Candidate candidate;
        bool loaded;
    } cases[] = {
        // A file of the code ENU would be found if it were looked for.
        {"ENU and no preference: nothing looked for", "ENU", nullptr, {"ENU", kGermanV7}, false},
        {"DEU with 7.x", "DEU", nullptr, {"DEU", kGermanV7}, true},
        {"DEU with 6.x", "DEU", nullptr, {"DEU", kGermanV6}, false},
        {"DEU with 8.x", "DEU", nullptr, {"DEU", kGermanV8}, false},
        {"DEU beside a file that is no module", "DEU", nullptr, {"DEU", kNotAModule}, false},
        {"DEU with no file beside", "DEU", nullptr, {"FRA", kGermanV7}, false},
        {"FRA overridden by the preference ENU", "FRA", "ENU", {"FRA", kGermanV7}, false},
        {"a longer preference cut to three characters", "ENU", "DEUTSCH", {"DEU", kGermanV7}, true},
        {"lower-case enu is not ENU", "ENU", "enu", {"enu", kGermanV7}, true},
        {"digits are code characters", "ENU", "X12", {"X12", kGermanV7}, true},
        {"a viewer code of two letters", "DE", nullptr, {"DE", kGermanV7}, false},
        {"a preference with a hyphen", "ENU", "D-U", {"D-U", kGermanV7}, false},
        {"a preference with a full stop", "ENU", "D.U", {"D.U", kGermanV7}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.clearLog();
        host.settings().setLanguage(c.viewerCode);
        if (c.preference != nullptr) {
            host.settings().setPreference("General", "Language", c.preference);
        } else {
            host.settings().removePreference("General", "Language");
        }
        orvhost::PluginModule* module = layOut({c.candidate});
        ASSERT_NE(module, nullptr);

        EXPECT_EQ(choose(), std::optional<Bool16>(1));
        EXPECT_EQ(lumiver::gState.languageChosen, 1);
        EXPECT_EQ(host.log().callsTo("ViewerGetLanguage").size(), 1u);
        std::vector<orvhost::CallRecord> asked = host.log().callsTo("ViewerGetPreferenceText");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].arguments, "\"General\", \"Language\"");

        if (c.loaded) {
            EXPECT_NE(lumiver::gState.languageModule, module->instance());
            EXPECT_EQ(text(12), kGermanNext);
            EXPECT_EQ(text(13), "Ja");
            // The candidate lacks it: the plug-in's own text stands in.
            EXPECT_EQ(text(11), kEnglishPrev);
        } else {
            EXPECT_EQ(lumiver::gState.languageModule, module->instance());
            EXPECT_EQ(text(12), kEnglishNext);
            EXPECT_EQ(text(13), "Yes");
            EXPECT_EQ(text(11), kEnglishPrev);
        }
        forgetChoice();
    }
}

TEST_F(LanguageChoice, EachShippedLanguageGivesItsOwnTextsAndOtherCodesGiveEnglish) {
    using lumiver_test::kShippedLanguages;
    // Every shipped module lies beside the copy, as an installation has them.
    std::vector<Candidate> installed;
    for (const auto& language : kShippedLanguages) {
        installed.push_back({language.code, lumiver_test::LanguageModulePath(language.code)});
    }
    struct Case {
        std::string what;
        std::string viewerCode;
        std::string preference;  // "General", "Language"; empty for none
        const lumiver_test::ShippedLanguage* expected;  // null: English
    };
    std::vector<Case> cases;
    for (const auto& language : kShippedLanguages) {
        cases.push_back({std::string("viewer ") + language.code, language.code, "", &language});
        cases.push_back({std::string("preference ") + language.code, "ENU", language.code, &language});
    }
    cases.push_back({"a language without a module", "SVE", "", nullptr});
    cases.push_back({"the preference ENU over a shipped language", "DEU", "ENU", nullptr});
    cases.push_back({"the preference of a language without a module", "FRA", "SVE", nullptr});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.settings().setLanguage(c.viewerCode);
        if (c.preference.empty()) {
            host.settings().removePreference("General", "Language");
        } else {
            host.settings().setPreference("General", "Language", c.preference);
        }
        orvhost::PluginModule* module = layOut(installed);
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(choose(), std::optional<Bool16>(1));
        // The sizes the tooltips and the question are loaded with.
        const std::string question = text(15, 256);
        if (c.expected == nullptr) {
            EXPECT_EQ(lumiver::gState.languageModule, module->instance());
            EXPECT_EQ(text(11), kEnglishPrev);
            EXPECT_EQ(text(12), kEnglishNext);
            EXPECT_EQ(text(13, 20), "Yes");
            EXPECT_EQ(text(14, 20), "No");
            EXPECT_EQ(question, lumiver_test::kEnglishQuestion);
        } else {
            EXPECT_NE(lumiver::gState.languageModule, module->instance());
            EXPECT_EQ(text(11), c.expected->prevTooltip);
            EXPECT_EQ(text(12), c.expected->nextTooltip);
            EXPECT_EQ(text(13, 20), c.expected->yes);
            EXPECT_EQ(text(14, 20), c.expected->no);
            EXPECT_NE(question, lumiver_test::kEnglishQuestion);
            // Exactly the module's own text, whole.
            char own[1024] = {};
            LoadStringA(lumiver::platform::ToNative(lumiver::gState.languageModule), 15, own, sizeof own);
            EXPECT_EQ(question, own);
        }
        forgetChoice();
    }
}

TEST_F(LanguageChoice, ASecondCallReturnsAtOnceWithoutAskingTheViewer) {
    host.settings().setLanguage("DEU");
    ASSERT_NE(layOut({{"DEU", kGermanV7}}), nullptr);
    ASSERT_EQ(choose(), std::optional<Bool16>(1));
    const ModuleHandle chosen = lumiver::gState.languageModule;
    host.clearLog();
    host.settings().setLanguage("ENU");
    EXPECT_EQ(choose(), std::optional<Bool16>(1));
    EXPECT_TRUE(host.log().calls().empty()) << "asked " << host.log().calls()[0].entry;
    EXPECT_EQ(lumiver::gState.languageModule, chosen);
    EXPECT_EQ(text(12), kGermanNext);
}

TEST_F(LanguageChoice, WithoutItsFileNameNothingIsChosenAndALaterCallTriesAgain) {
    host.settings().setLanguage("DEU");
    orvhost::PluginModule* module = layOut({{"DEU", kGermanV7}});
    ASSERT_NE(module, nullptr);
    // An address in no module: no file name can be had for it.
    std::vector<char> notAModule(64);
    lumiver::gState.moduleInstance = notAModule.data();
    EXPECT_EQ(choose(), std::optional<Bool16>(0));
    EXPECT_EQ(lumiver::gState.languageChosen, 0);
    EXPECT_TRUE(host.log().calls().empty()) << "asked " << host.log().calls()[0].entry;

    lumiver::gState.moduleInstance = module->instance();
    EXPECT_EQ(choose(), std::optional<Bool16>(1));
    EXPECT_EQ(text(12), kGermanNext);
}

TEST_F(LanguageChoice, APreferenceReaderWithoutMemoryRaisesTwoAndLeavesTheChoiceOpen) {
    host.settings().setLanguage("DEU");
    ASSERT_NE(layOut({{"DEU", kGermanV7}}), nullptr);
    host.allocator().failAt(1);
    EXPECT_EQ(choose(), std::nullopt);
    ASSERT_EQ(host.kernel().escapedFailures().size(), 1u);
    EXPECT_EQ(host.kernel().escapedFailures()[0], 2);
    EXPECT_EQ(lumiver::gState.languageChosen, 0);
    EXPECT_EQ(text(12), kEnglishNext) << "until a choice, strings come from the plug-in's own module";

    host.allocator().stopFailing();
    EXPECT_EQ(choose(), std::optional<Bool16>(1));
    EXPECT_EQ(text(12), kGermanNext);
}

// A failure raised while the preference is read goes on to the caller of the
// choice, as the reader's own error 2 does, with the reader's context freed
// on the way (the fixture finds no block left).
TEST_F(LanguageChoice, AFailureWhileThePreferenceIsReadFreesTheReaderAndLeavesTheChoiceOpen) {
    host.settings().setLanguage("DEU");
    host.settings().setPreference("General", "Language", "FRA");
    ASSERT_NE(layOut({{"DEU", kGermanV7}}), nullptr);
    host.log().raiseAtEntry("ViewerGetPreferenceText", 0x51);
    EXPECT_EQ(choose(), std::nullopt);
    ASSERT_EQ(host.kernel().escapedFailures().size(), 1u);
    EXPECT_EQ(host.kernel().escapedFailures()[0], 0x51);
    EXPECT_EQ(lumiver::gState.languageChosen, 0);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u) << "the preference context is freed";
    EXPECT_EQ(text(12), kEnglishNext);
}

// A raise at each viewer call of a choice, one at a time: the failure goes
// on to the caller with nothing of the preference reader left allocated and
// the choice still open, or the choice is made as without it. Only a free
// that the viewer itself failed can leave its block behind.
TEST_F(LanguageChoice, ARaiseAtAnyCallOfTheChoiceLeavesNothingAllocated) {
    host.settings().setLanguage("DEU");
    host.settings().setPreference("General", "Language", "FRA");
    ASSERT_NE(layOut({{"DEU", kGermanV7}}), nullptr);
    std::uint64_t before = host.log().callCount();
    ASSERT_EQ(choose(), std::optional<Bool16>(1));
    const std::uint64_t calls = host.log().callCount() - before;
    ASSERT_GT(calls, 3u);
    for (std::uint64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls));
        forgetChoice();
        before = host.log().callCount();
        const std::size_t blocks = host.allocator().liveBlocks();
        host.log().raiseAtCall(before + n, 0x52);
        const std::optional<Bool16> chosen = choose();
        host.log().stopRaising();
        if (chosen.has_value()) {
            EXPECT_EQ(*chosen, 1);
        } else {
            EXPECT_EQ(lumiver::gState.languageChosen, 0);
        }
        std::string raisedIn;
        for (const orvhost::CallRecord& call : host.log().calls()) {
            if (call.number == before + n) raisedIn = call.entry;
        }
        const std::size_t unfreed = raisedIn == "UtilityFree" ? 1 : 0;
        EXPECT_LE(host.allocator().liveBlocks(), blocks + unfreed) << "raised in " << raisedIn;
    }
    EXPECT_TRUE(host.violations().lines().empty()) << host.violations().lines()[0];
    expectedLiveBlocks = host.allocator().liveBlocks();  // the text whose free the viewer failed
}

TEST_F(LanguageChoice, TheCandidateIsBuiltOnlyWhenItFitsTheModulePathBuffer) {
    // The copy is named lumiver.x, so its path is cut one byte before its
    // end, and the candidate is two bytes longer than the copy's path.
    const struct {
        const char* what;
        std::size_t copyPathLength;
        bool loaded;
    } cases[] = {
        {"a cut path of 256 bytes: the candidate takes 259 and its terminator", 257, true},
        {"a cut path of 257 bytes", 258, false},
    };
    host.settings().setLanguage("DEU");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path folder = newFolder(c.copyPathLength - std::strlen("/lumiver.x"));
        orvhost::PluginModule* module = layOut(c.loaded ? std::vector<Candidate>{{"DEU", kGermanV7}}
                                                        : std::vector<Candidate>{},
                                               folder, "lumiver.x");
        ASSERT_NE(module, nullptr);
        // Where the system allows a path that long, the candidate is there
        // too, so that building it would load it.
        std::error_code ignored;
        if (!c.loaded) fs::copy_file(kGermanV7, folder / "lumiver.DEU", ignored);
        EXPECT_EQ(choose(), std::optional<Bool16>(1));
        EXPECT_EQ(text(12), c.loaded ? kGermanNext : kEnglishNext);
        forgetChoice();
    }
}

#if !defined(_WIN32)
// Windows loads no module from a path this long; here the module's name is
// cut to the buffer, and no candidate is built from a cut name.
TEST_F(LanguageChoice, AModuleNameCutToTheBufferKeepsThePluginsOwnModule) {
    host.settings().setLanguage("DEU");
    orvhost::PluginModule* module = layOut({{"DEU", kGermanV7}}, newFolder(300));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(choose(), std::optional<Bool16>(1));
    EXPECT_EQ(lumiver::gState.languageModule, module->instance());
    EXPECT_EQ(text(12), kEnglishNext);
}
#endif

TEST_F(LanguageChoice, AcceptsOnlyFilesOfMajorVersionSeven) {
    const struct {
        const char* what;
        std::string path;
        Bool16 accepted;
    } cases[] = {
        {"7.2.1", kGermanV7, 1},
        {"the plug-in itself, 7.0.0", lumiver_test::ModulePath(), 1},
        {"6.9.0", kGermanV6, 0},
        {"8.0.0", kGermanV8, 0},
        {"no version information", kNotAModule, 0},
        {"no file", kGermanV7 + ".missing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lumiver::LanguageModuleAcceptable(c.path.c_str()), c.accepted);
#if !defined(_WIN32)
        EXPECT_EQ(lumiver::platform::GlobalBlocksLive(), 0u) << "the block is freed";
#endif
    }
    EXPECT_TRUE(host.log().calls().empty());
}

#if !defined(_WIN32)
TEST_F(LanguageChoice, AVersionBlockThatCannotBeHadIsNotAccepted) {
    lumiver::platform::FailGlobalAlloc(1);
    EXPECT_EQ(lumiver::LanguageModuleAcceptable(kGermanV7.c_str()), 0);
    EXPECT_EQ(lumiver::LanguageModuleAcceptable(kGermanV7.c_str()), 1);
    EXPECT_EQ(lumiver::platform::GlobalBlocksLive(), 0u);
}
#endif

TEST_F(LanguageChoice, StringsComeFromThePluginsOwnModuleUntilAChoice) {
    ASSERT_NE(layOut({}), nullptr);
    // A loaded language module does not count while no choice was made.
    void* german = LoadLibraryA(kGermanV7.c_str());
    ASSERT_NE(german, nullptr);
    lumiver::gState.languageModule = german;
    EXPECT_EQ(text(12), kEnglishNext);
    lumiver::gState.languageModule = nullptr;
    FreeLibrary(lumiver::platform::ToNative(german));

    const struct {
        std::uint16_t id;
        std::uint16_t size;
        std::string expected;
    } cases[] = {
        {11, 130, kEnglishPrev},
        {11, 32, kEnglishPrev},        // the text and its terminator, exactly
        {11, 31, "Jumps to the previous highligh"},
        {11, 10, "Jumps to "},
        {11, 2, "J"},
        {11, 1, "<none>"},             // room for the terminator alone
        {11, 0, "<none>"},
        {2, 130, "Lumiver"},
        {20, 130, "All Files"},
        {4, 130, "<none>"},            // in neither module
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " into " + std::to_string(c.size));
        EXPECT_EQ(text(c.id, c.size), c.expected);
    }
}

TEST(LanguageCandidatePath, ReplacesTheExtensionOfTheFileNameWithTheCode) {
#if defined(_WIN32)
    const std::string sep = "\\";
#else
    const std::string sep = "/";
#endif
    const std::string folder = sep + "plug_ins" + sep;
    // The longest path whose cut leaves room for the code and a terminator.
    const std::string longest = std::string(256 - 9, 'p') + sep + "lumiver.";
    const std::string tooLong = std::string(257 - 9, 'p') + sep + "lumiver.";
    const struct {
        const char* what;
        std::string path;
        std::vector<char> code;
        std::string candidate;  // empty: refused, the path stays
    } cases[] = {
        {"the extension is replaced", folder + "lumiver.api", locale_test::Text("DEU"), folder + "lumiver.DEU"},
        {"only the last extension", folder + "lumiver.x.api", locale_test::Text("FRA"), folder + "lumiver.x.FRA"},
        {"a name ending in a full stop", folder + "lumiver.", locale_test::Text("DEU"), folder + "lumiver.DEU"},
        {"a name without a full stop gets the code appended", folder + "lumiver", locale_test::Text("DEU"),
         folder + "lumiverDEU"},
        {"a full stop in a folder name is no extension", sep + "v7.0" + sep + "lumiver", locale_test::Text("DEU"),
         sep + "v7.0" + sep + "lumiverDEU"},
        {"lower case and digits", folder + "lumiver.api", locale_test::Text("d3u"), folder + "lumiver.d3u"},
        {"a cut path of 256 bytes", longest + "api", locale_test::Text("DEU"), longest + "DEU"},
        {"a cut path of 257 bytes", tooLong, locale_test::Text("DEU"), ""},
        {"two letters", folder + "lumiver.api", locale_test::Text("DE"), ""},
        {"four letters", folder + "lumiver.api", {'D', 'E', 'U', 'T'}, ""},
        {"a separator", folder + "lumiver.api", locale_test::Text(".." + sep.substr(0, 1)), ""},
        {"a blank", folder + "lumiver.api", locale_test::Text("D U"), ""},
        {"a letter beyond ASCII", folder + "lumiver.api", locale_test::Text("\xC4NU"), ""},
        {"the empty code", folder + "lumiver.api", locale_test::Text(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.path.size(), lumiver::kModulePathSize);
        char path[lumiver::kModulePathSize];
        std::memset(path, 0xCC, sizeof path);
        std::memcpy(path, c.path.c_str(), c.path.size() + 1);
        const Bool16 built = lumiver::LanguageCandidatePath(path, c.code.data());
        EXPECT_EQ(built, c.candidate.empty() ? 0 : 1);
        EXPECT_EQ(std::string(path), c.candidate.empty() ? c.path : c.candidate);
    }
}

}  // namespace
