// The release zip as an administrator gets it (LUMIVER_PACKAGE_WORK/first.zip,
// made by check_package.cmake with the time LUMIVER_PACKAGE_EPOCH) and its
// files as installed (extracted into LUMIVER_PACKAGE_WORK/installed), read
// the way Windows and the plug-in read them. Windows only.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lumiver_test.h"
#include "platform/platform.h"
#include "shipped_languages.h"

namespace {

namespace fs = std::filesystem;
using lumiver_test::NativePath;

// Empty when the variable is unset, which SetUp turns into a failure before a test body runs; the
// null check keeps a null pointer from reaching NativePath.
fs::path Work() {
    const char* folder = std::getenv("LUMIVER_PACKAGE_WORK");
    return folder != nullptr ? fs::path(NativePath(folder)) : fs::path();
}

fs::path PackageFolder() { return Work() / "installed"; }

// Binary mode keeps CR LF pairs as they are stored, which the check of the line ends in
// INSTALL.txt relies on. A file that cannot be opened gives an empty vector, so the callers assert
// on the size before they look at the content.
std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts a little-endian field together, lowest byte first: the bytes 4D 5A give 0x4D | 0x5A << 8 =
// 0x5A4D. Bytes past the end count as zero, so a wrong offset fails a signature check instead of
// reading outside the vector. The width must not exceed 4, the size of the result.
std::uint32_t Read(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// A missing string leaves the buffer empty, so it cannot be told from an empty one; the
// translation test takes both as "not there". Text beyond 1023 characters comes back cut.
std::string LoadText(HMODULE module, unsigned id) {
    char buffer[1024] = {};
    LoadStringA(module, id, buffer, sizeof buffer);
    return buffer;
}

// The modules of the package: lumiver.dll and the language modules.
std::vector<fs::path> Modules() {
    std::vector<fs::path> out;
    for (const fs::directory_entry& entry : fs::directory_iterator(PackageFolder())) {
        // stem() drops the last extension, so lumiver.dll and a module with a language code as its
        // extension both match, while INSTALL.txt does not. Directory order is unspecified, and
        // the callers do not depend on it.
        if (entry.path().stem() == "lumiver") out.push_back(entry.path());
    }
    return out;
}

class Package : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The work folder is checked first,
    // because with an empty Work() the path below would mean "installed" in the current directory.
    void SetUp() override {
        ASSERT_FALSE(Work().empty()) << "LUMIVER_PACKAGE_WORK names no folder";
        ASSERT_TRUE(fs::is_regular_file(PackageFolder() / "lumiver.dll"));
    }
};

// What the zip's central directory says of each file: nothing of the
// machine or the moment it was made on (no owner, no extra times, no mode
// but 644, the one given time), so the same files make the same zip.
TEST_F(Package, TheZipStoresOnlyTheGivenTimeAndNothingOfTheMachine) {
    const char* epochText = std::getenv("LUMIVER_PACKAGE_EPOCH");
    ASSERT_NE(epochText, nullptr);
    const std::time_t epoch = static_cast<std::time_t>(std::atoll(epochText));
    // Broken down in UTC, so the expected stamp does not change with the time zone of the machine
    // that runs the test.
    const std::tm* utc = std::gmtime(&epoch);
    ASSERT_NE(utc, nullptr);
    // DOS date: years since 1980 from bit 9, the month from 1 at bit 5, the day below. tm_year
    // counts from 1900 and tm_mon from 0, so tm_year 100, tm_mon 0, tm_mday 1 give 20 << 9 | 1 <<
    // 5 | 1 = 0x2821.
    const std::uint32_t dosDate =
        static_cast<std::uint32_t>(((utc->tm_year - 80) << 9) | ((utc->tm_mon + 1) << 5) | utc->tm_mday);
    // Seconds are stored in steps of two to fit five bits: 13:45:31 becomes 13 << 11 | 45 << 5 |
    // 15 = 0x6DAF, and second 30 gives the same value.
    const std::uint32_t dosTime =
        static_cast<std::uint32_t>((utc->tm_hour << 11) | (utc->tm_min << 5) | (utc->tm_sec / 2));

    const std::vector<unsigned char> zip = ReadAll(Work() / "first.zip");
    // Must come before the subtraction below: the size is unsigned, and a file shorter than the
    // 22-byte end record would wrap to a huge offset.
    ASSERT_GT(zip.size(), 22u);
    // The end-of-central-directory record closes the file (no comment).
    const std::size_t end = zip.size() - 22;
    ASSERT_EQ(Read(zip, end, 4), 0x06054B50u);
    const std::uint32_t entries = Read(zip, end + 10, 2);
    // The six modules that the next test counts, and INSTALL.txt.
    EXPECT_EQ(entries, 7u);
    std::size_t at = Read(zip, end + 16, 4);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Fatal, since a wrong signature means the walk has lost its place and the lengths read
        // next would be meaningless.
        ASSERT_EQ(Read(zip, at, 4), 0x02014B50u) << "entry " << i;
        const std::uint32_t nameLength = Read(zip, at + 28, 2);
        const std::uint32_t extraLength = Read(zip, at + 30, 2);
        const std::uint32_t commentLength = Read(zip, at + 32, 2);
        const std::string name(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                               zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameLength));
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(zip, at + 12, 2), dosTime);
        EXPECT_EQ(Read(zip, at + 14, 2), dosDate);
        EXPECT_EQ(extraLength, 0u) << "no owner, no extra times";
        // The upper half of the external attributes holds the Unix mode; octal 0100000 marks a
        // regular file and 0644 its permissions.
        EXPECT_EQ(Read(zip, at + 38, 4) >> 16, 0100644u) << "a plain file, mode 644";
        // A header is 46 fixed bytes and three variable fields, so an entry named lumiver.dll with
        // no extra field or comment moves the offset by 46 + 11 = 57.
        at += 46 + nameLength + extraLength + commentLength;
    }
}

TEST_F(Package, EveryModuleIsA32BitWindowsDllOfFileVersion700) {
    std::vector<fs::path> modules = Modules();
    EXPECT_EQ(modules.size(), 6u);
    for (const fs::path& path : modules) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<unsigned char> bytes = ReadAll(path);
        ASSERT_GT(bytes.size(), 0x200u);
        EXPECT_EQ(Read(bytes, 0, 2), 0x5A4Du) << "MZ";
        // The DOS header keeps the offset of the PE signature at 0x3C. The 20-byte file header
        // follows the 4-byte signature, which puts the optional header at pe + 24.
        const std::uint32_t pe = Read(bytes, 0x3C, 4);
        EXPECT_EQ(Read(bytes, pe, 4), 0x00004550u) << "PE signature";
        EXPECT_EQ(Read(bytes, pe + 4, 2), 0x014Cu) << "machine: 32-bit x86";
        EXPECT_NE(Read(bytes, pe + 22, 2) & 0x2000u, 0u) << "a DLL";
        EXPECT_EQ(Read(bytes, pe + 24, 2), 0x010Bu) << "a 32-bit optional header";

        const std::string file = path.string();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<char> block(size);
        ASSERT_NE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()), 0);
        void* info = nullptr;
        UINT length = 0;
        // The root block is the fixed version record. The pointer it gives leads into block, which
        // must therefore outlive the reads below.
        ASSERT_NE(VerQueryValueA(block.data(), "\\", &info, &length), 0);
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info);
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00070000u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0u);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00070000u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    }
}

TEST_F(Package, EachLanguageModuleHasEveryStringOfThePluginsTableTranslated) {
    const std::string pluginPath = (PackageFolder() / "lumiver.dll").string();
    // Mapped as data, the plug-in gives its strings without its entry point being run.
    HMODULE plugin = LoadLibraryExA(pluginPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(plugin, nullptr);
    unsigned languages = 0;
    for (const fs::path& path : Modules()) {
        const std::string code = path.extension().string().substr(1);
        if (code == "dll") continue;
        SCOPED_TRACE(code);
        ++languages;
        // As the plug-in loads it.
        HMODULE translated = LoadLibraryA(path.string().c_str());
        ASSERT_NE(translated, nullptr);
        EXPECT_EQ(LoadText(translated, 1), code) << "the module's own language code";
        for (unsigned id = 0; id < 1024; ++id) {
            const std::string english = LoadText(plugin, id);
            const std::string text = LoadText(translated, id);
            // Checked in both directions: a string the plug-in lacks must be absent here too, and
            // one it has must be present.
            if (english.empty()) {
                EXPECT_EQ(text, "") << "string " << id << " is not one of the plug-in's";
            } else {
                EXPECT_NE(text, "") << "string " << id;
                if (!lumiver_test::SameAsEnglish(code, id)) {
                    EXPECT_NE(text, english) << "string " << id << " is not translated";
                }
            }
        }
        FreeLibrary(translated);
    }
    // Keeps the test from passing without having compared a single module.
    EXPECT_EQ(languages, 5u);
    FreeLibrary(plugin);
}

TEST_F(Package, TheInstallTextNamesEveryFileAndTheVersionTheDllCarries) {
    const std::vector<unsigned char> bytes = ReadAll(PackageFolder() / "INSTALL.txt");
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(text.empty());
    // Looks at the byte before each LF; at > 0 guards the index when the file begins with one.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line that does not end in CR LF, at byte " << at;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(PackageFolder())) {
        EXPECT_NE(text.find(entry.path().filename().string()), std::string::npos) << entry.path().filename();
    }
    EXPECT_NE(text.find("Installing"), std::string::npos);
    // The version lumiver.dll carries, as its three numbers.
    const std::string dll = (PackageFolder() / "lumiver.dll").string();
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeA(dll.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_NE(GetFileVersionInfoA(dll.c_str(), 0, static_cast<DWORD>(block.size()), block.data()), 0);
    void* info = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueA(block.data(), "\\", &info, &length), 0);
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info);
    // 0x00070000 and 0 give "7.0.0"; the fourth number of the file version is left out.
    const std::string version = std::to_string(fixed->dwFileVersionMS >> 16) + "." +
                                std::to_string(fixed->dwFileVersionMS & 0xFFFF) + "." +
                                std::to_string(fixed->dwFileVersionLS >> 16);
    EXPECT_NE(text.find("Lumiver " + version + " for the Orvanne viewer"), std::string::npos) << version;
    EXPECT_NE(text.find("the file version is " + version), std::string::npos) << version;
    // The validator's zip, by the name scripts/package gives it, and the
    // command that checks the installed DLL with the program it holds.
    EXPECT_NE(text.find("lumiver-" + version + "-win32-check.zip"), std::string::npos) << version;
    EXPECT_NE(text.find("lumiver-view.exe check \"<plug-in folder>\\lumiver.dll\""), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(Work() / "checker" / "lumiver-view.exe"));
}

}  // namespace
