// The Windows DLL read as a file: its export table names exactly PlugInMain,
// and it imports nothing but libraries every Windows system has, so that it
// stands alone beside the viewer.
#if defined(_WIN32)

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "lumiver_test.h"

namespace {

// Reads a DLL as plain bytes, without loading it, to learn what it exports and imports. The
// constructor takes in the file, and parse must succeed before the other queries mean anything,
// because it fills the section list and the two directory addresses they depend on. Each query
// turns a relative virtual address into a file position through the sections and reads from there.
// The tests then run these queries over the plug-in and both sample clients.
class PortableExecutable {
public:
    explicit PortableExecutable(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }

    bool parse() {
        if (bytes_.size() < 0x40 || u16(0) != 0x5A4D) return false;  // "MZ"
        std::uint32_t pe = u32(0x3C);
        if (pe + 24 > bytes_.size() || u32(pe) != 0x00004550) return false;  // "PE\0\0"
        std::uint16_t sections = u16(pe + 6);
        std::uint16_t optionalSize = u16(pe + 20);
        std::uint32_t optional = pe + 24;
        if (u16(optional) != 0x10B) return false;  // a 32-bit image
        // In a 32-bit optional header the data directories start at byte 96, eight bytes each:
        // exports first, imports second.
        exportRva_ = u32(optional + 96);
        importRva_ = u32(optional + 104);
        std::uint32_t table = optional + optionalSize;
        for (std::uint16_t i = 0; i < sections; ++i) {
            std::uint32_t s = table + 40u * i;
            // The fields are read out of file order to match Section: virtual address, virtual
            // size, then position in the file.
            sections_.push_back({u32(s + 12), u32(s + 8), u32(s + 20)});
        }
        return true;
    }

    std::vector<std::string> exportedNames() const {
        std::vector<std::string> names;
        if (exportRva_ == 0) return names;
        std::uint32_t dir = offset(exportRva_);
        std::uint32_t count = u32(dir + 24);
        std::uint32_t nameTable = offset(u32(dir + 32));
        for (std::uint32_t i = 0; i < count; ++i) names.push_back(text(offset(u32(nameTable + 4 * i))));
        return names;
    }

    // Counts functions rather than names, so an export that has only an ordinal shows here
    // although exportedNames misses it.
    std::uint32_t exportedFunctionCount() const {
        return exportRva_ == 0 ? 0 : u32(offset(exportRva_) + 20);
    }

    std::vector<std::string> importedLibraries() const {
        std::vector<std::string> names;
        // Descriptors are 20 bytes long and end at one whose name address is zero. Without an
        // import directory the first read already gives zero and the list is empty.
        for (std::uint32_t d = offset(importRva_); u32(d + 12) != 0; d += 20) {
            std::string name = text(offset(u32(d + 12)));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            names.push_back(name);
        }
        return names;
    }

private:
    struct Section {
        std::uint32_t rva, size, file;
    };
    // A read past the end gives zero instead of failing.
    std::uint16_t u16(std::uint32_t at) const {
        std::uint16_t v = 0;
        if (at + 2 <= bytes_.size()) std::memcpy(&v, &bytes_[at], 2);
        return v;
    }
    std::uint32_t u32(std::uint32_t at) const {
        std::uint32_t v = 0;
        if (at + 4 <= bytes_.size()) std::memcpy(&v, &bytes_[at], 4);
        return v;
    }
    // With a section at 0x1000 stored at 0x400, address 0x1010 gives 0x410. An address in no
    // section gives the file size, where numbers read as zero and text as empty.
    std::uint32_t offset(std::uint32_t rva) const {
        for (const Section& s : sections_) {
            if (rva >= s.rva && rva < s.rva + s.size) return rva - s.rva + s.file;
        }
        return static_cast<std::uint32_t>(bytes_.size());
    }
    std::string text(std::uint32_t at) const {
        std::string out;
        while (at < bytes_.size() && bytes_[at] != '\0') out += bytes_[at++];
        return out;
    }

    std::vector<char> bytes_;
    std::vector<Section> sections_;
    std::uint32_t exportRva_ = 0, importRva_ = 0;
};

// The plug-in and the sample clients in C++ and in C, which plug-in authors
// copy.
std::vector<std::string> PluginDlls() {
    return {lumiver_test::ModulePath(), lumiver_test::SampleModulePath(),
            lumiver_test::SampleCModulePath()};
}

TEST(WindowsDll, ExportsExactlyPlugInMain) {
    for (const std::string& path : PluginDlls()) {
        PortableExecutable dll(path);
        ASSERT_TRUE(dll.parse()) << "not a 32-bit PE image: " << path;
        EXPECT_EQ(dll.exportedNames(), std::vector<std::string>{"PlugInMain"}) << path;
        EXPECT_EQ(dll.exportedFunctionCount(), 1u) << path << ": no export by ordinal only";
    }
}

TEST(WindowsDll, ImportsOnlySystemLibraries) {
    const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "user32.dll", "version.dll"};
    for (const std::string& path : PluginDlls()) {
        PortableExecutable dll(path);
        ASSERT_TRUE(dll.parse()) << path;
        std::vector<std::string> imports = dll.importedLibraries();
        // An empty list would pass the loop below without checking a thing.
        EXPECT_FALSE(imports.empty()) << path;
        for (const std::string& name : imports) {
            EXPECT_TRUE(system.count(name) != 0) << path << " needs " << name << " beside it";
        }
    }
}

}  // namespace

#endif
