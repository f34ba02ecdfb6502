/*
 * Lists the names a module file gives out by parsing its bytes, without loading the module.
 * ReadExports takes the whole file into an Image, picks ReadElf or ReadPe by the first bytes and
 * returns the table that reader fills; a file it cannot open, or one of neither format, comes back
 * with a text in error and read left false. Both readers follow offsets found in the file itself
 * and lean on Image, which answers a read past the end with 0 or an empty text.
 */
#include "exports.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumiver_view {
namespace {

// Little-endian fields at an offset, or nothing when the file is too short.
class Image {
public:
    explicit Image(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    bool has(std::uint64_t offset, std::uint64_t size) const {
        // The size is held against what is left after offset, since offset + size could wrap
        // around for a huge offset. In a file of 100 bytes, 4 bytes at 96 pass and 4 bytes at 97
        // do not.
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    std::uint64_t get(std::uint64_t offset, unsigned size) const {
        std::uint64_t value = 0;
        if (!has(offset, size)) return 0;
        // Goes from the highest byte down: the bytes 50 45 00 00 become 0, 0, 0x45 and then
        // 0x4550.
        for (unsigned i = size; i > 0; --i) value = value << 8 | bytes_[offset + i - 1];
        return value;
    }
    std::string text(std::uint64_t offset) const {
        std::string out;
        while (offset < bytes_.size() && bytes_[offset] != 0 && out.size() < 1024) out += static_cast<char>(bytes_[offset++]);
        return out;
    }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
};

// Defined global and weak symbols of the dynamic symbol table.
ExportTable ReadElf(const Image& image) {
    ExportTable table;
    const bool wide = image.get(4, 1) == 2;  // ELFCLASS64
    const std::uint64_t sections = image.get(wide ? 0x28 : 0x20, wide ? 8 : 4);
    const unsigned entrySize = static_cast<unsigned>(image.get(wide ? 0x3A : 0x2E, 2));
    const unsigned count = static_cast<unsigned>(image.get(wide ? 0x3C : 0x30, 2));
    if (sections == 0 || entrySize == 0) {
        table.error = "no section headers";
        return table;
    }
    // Reads one field of a section header, given its offset and size in the 32-bit and the 64-bit
    // layout.
    const auto field = [&](unsigned index, unsigned offset32, unsigned offset64, unsigned size32, unsigned size64) {
        return image.get(sections + std::uint64_t{index} * entrySize + (wide ? offset64 : offset32), wide ? size64 : size32);
    };
    for (unsigned i = 0; i < count; ++i) {
        if (field(i, 4, 4, 4, 4) != 11) continue;  // SHT_DYNSYM
        const std::uint64_t offset = field(i, 16, 24, 4, 8);
        const std::uint64_t size = field(i, 20, 32, 4, 8);
        const unsigned link = static_cast<unsigned>(field(i, 24, 40, 4, 4));
        const std::uint64_t symbolSize = field(i, 36, 56, 4, 8);
        const std::uint64_t strings = field(link, 16, 24, 4, 8);
        // An entry size of 0 would keep the loop below at one offset for ever.
        if (symbolSize == 0 || !image.has(offset, size)) break;
        for (std::uint64_t at = offset; at + symbolSize <= offset + size; at += symbolSize) {
            const std::uint64_t name = image.get(at, 4);
            const unsigned info = static_cast<unsigned>(image.get(at + (wide ? 4 : 12), 1));
            const unsigned sectionIndex = static_cast<unsigned>(image.get(at + (wide ? 6 : 14), 2));
            const unsigned binding = info >> 4;
            // Section index 0 marks a symbol the file needs from elsewhere. The binding is the
            // upper half of the info byte: 0x12 gives 1, global, and 0x22 gives 2, weak.
            if (name == 0 || sectionIndex == 0 || (binding != 1 && binding != 2)) continue;
            table.names.push_back(image.text(strings + name));
        }
        table.read = true;
        return table;
    }
    table.error = "no dynamic symbol table";
    return table;
}

// Names and ordinal-only entries of the export directory.
ExportTable ReadPe(const Image& image) {
    ExportTable table;
    const std::uint64_t pe = image.get(0x3C, 4);
    if (image.get(pe, 4) != 0x00004550) {
        table.error = "no PE header";
        return table;
    }
    const unsigned sectionCount = static_cast<unsigned>(image.get(pe + 6, 2));
    // The signature takes 4 bytes and the file header 20, so the optional header starts 24 bytes
    // on.
    const std::uint64_t optional = pe + 24;
    const std::uint64_t optionalSize = image.get(pe + 20, 2);
    const bool plus = image.get(optional, 2) == 0x20B;
    const std::uint64_t directory = image.get(optional + (plus ? 112 : 96), 4);
    const std::uint64_t sectionTable = optional + optionalSize;
    // Turns an address in the loaded image into an offset in the file. With a section at address
    // 0x1000 whose 0x200 bytes lie at 0x400, 0x1010 gives 0x410. An address in no section gives
    // the file's size, where reads yield 0.
    const auto fileOffset = [&](std::uint64_t rva) -> std::uint64_t {
        for (unsigned i = 0; i < sectionCount; ++i) {
            const std::uint64_t header = sectionTable + i * 40u;
            const std::uint64_t address = image.get(header + 12, 4);
            const std::uint64_t rawSize = image.get(header + 16, 4);
            if (rva >= address && rva < address + rawSize) return rva - address + image.get(header + 20, 4);
        }
        return image.size();
    };
    table.read = true;
    // A DLL without an export directory counts as read, with no names.
    if (directory == 0) return table;
    const std::uint64_t exports = fileOffset(directory);
    const std::uint64_t functions = image.get(exports + 20, 4);
    const std::uint64_t names = image.get(exports + 24, 4);
    const std::uint64_t nameTable = fileOffset(image.get(exports + 32, 4));
    // The name count comes from the file, so the loop is capped.
    for (std::uint64_t i = 0; i < names && i < 4096; ++i) {
        table.names.push_back(image.text(fileOffset(image.get(nameTable + i * 4, 4))));
    }
    if (functions > names) table.unnamed = static_cast<unsigned>(functions - names);
    return table;
}

}  // namespace

ExportTable ReadExports(const std::string& path) {
    std::error_code failure;
    std::ifstream file;
    // A folder opens as a stream on some systems, and then reads as nothing
    // a size can be had of.
    if (std::filesystem::is_regular_file(path, failure)) file.open(path, std::ios::binary);
    if (!file.is_open() || !file) {
        ExportTable table;
        table.error = "cannot read " + path;
        return table;
    }
    Image image(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
    if (image.get(0, 4) == 0x464C457F) return ReadElf(image);  // "\x7F" "ELF"
    if (image.get(0, 2) == 0x5A4D) return ReadPe(image);       // "MZ"
    ExportTable table;
    table.error = "neither an ELF shared object nor a PE DLL";
    return table;
}

}  // namespace lumiver_view
