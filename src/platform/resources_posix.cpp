// The stand-in's resource calls: they read the resource note of a module
// (platform/resource_format.h), in the memory of a loaded module or in a file
// on disk. Everything read is checked against the note's bounds first: a file
// beside the plug-in may be anything.
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "standin/module_address.h"
#include "platform/platform.h"
#include "platform/test_control.h"
#include "standin/receivers.h"

namespace {

using lumiver::platform::FixedFileInfo;
using lumiver::platform::kFixedFileInfoSignature;
using lumiver::platform::ResourceEntry;

// The ELF class this code is built for. FileResources turns down files of the other class, because
// the ElfW structures it copies headers into have this class's layout.
constexpr unsigned char kNativeClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;

// A borrowed view that owns nothing: it points into a loaded module's memory or into a
// FileMapping, and must not be used after the module is unloaded or the file unmapped.
struct ResourceBlob {
    const unsigned char* bytes;  // the note's descriptor
    std::uint32_t size;
};

// Copies the bytes instead of casting the pointer, since a note in a file may lie at an address
// not aligned for a 32-bit read.
std::uint32_t ReadWord(const unsigned char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Rounds up to a multiple of alignment, which must not be 0: with 4, 13 becomes 16 and 16 stays
// 16.
std::size_t RoundUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The resource note among the notes of one PT_NOTE segment.
bool FindResourceNote(const unsigned char* notes, std::size_t size, std::size_t alignment,
                      ResourceBlob* out) {
    // Every alignment but 8 counts as 4. This also keeps a p_align of 0 in a program header from
    // reaching the division in RoundUp.
    if (alignment != 8) alignment = 4;
    std::size_t at = 0;
    // A note starts with three 4-byte words, hence 12. The subtraction cannot wrap, because at
    // starts at 0 and the loop is left as soon as at passes size.
    while (size - at >= 12) {
        std::uint32_t nameSize = ReadWord(notes + at);
        std::uint32_t descSize = ReadWord(notes + at + 4);
        std::uint32_t type = ReadWord(notes + at + 8);
        std::size_t name = at + 12;
        // Sizes are compared with what remains, not added to the position first, so a huge
        // nameSize cannot wrap around and pass.
        if (nameSize > size - name) return false;
        // The padding after the name depends on the alignment: a first note with an 8-byte name
        // has its descriptor at 20 with alignment 4, but at 24 with 8. Padding can carry desc past
        // the end, so that is tested before size - desc is formed.
        std::size_t desc = RoundUp(name + nameSize, alignment);
        if (desc > size || descSize > size - desc) return false;
        // A note type has meaning only together with the note's name, so both must match.
        // Comparing the lengths first keeps memcmp inside both texts.
        if (type == lumiver::platform::kResourceNoteType &&
            nameSize == lumiver::platform::kResourceNoteNameSize &&
            std::memcmp(notes + name, lumiver::platform::kResourceNoteName, nameSize) == 0) {
            out->bytes = notes + desc;
            out->size = descSize;
            return true;
        }
        // The next note starts after the padded descriptor. When the last one lacks its padding,
        // at passes size and the search ends without a match.
        at = RoundUp(desc + descSize, alignment);
        if (at > size) return false;
    }
    return false;
}

// Gives the count only when the whole entry table fits behind it. Dividing avoids an overflowing
// product: a blob of 100 bytes has room for (100 - 4) / 24 = 4 entries, so a stated count of 5 is
// refused.
bool EntryCount(const ResourceBlob& blob, std::uint32_t* count) {
    if (blob.size < 4) return false;
    std::uint32_t n = ReadWord(blob.bytes);
    if (n > (blob.size - 4) / sizeof(ResourceEntry)) return false;
    *count = n;
    return true;
}

// The index must be below the count EntryCount accepted; it is not checked again here.
ResourceEntry EntryAt(const ResourceBlob& blob, std::uint32_t index) {
    ResourceEntry entry;
    std::memcpy(&entry, blob.bytes + 4 + index * sizeof(ResourceEntry), sizeof entry);
    return entry;
}

// The offset is tested first, or the subtraction could wrap. In a blob of 100 bytes, offset 90
// with size 20 fails because only 10 bytes remain, while empty data at offset 100 passes.
bool DataInside(const ResourceBlob& blob, const ResourceEntry& entry) {
    return entry.offset <= blob.size && entry.size <= blob.size - entry.offset;
}

// A NUL-terminated text at `offset` that ends inside the blob.
const char* TextAt(const ResourceBlob& blob, std::uint32_t offset) {
    if (offset >= blob.size) return nullptr;
    // The search for the terminator stops at the blob's end, so callers may pass the result to
    // strcmp.
    const void* end = std::memchr(blob.bytes + offset, 0, blob.size - offset);
    return end != nullptr ? reinterpret_cast<const char*>(blob.bytes + offset) : nullptr;
}

// The index of the first entry that matches; -1 when there is none.
long FindEntry(const ResourceBlob& blob, std::uint32_t kind, std::uint32_t id, const char* name,
               const char* type) {
    // Named entries are matched by name and type and their id is ignored; other kinds are matched
    // by id alone, so their callers pass null texts.
    std::uint32_t count = 0;
    if (!EntryCount(blob, &count)) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        ResourceEntry entry = EntryAt(blob, i);
        // An entry whose data leaves the blob is skipped, and a later one may still match. Callers
        // can therefore use the offset and size of a found entry without another check.
        if (entry.kind != kind || !DataInside(blob, entry)) continue;
        if (kind == lumiver::platform::ResourceKindNamed) {
            const char* entryName = TextAt(blob, entry.nameOffset);
            const char* entryType = TextAt(blob, entry.typeOffset);
            if (entryName == nullptr || entryType == nullptr) continue;
            if (std::strcmp(entryName, name) != 0 || std::strcmp(entryType, type) != 0) continue;
        } else if (entry.id != id) {
            continue;
        }
        return static_cast<long>(i);
    }
    return -1;
}

// ---- Loaded modules -----------------------------------------------------------

struct LoadedSearch {
    // The address the module is loaded at, in the form ModuleOfAddress answers it.
    const void* module;
    ResourceBlob blob;
    // Stays false both when the module is not loaded and when it has no resource note; blob counts
    // only when this is true.
    bool found;
};

// Called by dl_iterate_phdr for each loaded object: 0 moves on to the next, any other result ends
// the walk.
int SearchLoadedObject(struct dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<LoadedSearch*>(data);
    // Any address of the object's loaded segments tells its module.
    ElfW(Addr) lowest = 0;
    // Needed beside lowest because 0 is itself a valid p_vaddr, the usual one for the first
    // segment of a shared object.
    bool any = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (!any || header.p_vaddr < lowest)) {
            lowest = header.p_vaddr;
            any = true;
        }
    }
    if (!any) return 0;
    // dlpi_addr is the difference between the addresses in the program headers and those in
    // memory, so it is added to each p_vaddr before use.
    const void* inside = reinterpret_cast<const void*>(info->dlpi_addr + lowest);
    if (lumiver::platform::ModuleOfAddress(inside) != search->module) return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE) continue;
        const auto* notes = reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
        if (FindResourceNote(notes, header.p_memsz, header.p_align, &search->blob)) {
            search->found = true;
            break;
        }
    }
    return 1;  // this was the module; stop either way
}

// Walks the loaded objects afresh on each call. Null is refused here and does not stand for the
// main program, as it does in GetModuleFileNameA. On failure out is left as it was.
bool LoadedModuleResources(const void* module, ResourceBlob* out) {
    if (module == nullptr) return false;
    LoadedSearch search{module, {nullptr, 0}, false};
    dl_iterate_phdr(&SearchLoadedObject, &search);
    if (!search.found) return false;
    *out = search.blob;
    return true;
}

// ---- Files --------------------------------------------------------------------

struct FileMapping {
    const unsigned char* bytes;
    std::size_t size;
};

// After a true result the caller must call UnmapFile; after false there is nothing to release.
bool MapFile(const char* path, FileMapping* out) {
    if (path == nullptr) return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    bool mapped = false;
    // A directory can be opened for reading too, and mmap refuses a length of 0, so both are ruled
    // out here.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        auto size = static_cast<std::size_t>(status.st_size);
        void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (bytes != MAP_FAILED) {
            out->bytes = static_cast<const unsigned char*>(bytes);
            out->size = size;
            mapped = true;
        }
    }
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    return mapped;
}

void UnmapFile(const FileMapping& mapping) {
    munmap(const_cast<unsigned char*>(mapping.bytes), mapping.size);
}

// The resource note of an ELF file of this machine's class, found through its
// program headers as the loader would map it.
bool FileResources(const FileMapping& file, ResourceBlob* out) {
    if (file.size < sizeof(ElfW(Ehdr))) return false;
    ElfW(Ehdr) header;
    std::memcpy(&header, file.bytes, sizeof header);
    // The table is stepped through by sizeof(ElfW(Phdr)), so a file that states another entry size
    // cannot be read this way.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kNativeClass ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        return false;
    }
    // The whole program header table must lie in the file. With 56-byte headers, a file of 1000
    // bytes and a table at 64 leave room for 936 / 56 = 16 of them.
    if (header.e_phoff > file.size ||
        header.e_phnum > (file.size - header.e_phoff) / sizeof(ElfW(Phdr))) {
        return false;
    }
    for (ElfW(Half) i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, file.bytes + header.e_phoff + i * sizeof(ElfW(Phdr)), sizeof segment);
        if (segment.p_type != PT_NOTE) continue;
        // A segment that leaves the file is passed over, not taken as the end. The size is
        // p_filesz, the bytes present in the file, where the search in memory uses p_memsz.
        if (segment.p_offset > file.size || segment.p_filesz > file.size - segment.p_offset) continue;
        if (FindResourceNote(file.bytes + segment.p_offset, segment.p_filesz, segment.p_align, out)) {
            return true;
        }
    }
    return false;
}

// The version block of the file: found, and copied into `data` when data is
// not null and `size` holds it. The size of the block, 0 when there is none.
std::uint32_t ReadFileVersion(const char* path, void* data, std::uint32_t size) {
    // The file is mapped anew on each call, so the size a caller asked for earlier is not relied
    // on: the copy is made only if the buffer holds the block as it is now.
    FileMapping file;
    if (!MapFile(path, &file)) return 0;
    std::uint32_t found = 0;
    ResourceBlob blob;
    if (FileResources(file, &blob)) {
        long index = FindEntry(blob, lumiver::platform::ResourceKindVersion, 0, nullptr, nullptr);
        if (index >= 0) {
            ResourceEntry entry = EntryAt(blob, static_cast<std::uint32_t>(index));
            // A block shorter than one FixedFileInfo counts as none, so a block
            // GetFileVersionInfoA has filled is long enough for VerQueryValueA.
            if (entry.size >= sizeof(FixedFileInfo)) {
                // Set even when nothing is copied; the caller compares it with its own size to
                // learn whether the copy was made.
                found = entry.size;
                if (data != nullptr && size >= entry.size) {
                    std::memcpy(data, blob.bytes + entry.offset, entry.size);
                }
            }
        }
    }
    // Must come after the copy, since blob points into the mapping.
    UnmapFile(file);
    return found;
}

}  // namespace

int LoadStringA(void* module, unsigned id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    // Done before any lookup, so that each later failure leaves an empty text.
    buffer[0] = '\0';
    ResourceBlob blob;
    if (!LoadedModuleResources(module, &blob)) return 0;
    // Only the low 16 bits of the id count: 0x10007 finds string 7.
    long index = FindEntry(blob, lumiver::platform::ResourceKindString, id & 0xFFFFu, nullptr, nullptr);
    if (index < 0) return 0;
    ResourceEntry entry = EntryAt(blob, static_cast<std::uint32_t>(index));
    std::uint32_t count = entry.size;
    // Keeps one byte for the terminator: a text of 10 bytes and a size of 8 give 7 bytes and the
    // NUL in buffer[7]. As size is at least 1 here, the cast never sees a negative number.
    if (count > static_cast<std::uint32_t>(size - 1)) count = static_cast<std::uint32_t>(size - 1);
    std::memcpy(buffer, blob.bytes + entry.offset, count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

std::uint32_t GetFileVersionInfoSizeA(const char* path, std::uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    return ReadFileVersion(path, nullptr, 0);
}

int GetFileVersionInfoA(const char* path, std::uint32_t, std::uint32_t size, void* data) {
    if (data == nullptr) return 0;
    std::uint32_t needed = ReadFileVersion(path, data, size);
    return needed != 0 && size >= needed ? 1 : 0;
}

// Answers a pointer into the caller's own block, so the result lasts as long as that block and is
// not freed separately. The block's length is not passed in; it must hold at least a whole
// FixedFileInfo.
int VerQueryValueA(const void* block, const char* subBlock, void** buffer, unsigned* length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) return 0;
    if (std::strcmp(subBlock, "\\") != 0) return 0;
    FixedFileInfo info;
    std::memcpy(&info, block, sizeof info);
    if (info.dwSignature != kFixedFileInfoSignature) return 0;
    *buffer = const_cast<void*>(block);
    *length = sizeof(FixedFileInfo);
    return 1;
}

void* FindResourceA(void* module, const char* name, const char* type) {
    if (name == nullptr || type == nullptr) return nullptr;
    ResourceBlob blob;
    if (!LoadedModuleResources(module, &blob)) return nullptr;
    long index = FindEntry(blob, lumiver::platform::ResourceKindNamed, 0, name, type);
    if (index < 0) return nullptr;
    // The handle is the address of the entry in the module's note, not of the data. Nothing is
    // allocated, and it holds while the module stays loaded.
    return const_cast<unsigned char*>(blob.bytes + 4 + static_cast<std::size_t>(index) * sizeof(ResourceEntry));
}

// The resource must come from FindResourceA for the same module, because the entry's offset is
// applied to the note of the module given here.
void* LoadResource(void* module, void* resource) {
    ResourceBlob blob;
    if (resource == nullptr || !LoadedModuleResources(module, &blob)) return nullptr;
    ResourceEntry entry;
    std::memcpy(&entry, resource, sizeof entry);
    if (!DataInside(blob, entry)) return nullptr;
    return const_cast<unsigned char*>(blob.bytes + entry.offset);
}

// LoadResource already answers the address of the data, so there is nothing left to do.
void* LockResource(void* loaded) { return loaded; }

// A result of 0 stands for a failure as well as for a resource without data.
std::uint32_t SizeofResource(void* module, void* resource) {
    ResourceBlob blob;
    if (resource == nullptr || !LoadedModuleResources(module, &blob)) return 0;
    ResourceEntry entry;
    std::memcpy(&entry, resource, sizeof entry);
    return DataInside(blob, entry) ? entry.size : 0;
}

// ---- Icons --------------------------------------------------------------------

namespace {

// What a handle from LoadImageA points at: a slot of a fixed table, so that
// a handle destroyed twice, or never given, is told apart without reading
// freed memory. The plug-in holds four icons at a time.
struct IconRecord {
    bool live;
    std::uint16_t id;
    int width;
    int height;
};
// A slot's address is the icon's handle, so the slots must not move while icons are live. Static
// storage starts zeroed, which makes every slot free at first.
IconRecord gIcons[64];
// The number of slots whose live flag is set; LoadImageA and DestroyIcon change it together with
// the flag.
std::size_t gIconsLive;

// Compares addresses only and reads nothing through the handle, so any pointer value may be asked
// about.
IconRecord* IconOf(void* handle) {
    for (IconRecord& icon : gIcons) {
        if (&icon == handle) return icon.live ? &icon : nullptr;
    }
    return nullptr;
}

// The size of the first image of an icon file, when the file's directory
// and that image lie inside its bytes.
bool IconFileSize(const unsigned char* bytes, std::uint32_t size, int* width, int* height) {
    using lumiver::platform::IconDirectory;
    using lumiver::platform::IconDirectoryEntry;
    IconDirectory directory;
    // The least that can hold an image is the 6-byte header and one 16-byte entry, 22 bytes.
    if (size < sizeof directory + sizeof(IconDirectoryEntry)) return false;
    std::memcpy(&directory, bytes, sizeof directory);
    if (directory.reserved != 0 || directory.type != 1 || directory.count == 0) return false;
    IconDirectoryEntry entry;
    std::memcpy(&entry, bytes + sizeof directory, sizeof entry);
    if (entry.imageOffset > size || entry.bytesInRes > size - entry.imageOffset) return false;
    *width = entry.width == 0 ? 256 : entry.width;
    *height = entry.height == 0 ? 256 : entry.height;
    return true;
}

}  // namespace

void* LoadImageA(void* module, const char* name, unsigned type, int width, int height,
                 unsigned flags) {
    // The pointer carries a number made by IntResource and is never read through. A value above
    // 0xFFFF would be a real text, which is refused.
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    if (type != IMAGE_ICON || id == 0 || id > 0xFFFFu || width != 0 || height != 0 || flags != 0) {
        return nullptr;
    }
    ResourceBlob blob;
    if (!LoadedModuleResources(module, &blob)) return nullptr;
    long index = FindEntry(blob, lumiver::platform::ResourceKindIcon, static_cast<std::uint32_t>(id),
                           nullptr, nullptr);
    if (index < 0) return nullptr;
    ResourceEntry entry = EntryAt(blob, static_cast<std::uint32_t>(index));
    int storedWidth = 0;
    int storedHeight = 0;
    // Checked before a slot is taken, so a malformed icon uses none.
    if (!IconFileSize(blob.bytes + entry.offset, entry.size, &storedWidth, &storedHeight)) return nullptr;
    for (IconRecord& icon : gIcons) {
        if (icon.live) continue;
        // The slot is filled before the receiver is told, so the handle already works with
        // IconSize and IconId during that call.
        icon = {true, static_cast<std::uint16_t>(id), storedWidth, storedHeight};
        ++gIconsLive;
        const lumiver::platform::Receivers* receivers = lumiver::platform::ProcessReceivers();
        if (receivers != nullptr && receivers->iconMade != nullptr) {
            receivers->iconMade(module, icon.id, icon.width, icon.height, &icon);
        }
        return &icon;
    }
    return nullptr;  // as the system does when it runs out of handles
}

int DestroyIcon(void* handle) {
    IconRecord* icon = IconOf(handle);
    if (icon == nullptr) return 0;
    // Freed before the receiver is told, which thus gets a handle that no longer names a live
    // icon. A second call finds the slot not live and returns 0 without lowering the count again.
    icon->live = false;
    --gIconsLive;
    const lumiver::platform::Receivers* receivers = lumiver::platform::ProcessReceivers();
    if (receivers != nullptr && receivers->iconDestroyed != nullptr) {
        receivers->iconDestroyed(handle);
    }
    return 1;
}

namespace lumiver::platform {

std::size_t IconsLive() { return gIconsLive; }

// Gives the size recorded at loading; when the handle is not a live icon, the outputs are left as
// they were.
bool IconSize(void* handle, int* width, int* height) {
    const IconRecord* icon = IconOf(handle);
    if (icon == nullptr) return false;
    *width = icon->width;
    *height = icon->height;
    return true;
}

std::uint16_t IconId(void* handle) {
    const IconRecord* icon = IconOf(handle);
    // 0 cannot be mistaken for an icon's id, since LoadImageA refuses id 0.
    return icon != nullptr ? icon->id : 0;
}

}  // namespace lumiver::platform
