// The resources of the built module and of the built language resource
// modules, read the way the viewer and the plug-in read them: the string
// table, the description ids the viewer reads, and the version information.
// On Windows these are the system's own resource calls; elsewhere the
// platform stand-in's, which must serve the same data.
#include <cstring>
#include <string>
#include <vector>

#include "lumiver_test.h"
#include "platform/platform.h"
#include "test_control.h"
#include "shipped_languages.h"

namespace {

using lumiver::platform::ToNative;
using lumiver_test::HostTest;
using lumiver_test::kShippedLanguages;
using lumiver_test::LanguageModulePath;
using lumiver_test::NativePath;

// Reads one string of a loaded module through LoadStringA and checks that the count it returns is
// the length of what it wrote. An id without a string gives an empty text, which the scans below
// use as the sign of absence. The length check is an EXPECT, so the text is still returned after a
// mismatch.
std::string LoadText(void* module, unsigned id, int size = 300) {
    // Beyond the buffer given, a terminator of the test's own.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\x7F');
    // For a size of 300 the vector holds 301 bytes and the call is told of 300, so strlen stops
    // inside the vector even if the call writes no terminator. The filler is not zero, so a call
    // that writes nothing shows a length of 300 against a count of 0 instead of passing as empty.
    buffer.back() = '\0';
    int count = LoadStringA(ToNative(module), id, buffer.data(), size);
    EXPECT_EQ(static_cast<std::size_t>(count), std::strlen(buffer.data())) << "id " << id;
    return buffer.data();
}

// Each word packs two 16-bit parts, the more significant one in the high half: ms 0x00070002 with
// ls 0x00010000 is version 7.2.1.0.
struct FileVersion {
    bool found = false;
    std::uint32_t ms = 0, ls = 0;
};

// Takes the usual three steps: ask for the size, read the block, look up the fixed part. A failure
// at any of them returns with found still false, so a caller must look at found before it trusts
// the zeros in ms and ls.
FileVersion ReadFileVersion(const std::string& path) {
    FileVersion out;
    lumiver::platform::Dword handle = 0;
    lumiver::platform::Dword size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return out;
    std::vector<char> block(size);
    if (GetFileVersionInfoA(path.c_str(), 0, size, block.data()) == 0) return out;
    void* info = nullptr;
    unsigned length = 0;
    // The single backslash names the root of the version block, where the fixed information lies.
    // The pointer handed back leads into the block, so the two words are copied out before the
    // vector is destroyed.
    if (VerQueryValueA(block.data(), "\\", &info, &length) == 0) return out;
    EXPECT_EQ(length, sizeof(lumiver::platform::FixedFileInfo));
    const auto* fixed = static_cast<const lumiver::platform::FixedFileInfo*>(info);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    out.found = true;
    out.ms = fixed->dwFileVersionMS;
    out.ls = fixed->dwFileVersionLS;
    return out;
}

using ModuleResources = lumiver_test::ModuleTest;

TEST_F(ModuleResources, TheStringTableHoldsEveryTextAndNoOther) {
    const struct {
        unsigned id;
        const char* text;
    } strings[] = {
        {0, "B10"},
        {1, "ENU"},
        {2, "Lumiver"},
        {3, "The Orvanne Lumiver plug-in allows users to see search highlights from web searches in PDF files in "
            "their web browser."},
        {7, "Plug-ins required for loading: TQN"},
        {10, "Orvanne Lumiver Plug-In Version 7.0.0"},
        {11, "Jumps to the previous highlight"},
        {12, "Jumps to the next highlight"},
        {13, "Yes"},
        {14, "No"},
        {15, "The highlights for this document may be incorrect because of incompatible version of Orvanne. "
             "Display highlights anyway?"},
        {20, "All Files"},
    };
    // The scan covers the gaps as well as the listed ids: an id that is not in the table above,
    // such as 4 or 16, must load as empty. A string added to the module within 0 to 40 therefore
    // has to be added to the table too.
    for (unsigned id = 0; id <= 40; ++id) {
        const char* expected = "";
        for (const auto& s : strings) {
            if (s.id == id) expected = s.text;
        }
        EXPECT_EQ(LoadText(module->instance(), id), expected) << "string " << id;
    }
}

// The size includes the terminator: a size of 10 leaves nine characters, "Jumps to " with its
// final space. The whole text has 31 characters, so 31 loses the last letter and 32 is the first
// size that holds it all.
TEST_F(ModuleResources, LoadStringCutsToTheBufferAndCountsWhatItCopied) {
    const struct {
        int size;
        const char* text;
    } cases[] = {
        {1, ""}, {2, "J"}, {10, "Jumps to "}, {31, "Jumps to the previous highligh"},
        {32, "Jumps to the previous highlight"}, {130, "Jumps to the previous highlight"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadText(module->instance(), 11, c.size), c.text) << "size " << c.size;
    }
}

TEST_F(ModuleResources, TheDescriptionIdsAreTwelveWords) {
    void* instance = module->instance();
    auto resource = FindResourceA(ToNative(instance), "ID_ABOUT_DATA", "ABBX");
    ASSERT_NE(resource, nullptr);
    // The size is asserted before the copy, since memcpy takes 24 bytes, twelve words of two
    // bytes, whatever the resource really holds.
    ASSERT_EQ(SizeofResource(ToNative(instance), resource), 24u);
    auto loaded = LoadResource(ToNative(instance), resource);
    ASSERT_NE(loaded, nullptr);
    const void* data = LockResource(loaded);
    ASSERT_NE(data, nullptr);
    std::uint16_t ids[12];
    std::memcpy(ids, data, sizeof ids);
    EXPECT_EQ(std::vector<std::uint16_t>(ids, ids + 12),
              (std::vector<std::uint16_t>{2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19}));
    // The name alone does not find the resource: the same name under another type must give
    // nothing.
    EXPECT_EQ(FindResourceA(ToNative(instance), "ID_ABOUT_DATA", "ABBY"), nullptr);
}

TEST_F(ModuleResources, TheIconsAre122To125EachSixteenBySixteen) {
    std::vector<unsigned> found;
    // Scanning well past the expected ids lets the final comparison catch an additional icon as
    // well as a lacking one. Each icon is destroyed before the next is loaded, which is why the
    // live count inside the loop is 1 every time.
    for (unsigned id = 1; id <= 300; ++id) {
        // Width and height of 0 without the default-size flag ask for the icon at its own size, so
        // the 16 by 16 checked below comes from the resource and not from the request.
        void* icon = LoadImageA(ToNative(module->instance()), lumiver::platform::IntResource(
                                    static_cast<std::uint16_t>(id)), IMAGE_ICON, 0, 0, 0);
        if (icon == nullptr) continue;
        found.push_back(id);
        int width = 0;
        int height = 0;
        EXPECT_TRUE(lumiver_test::IconSize(icon, &width, &height)) << "icon " << id;
        EXPECT_EQ(width, 16) << "icon " << id;
        EXPECT_EQ(height, 16) << "icon " << id;
#if !defined(_WIN32)
        // Made by the stand-in linked into this program, reported to the
        // viewer as an icon of the module it was read from.
        const orvhost::Host::LiveIcon* live = host.liveIcon(icon);
        ASSERT_NE(live, nullptr) << "icon " << id;
        EXPECT_EQ(live->module, module->instance());
        EXPECT_EQ(live->id, id);
        EXPECT_EQ(live->width, 16);
        EXPECT_EQ(live->height, 16);
        EXPECT_EQ(host.liveIcons(module->instance()), 1u);
#endif
        EXPECT_NE(DestroyIcon(static_cast<lumiver::platform::IconNative>(icon)), 0) << "icon " << id;
        // The size query doubles as a test of life: it has to fail once the icon is destroyed.
        EXPECT_FALSE(lumiver_test::IconSize(icon, &width, &height)) << "icon " << id << " is gone";
    }
    EXPECT_EQ(found, (std::vector<unsigned>{122, 123, 124, 125}));
#if !defined(_WIN32)
    EXPECT_EQ(lumiver::platform::IconsLive(), 0u);
    EXPECT_EQ(host.liveIcons(), 0u);
#endif
}

TEST(ModuleVersions, EachModuleCarriesItsFileVersion) {
    struct Case {
        std::string path;
        std::uint32_t ms, ls;
    };
    std::vector<Case> cases = {
        {lumiver_test::ModulePath(), 0x00070000u, 0x00000000u},
        {NativePath(LUMIVER_LANGUAGE_DEU_V7), 0x00070002u, 0x00010000u},
        {NativePath(LUMIVER_LANGUAGE_DEU_V6), 0x00060009u, 0x00000000u},
        {NativePath(LUMIVER_LANGUAGE_DEU_V8), 0x00080000u, 0x00000000u},
    };
    // The shipped language modules are 7.0.0, as the plug-in is.
    for (const auto& language : kShippedLanguages) {
        cases.push_back({LanguageModulePath(language.code), 0x00070000u, 0x00000000u});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileVersion version = ReadFileVersion(c.path);
        // Stops the test at the first module without version information, since comparing the
        // zeros of an unfilled result would say nothing.
        ASSERT_TRUE(version.found);
        EXPECT_EQ(version.ms, c.ms);
        EXPECT_EQ(version.ls, c.ls);
    }
    // An existing file without version information takes the early return, which shows that found
    // depends on the content and not just on the path.
    EXPECT_FALSE(ReadFileVersion(NativePath(LUMIVER_SOURCE_DIR "/README.md")).found);
}

TEST(LanguageResourceModules, CarryTheTranslatedTextsAndLackThePrevTooltip) {
    const std::string path = NativePath(LUMIVER_LANGUAGE_DEU_V7);
    void* german = LoadLibraryA(path.c_str());
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(LoadText(german, 1), "DEU");
    // This module has no string 11, and the lack shows as an empty text, not as a fallback to the
    // plug-in's English one.
    EXPECT_EQ(LoadText(german, 11), "");
    EXPECT_EQ(LoadText(german, 12), "Springt zur naechsten Markierung");
    EXPECT_EQ(LoadText(german, 13), "Ja");
    EXPECT_EQ(LoadText(german, 14), "Nein");
    // Loading it again answers the same module.
    void* again = LoadLibraryA(path.c_str());
    EXPECT_EQ(again, german);
    // The system counts loads per module, so the two successful loads need two calls of
    // FreeLibrary although both handles are equal.
    EXPECT_NE(FreeLibrary(ToNative(again)), 0);
    EXPECT_NE(FreeLibrary(ToNative(german)), 0);
    EXPECT_EQ(LoadLibraryA(NativePath(LUMIVER_SOURCE_DIR "/README.md").c_str()), nullptr);
}

// A shipped language module, loaded as the plug-in loads it, and given back.
class ShippedModule {
public:
    // A failed load leaves a null handle and raises no error here, so each user asserts get()
    // before reading from the module.
    explicit ShippedModule(const std::string& code) : module_(LoadLibraryA(LanguageModulePath(code).c_str())) {}
    // Runs also when a failed ASSERT leaves the test early, so the load is given back on every
    // path.
    ~ShippedModule() {
        if (module_ != nullptr) FreeLibrary(ToNative(module_));
    }
    // A copy would hold the same handle and free it a second time for a single load.
    ShippedModule(const ShippedModule&) = delete;
    ShippedModule& operator=(const ShippedModule&) = delete;
    void* get() const { return module_; }

private:
    void* module_;
};

// Far beyond the highest id of the plug-in's table, so that a string a
// language module has and the plug-in lacks is seen too.
constexpr unsigned kScannedIds = 1024;
// Must stay larger than the longest text, because texts read at this size stand for the uncut ones
// in the comparisons below.
constexpr int kWholeText = 1024;

TEST_F(ModuleResources, EachShippedLanguageHasEveryStringOfThePluginTranslated) {
    void* plugin = module->instance();
    // The version line of every module names the version the plug-in's
    // file carries.
    const FileVersion pluginVersion = ReadFileVersion(lumiver_test::ModulePath());
    ASSERT_TRUE(pluginVersion.found);
    // For ms 0x00070000 and ls 0 this gives "7.0.0"; the fourth part, the low half of ls, is left
    // out. The searches put a space in front so that "17.0.0" would not match.
    const std::string version = std::to_string(pluginVersion.ms >> 16) + "." +
                                std::to_string(pluginVersion.ms & 0xFFFFu) + "." +
                                std::to_string(pluginVersion.ls >> 16);
    EXPECT_NE(LoadText(plugin, 10).find(" " + version), std::string::npos) << version;
    for (const auto& language : kShippedLanguages) {
        SCOPED_TRACE(language.code);
        ShippedModule translated(language.code);
        ASSERT_NE(translated.get(), nullptr);
        unsigned count = 0;
        for (unsigned id = 0; id < kScannedIds; ++id) {
            const std::string english = LoadText(plugin, id, kWholeText);
            const std::string text = LoadText(translated.get(), id, kWholeText);
            // The plug-in's own table decides what is expected: where it has no text the
            // translation must have none either, and where it has one the translation must be
            // present.
            if (english.empty()) {
                EXPECT_EQ(text, "") << "string " << id << " is not one of the plug-in's";
                continue;
            }
            ++count;
            EXPECT_NE(text, "") << "string " << id;
            // Some texts are rightly the same in both languages; SameAsEnglish lists those by
            // language and id, and they need only be present.
            if (!lumiver_test::SameAsEnglish(language.code, id)) {
                EXPECT_NE(text, english) << "string " << id << " is not translated";
            }
        }
        // Counts the plug-in's strings, the same twelve as in the table test above, so the loop
        // cannot pass by skipping everything.
        EXPECT_EQ(count, 12u);
        EXPECT_EQ(LoadText(translated.get(), 1), language.code);
        EXPECT_NE(LoadText(translated.get(), 10).find(" " + version), std::string::npos) << version;
    }
}

TEST(ShippedLanguages, TheTextsAreWhatAReaderOfTheLanguageSeesAndFitTheirBuffers) {
    // The plug-in loads the tooltips into 130 characters, the question's
    // buttons into 20 and its message into 256: a longer translation would
    // be cut.
    const struct {
        unsigned id;
        int size;
    } buffers[] = {{11, 130}, {12, 130}, {13, 20}, {14, 20}, {15, 256}};
    for (const auto& language : kShippedLanguages) {
        SCOPED_TRACE(language.code);
        ShippedModule translated(language.code);
        ASSERT_NE(translated.get(), nullptr);
        EXPECT_EQ(LoadText(translated.get(), 11), language.prevTooltip);
        EXPECT_EQ(LoadText(translated.get(), 12), language.nextTooltip);
        EXPECT_EQ(LoadText(translated.get(), 13), language.yes);
        EXPECT_EQ(LoadText(translated.get(), 14), language.no);
        for (const auto& b : buffers) {
            // The two reads agree only if the text and its terminator fit: a button text of 19
            // characters fits in 20, while one of 20 loses its last character.
            EXPECT_EQ(LoadText(translated.get(), b.id, b.size), LoadText(translated.get(), b.id, kWholeText))
                << "string " << b.id << " in " << b.size << " characters";
        }
    }
}

TEST(ShippedLanguages, CarryTheDescriptionIdsOfThePlugin) {
    for (const auto& language : kShippedLanguages) {
        SCOPED_TRACE(language.code);
        ShippedModule translated(language.code);
        ASSERT_NE(translated.get(), nullptr);
        auto module = ToNative(translated.get());
        auto resource = FindResourceA(module, "ID_ABOUT_DATA", "ABBX");
        ASSERT_NE(resource, nullptr);
        ASSERT_EQ(SizeofResource(module, resource), 24u);
        // The data belongs to the loaded module, so it is copied and compared while the
        // ShippedModule of this round is still alive.
        const void* data = LockResource(LoadResource(module, resource));
        ASSERT_NE(data, nullptr);
        std::uint16_t ids[12];
        std::memcpy(ids, data, sizeof ids);
        EXPECT_EQ(std::vector<std::uint16_t>(ids, ids + 12),
                  (std::vector<std::uint16_t>{2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19}));
    }
}

#if defined(_WIN32)
// The resources hold UTF-16; every text must have a form in code page 1252,
// or a system of these languages shows a question mark in its place.
TEST(ShippedLanguages, EveryTextIsWrittenInCodePage1252) {
    for (const auto& language : kShippedLanguages) {
        SCOPED_TRACE(language.code);
        ShippedModule translated(language.code);
        ASSERT_NE(translated.get(), nullptr);
        for (unsigned id = 0; id < kScannedIds; ++id) {
            wchar_t wide[kWholeText];
            // A result of 0 means the module has no string with this id; there is nothing to
            // convert.
            if (LoadStringW(ToNative(translated.get()), id, wide, kWholeText) <= 0) continue;
            char narrow[4 * kWholeText];
            BOOL usedDefault = FALSE;
            // Without WC_NO_BEST_FIT_CHARS a character that the code page lacks could be replaced
            // by a similar one without setting usedDefault. The length of -1 converts up to and
            // including the terminator, so success is at least 1 and 0 means failure.
            EXPECT_GT(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, wide, -1, narrow, sizeof narrow, nullptr,
                                          &usedDefault),
                      0);
            EXPECT_FALSE(usedDefault) << "string " << id;
        }
    }
}
#endif

}  // namespace
