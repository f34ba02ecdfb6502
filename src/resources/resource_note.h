// Lays out a module's resource list as the resource note of
// platform/resource_format.h, at compile time. The including file first
// includes its resource list (the LUMIVER_RESOURCE_ macros of
// resources/lumiver_resources.h); resources/resource_script.rci compiles the
// same list for Windows. Included once per module, outside Windows.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/resource_format.h"
#include "resources/resource_common.h"
#if defined(LUMIVER_RESOURCE_ICONS)
#include "icon_data.h"  // generated from the pixel maps (resources/icons/make_icons.py)
#endif

namespace {

namespace note {

using lumiver::platform::ResourceEntry;

// The view takes its length from the literal up to the first zero byte, so the terminator is
// neither counted nor copied into the note.
struct StringResource {
    std::uint32_t id;
    std::string_view text;
};

// The trailing comma lets the expansions follow one another as array elements: X(0, "B10") becomes
// StringResource{0, "B10"}, and so on.
#define LUMIVER_NOTE_STRING(id, text) StringResource{id, text},
constexpr StringResource kStrings[] = {LUMIVER_RESOURCE_STRINGS(LUMIVER_NOTE_STRING)};
#undef LUMIVER_NOTE_STRING

#if defined(LUMIVER_RESOURCE_ABOUT_IDS)
// Brace initialisation makes an id above 0xFFFF a compile error instead of silently cutting it to
// 16 bits.
constexpr std::uint16_t kAboutIds[] = {LUMIVER_RESOURCE_ABOUT_IDS};
// LUMIVER_RC_TEXT expands its argument before quoting it, so this is "ABBX" and not the macro's
// own name.
constexpr std::string_view kAboutType = LUMIVER_RC_TEXT(LUMIVER_RESOURCE_ABOUT_TYPE);
constexpr std::string_view kAboutName = LUMIVER_RC_TEXT(LUMIVER_RESOURCE_ABOUT_NAME);
// Must equal the number of named entries BuildDescriptor adds, because kEntryCount and the start
// of the data depend on it.
constexpr std::size_t kNamedCount = 1;
#else
constexpr std::size_t kNamedCount = 0;
#endif

struct IconResource {
    std::uint32_t id;
    std::span<const unsigned char> bytes;  // the whole icon file
};

#if defined(LUMIVER_RESOURCE_ICONS)
// Each icon needs a named array of its own, as IconResource holds only a span and the bytes must
// live somewhere it can point to.
#define LUMIVER_NOTE_ICON_BYTES(id, name) \
    constexpr unsigned char kIconBytes_##name[] = {LUMIVER_ICON_BYTES_##name};
LUMIVER_RESOURCE_ICONS(LUMIVER_NOTE_ICON_BYTES)
#undef LUMIVER_NOTE_ICON_BYTES
#define LUMIVER_NOTE_ICON(id, name) \
    IconResource{id, kIconBytes_##name},
constexpr IconResource kIcons[] = {LUMIVER_RESOURCE_ICONS(LUMIVER_NOTE_ICON)};
#undef LUMIVER_NOTE_ICON
#else
// A plain array cannot have zero elements; the empty std::array still works with std::size and the
// range loops below.
constexpr std::array<IconResource, 0> kIcons{};
#endif

// Two 16-bit halves, major above minor: 7.0 gives 0x00070000. A minor number above 0xFFFF would
// run into the major one.
constexpr std::uint32_t kFileVersionMS =
    (LUMIVER_RESOURCE_VERSION_MAJOR << 16) | LUMIVER_RESOURCE_VERSION_MINOR;
constexpr std::uint32_t kFileVersionLS =
    (LUMIVER_RESOURCE_VERSION_PATCH << 16) | LUMIVER_RESOURCE_VERSION_BUILD;

// The fields of the fixed file information, in order.
constexpr std::uint32_t kFixedInfo[] = {
    lumiver::platform::kFixedFileInfoSignature,
    0x00010000u,  // structure version 1.0
    kFileVersionMS,
    kFileVersionLS,
    kFileVersionMS,  // the product version is the file version
    kFileVersionLS,
    LUMIVER_RC_FILE_FLAGS_MASK,
    LUMIVER_RC_FILE_FLAGS,
    LUMIVER_RC_FILE_OS,
    LUMIVER_RC_FILE_TYPE,
    LUMIVER_RC_FILE_SUBTYPE,
    0,  // no file date
    0,
};
// Catches a missing or surplus word, but not two words in the wrong order.
static_assert(sizeof kFixedInfo == sizeof(lumiver::platform::FixedFileInfo));

// The version text of the list must say what its numbers say.
constexpr bool VersionTextMatches(std::string_view text) {
    // The build number is left out, since the text has three parts only.
    const std::uint32_t parts[] = {LUMIVER_RESOURCE_VERSION_MAJOR, LUMIVER_RESOURCE_VERSION_MINOR,
                                   LUMIVER_RESOURCE_VERSION_PATCH};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        // The digit count is needed because an empty part also leaves value at 0: without it
        // "7..0" would pass for 7.0.0.
        if (digits == 0 || value != parts[i]) return false;
    }
    // Anything after the third number, as in "7.0.0b", makes the match fail.
    return at == text.size();
}
static_assert(VersionTextMatches(LUMIVER_RESOURCE_VERSION_TEXT));

// Compares each id with those after it, so every pair is met once; the range check keeps ids
// within 16 bits although the field is wider.
constexpr bool StringIdsDistinct() {
    for (std::size_t i = 0; i < std::size(kStrings); ++i) {
        if (kStrings[i].id > 0xFFFFu) return false;
        for (std::size_t j = i + 1; j < std::size(kStrings); ++j) {
            if (kStrings[i].id == kStrings[j].id) return false;
        }
    }
    return true;
}
static_assert(StringIdsDistinct(), "every string id once, each a 16-bit number");

// The leading 1 is the version entry. With the plug-in's own list this gives 1 + 1 + 12 + 4 = 18,
// and BuildDescriptor must call addEntry exactly that often.
constexpr std::size_t kEntryCount = 1 + kNamedCount + std::size(kStrings) + std::size(kIcons);

// Has to add up the same pieces that BuildDescriptor writes. The about resource, for example,
// takes 24 bytes of ids, 5 for "ABBX" and 14 for "ID_ABOUT_DATA", the last two with their
// terminators.
constexpr std::size_t DataSize() {
    std::size_t size = sizeof kFixedInfo;
#if defined(LUMIVER_RESOURCE_ABOUT_IDS)
    size += sizeof kAboutIds + kAboutType.size() + 1 + kAboutName.size() + 1;
#endif
    for (const StringResource& s : kStrings) size += s.text.size();
    for (const IconResource& icon : kIcons) size += icon.bytes.size();
    return size;
}

// The first 4 bytes hold the entry count, then come the entry table and the data.
constexpr std::size_t kDescriptorSize = 4 + kEntryCount * sizeof(ResourceEntry) + DataSize();
// Rounds up to a multiple of four: 1001 becomes 1004, and 1004 stays.
constexpr std::size_t kPaddedSize = (kDescriptorSize + 3) / 4 * 4;

// Fills the descriptor with two cursors: entry walks the table while data walks the area behind
// it. Offsets count from the start of the descriptor. A write past the end of bytes during
// constant evaluation stops the build.
struct Writer {
    std::array<unsigned char, kPaddedSize> bytes{};
    std::size_t entry = 4;
    std::size_t data = 4 + kEntryCount * sizeof(ResourceEntry);

    // Writes the value in the target's byte order, one byte at a time: 0x0409 with width 2 becomes
    // 09 04 on a little-endian target and 04 09 on a big-endian one. It moves neither cursor; the
    // caller does.
    constexpr void put(std::size_t at, std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            std::size_t shift = std::endian::native == std::endian::little ? i : width - 1 - i;
            bytes[at + i] = static_cast<unsigned char>(value >> (8 * shift));
        }
    }
    // Appends the text at the data cursor and returns the offset where it begins.
    constexpr std::uint32_t text(std::string_view s, bool terminated) {
        auto at = static_cast<std::uint32_t>(data);
        for (char c : s) bytes[data++] = static_cast<unsigned char>(c);
        if (terminated) bytes[data++] = 0;
        return at;
    }
    // Writes six words, 24 bytes, in the order ResourceEntry must declare them; the table fits its
    // reserved space only if that struct has the same size.
    constexpr void addEntry(std::uint32_t kind, std::uint32_t id, std::uint32_t offset,
                            std::size_t size, std::uint32_t typeOffset, std::uint32_t nameOffset) {
        const std::uint32_t words[] = {kind, id, offset, static_cast<std::uint32_t>(size), typeOffset,
                                       nameOffset};
        for (std::uint32_t w : words) {
            put(entry, w, 4);
            entry += 4;
        }
    }
};

constexpr std::array<unsigned char, kPaddedSize> BuildDescriptor() {
    Writer w;
    w.put(0, static_cast<std::uint32_t>(kEntryCount), 4);

    // The words first, while the data is still aligned.
    auto versionAt = static_cast<std::uint32_t>(w.data);
    for (std::uint32_t word : kFixedInfo) {
        w.put(w.data, word, 4);
        w.data += 4;
    }
    w.addEntry(lumiver::platform::ResourceKindVersion, 0, versionAt, sizeof kFixedInfo, 0, 0);

#if defined(LUMIVER_RESOURCE_ABOUT_IDS)
    // Still aligned for 16-bit words, as only the 32-bit words of kFixedInfo precede it.
    auto aboutAt = static_cast<std::uint32_t>(w.data);
    for (std::uint16_t id : kAboutIds) {
        w.put(w.data, id, 2);
        w.data += 2;
    }
    // The type and name are terminated because their entry carries only their offsets; its size
    // field is that of the ids.
    std::uint32_t typeAt = w.text(kAboutType, true);
    std::uint32_t nameAt = w.text(kAboutName, true);
    w.addEntry(lumiver::platform::ResourceKindNamed, 0, aboutAt, sizeof kAboutIds, typeAt, nameAt);
#endif

    for (const StringResource& s : kStrings) {
        // No terminator here: the entry records the length in bytes, and DataSize counts none
        // either.
        std::uint32_t at = w.text(s.text, false);
        w.addEntry(lumiver::platform::ResourceKindString, s.id, at, s.text.size(), 0, 0);
    }
    // Icon files are read byte by byte, so they need no alignment.
    for (const IconResource& icon : kIcons) {
        auto at = static_cast<std::uint32_t>(w.data);
        for (unsigned char byte : icon.bytes) w.bytes[w.data++] = byte;
        w.addEntry(lumiver::platform::ResourceKindIcon, icon.id, at, icon.bytes.size(), 0, 0);
    }
    // Up to three padding bytes at the end keep the zero they were initialised with.
    return w.bytes;
}

// The layout of an ELF note: three header words, the name, then the descriptor. descriptorSize is
// given without the padding, whereas the array includes it.
struct ResourceNote {
    std::uint32_t nameSize;
    std::uint32_t descriptorSize;
    std::uint32_t type;
    char name[lumiver::platform::kResourceNoteNameSize];
    std::array<unsigned char, kPaddedSize> descriptor;
};
static_assert(lumiver::platform::kResourceNoteNameSize % 4 == 0, "the descriptor stays aligned");
// The name is spelled out letter by letter in kResourceNote, so this ties that spelling to the
// constant.
static_assert(std::string_view(lumiver::platform::kResourceNoteName) == "Lumiver");

// An allocated section whose name starts with ".note" becomes a note, and
// the linker puts it in a PT_NOTE segment.
[[gnu::section(".note.lumiver.resources"), gnu::used, gnu::aligned(4)]] constexpr ResourceNote
    kResourceNote = {
        lumiver::platform::kResourceNoteNameSize,
        static_cast<std::uint32_t>(kDescriptorSize),
        lumiver::platform::kResourceNoteType,
        {'L', 'u', 'm', 'i', 'v', 'e', 'r', '\0'},
        BuildDescriptor(),
};

}  // namespace note

}  // namespace
