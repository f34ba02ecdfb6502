// How a module carries its resources outside Windows, where no loader knows
// resource sections: one ELF note, written by resources/resource_note.h from
// the same resource list that the Windows resource script compiles, and read
// by the platform stand-in. An allocated note lands in a PT_NOTE segment, so
// it can be found both in a loaded module's memory and in a file on disk
// without loading it (as Windows reads version information).
//
// The note's descriptor:
//   std::uint32_t entryCount;
//   ResourceEntry entries[entryCount];
//   data, addressed by offsets from the start of the descriptor.
// Every number is in the machine's own byte order: the module is built for
// the machine that reads it.
#pragma once

#include <cstdint>

namespace lumiver::platform {

inline constexpr char kResourceNoteName[] = "Lumiver";  // with its NUL: 8 bytes
inline constexpr std::uint32_t kResourceNoteNameSize = sizeof kResourceNoteName;
inline constexpr std::uint32_t kResourceNoteType = 0x5253524Cu;

enum ResourceKind : std::uint32_t {
    // A string of the string table: id is the string id, data its text
    // without a terminator.
    ResourceKindString = 6,
    // An icon: id is the icon's id, data the whole icon file (a directory
    // of images, each a bitmap with its colour table and mask).
    ResourceKindIcon = 14,
    // The fixed file information: data is one FixedFileInfo record.
    ResourceKindVersion = 16,
    // A resource named by a type and a name text: data is its payload.
    ResourceKindNamed = 0x100,
};

struct ResourceEntry {
    std::uint32_t kind;
    std::uint32_t id;          // string or icon id; 0 for the other kinds
    std::uint32_t offset;      // of the data
    std::uint32_t size;        // of the data in bytes
    std::uint32_t typeOffset;  // ResourceKindNamed: NUL-terminated type text
    std::uint32_t nameOffset;  // ResourceKindNamed: NUL-terminated name text
};
static_assert(sizeof(ResourceEntry) == 24);

// The fixed part of a version resource, laid out as Windows lays it out.
struct FixedFileInfo {
    std::uint32_t dwSignature;  // kFixedFileInfoSignature
    std::uint32_t dwStrucVersion;
    std::uint32_t dwFileVersionMS;  // major << 16 | minor
    std::uint32_t dwFileVersionLS;  // patch << 16 | build
    std::uint32_t dwProductVersionMS;
    std::uint32_t dwProductVersionLS;
    std::uint32_t dwFileFlagsMask;
    std::uint32_t dwFileFlags;
    std::uint32_t dwFileOS;
    std::uint32_t dwFileType;
    std::uint32_t dwFileSubtype;
    std::uint32_t dwFileDateMS;
    std::uint32_t dwFileDateLS;
};
static_assert(sizeof(FixedFileInfo) == 52);

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;

// The start of an icon file: a directory header, then one entry per image.
struct IconDirectory {
    std::uint16_t reserved;  // 0
    std::uint16_t type;      // 1 for icons
    std::uint16_t count;
};
static_assert(sizeof(IconDirectory) == 6);
struct IconDirectoryEntry {
    std::uint8_t width;  // 0 stands for 256
    std::uint8_t height;
    std::uint8_t colorCount;  // 0 for 256 colours or more
    std::uint8_t reserved;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t bytesInRes;
    std::uint32_t imageOffset;  // from the start of the file
};
static_assert(sizeof(IconDirectoryEntry) == 16);

}  // namespace lumiver::platform
