#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/module_address.h"
#include "platform/platform.h"
#include "platform/test_control.h"
#include "standin/receivers.h"

namespace {

// As Windows reports a name that does not fit: cut, terminated, and the
// buffer's size as the result.
std::uint32_t CopyModuleName(const char* text, char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    std::size_t length = std::strlen(text);
    if (length > size - 1) {
        std::memcpy(buffer, text, size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, text, length + 1);
    return static_cast<std::uint32_t>(length);
}

// The header in front of every global memory block. The stand-in is the
// operating system here, so its blocks come from the C library, as Windows'
// come from its own heap, not from the viewer.
struct GlobalBlock {
    std::uint32_t tag;
    std::uint32_t locks;
    std::size_t size;
};
constexpr std::uint32_t kGlobalBlockTag = 0x424C4F47u;

std::size_t gGlobalBlocksLive;
unsigned gGlobalAllocFailIn;

GlobalBlock* GlobalBlockOf(void* handle) {
    auto* block = static_cast<GlobalBlock*>(handle);
    if (block == nullptr || block->tag != kGlobalBlockTag) return nullptr;
    return block;
}

}  // namespace

int DisableThreadLibraryCalls(void*) { return 1; }

void OutputDebugStringA(const char* text) {
    const lumiver::platform::Receivers* receivers = lumiver::platform::ProcessReceivers();
    if (receivers != nullptr && receivers->debuggerOutput != nullptr) {
        receivers->debuggerOutput(text);
    } else {
        std::fputs(text, stderr);
    }
}

std::uint32_t GetModuleFileNameA(void* module, char* buffer, std::uint32_t size) {
    if (module == nullptr) {
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0) return 0;
        path[length] = '\0';
        return CopyModuleName(path, buffer, size);
    }
    Dl_info info;
    if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fbase != module) return 0;
    return CopyModuleName(info.dli_fname, buffer, size);
}

void* LoadLibraryA(const char* path) {
    if (path == nullptr) return nullptr;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    // Its dynamic section is one address inside the object.
    void* module = nullptr;
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
        module = lumiver::platform::ModuleOfAddress(reinterpret_cast<void*>(map->l_ld));
    }
    if (module == nullptr) dlclose(handle);
    return module;
}

int FreeLibrary(void* module) {
    char path[4096];
    std::uint32_t length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) return 0;
    // Reopening without loading finds the handle of the module's own load;
    // it takes a reference of its own, given back first.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return 0;
    dlclose(handle);
    return dlclose(handle) == 0 ? 1 : 0;
}

void* GlobalAlloc(std::uint32_t flags, std::size_t bytes) {
    if (gGlobalAllocFailIn != 0 && --gGlobalAllocFailIn == 0) return nullptr;
    if (bytes > static_cast<std::size_t>(-1) - sizeof(GlobalBlock)) return nullptr;
    auto* block = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock) + bytes));
    if (block == nullptr) return nullptr;
    block->tag = kGlobalBlockTag;
    block->locks = 0;
    block->size = bytes;
    if ((flags & GMEM_ZEROINIT) != 0) std::memset(block + 1, 0, bytes);
    ++gGlobalBlocksLive;
    return block;
}

void* GlobalLock(void* handle) {
    GlobalBlock* block = GlobalBlockOf(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block + 1;
}

int GlobalUnlock(void* handle) {
    GlobalBlock* block = GlobalBlockOf(handle);
    if (block == nullptr || block->locks == 0) return 0;
    --block->locks;
    return block->locks != 0 ? 1 : 0;
}

void* GlobalFree(void* handle) {
    GlobalBlock* block = GlobalBlockOf(handle);
    if (block == nullptr) return handle;
    block->tag = 0;
    std::free(block);
    --gGlobalBlocksLive;
    return nullptr;
}

namespace lumiver::platform {

bool IsPathSeparator(char c) { return c == '/'; }

const Receivers* ProcessReceivers() {
    // Looked up by name, not referenced: the plug-in module must link without
    // the process's symbols, and a program without the record still runs.
    // The record is the program's own, so it cannot come or go later.
    static const auto* const receivers =
        static_cast<const Receivers*>(dlsym(RTLD_DEFAULT, "PlatformReceivers"));
    return receivers;
}

std::size_t GlobalBlocksLive() { return gGlobalBlocksLive; }

void FailGlobalAlloc(unsigned n) { gGlobalAllocFailIn = n; }

}  // namespace lumiver::platform
