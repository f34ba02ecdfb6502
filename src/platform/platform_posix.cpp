#if !defined(_WIN32)

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

using DebuggerReceiver = void (*)(const char*);

std::uint32_t CopyCut(const char* text, char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    std::size_t length = std::strlen(text);
    if (length > size - 1) length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

}  // namespace

int DisableThreadLibraryCalls(void*) { return 1; }

void OutputDebugStringA(const char* text) {
    // Looked up at each call: the receiver belongs to the process, which may
    // install it after the module was loaded.
    auto receiver = reinterpret_cast<DebuggerReceiver>(dlsym(RTLD_DEFAULT, "PlatformDebuggerOutput"));
    if (receiver != nullptr) {
        receiver(text);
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
        return CopyCut(path, buffer, size);
    }
    Dl_info info;
    if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fbase != module) return 0;
    return CopyCut(info.dli_fname, buffer, size);
}

#endif
