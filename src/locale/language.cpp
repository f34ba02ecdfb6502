#include "locale/language.h"

#include <cstring>

#include "boundary/guarded.h"
#include "locale/bomtext.h"
#include "locale/preferences.h"
#include "platform/platform.h"

namespace lumiver {

namespace {

constexpr std::uint32_t kCodeSize = 4;

// The code becomes part of a file path, and it may come from a preference:
// only letters and digits keep it from naming anything outside the
// plug-in's folder.
bool IsCodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

ModuleHandle CurrentLanguageModule() { return gState.languageChosen != 0 ? gState.languageModule : gState.moduleInstance; }

}  // namespace

Bool16 LanguageCandidatePath(char* path, const char* code) {
    // Each test reads the next byte only after the one before it was a
    // letter or digit, so a short code is never read past its end.
    if (code == nullptr || !IsCodeCharacter(code[0]) || !IsCodeCharacter(code[1]) ||
        !IsCodeCharacter(code[2]) || code[3] != '\0') {
        return kFalse;
    }
    const std::size_t length = std::strlen(path);
    // Only a full stop in the file name starts an extension; one in a folder
    // name would put the candidate outside the plug-in's folder.
    std::size_t cut = length;
    for (std::size_t i = length; i > 0; --i) {
        if (path[i - 1] == '.') {
            cut = i;
            break;
        }
        if (platform::IsPathSeparator(path[i - 1])) break;
    }
    if (cut + kCodeSize > kModulePathSize) return kFalse;
    std::memcpy(path + cut, code, kCodeSize);
    return kTrue;
}

Bool16 LanguageModuleAcceptable(const char* path) {
    platform::Dword ignored = 0;
    const platform::Dword size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return kFalse;
    platform::GlobalHandle block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return kFalse;
    Bool16 accepted = kFalse;
    void* data = GlobalLock(block);
    if (data != nullptr) {
        void* info = nullptr;
        unsigned length = 0;
        if (GetFileVersionInfoA(path, 0, size, data) != 0 && VerQueryValueA(data, "\\", &info, &length) != 0 &&
            info != nullptr && length >= sizeof(platform::FixedFileInfo)) {
            const auto* fixed = static_cast<const platform::FixedFileInfo*>(info);
            accepted = (fixed->dwFileVersionMS & 0xFFFF0000u) == kAcceptedMajorVersion << 16 ? kTrue : kFalse;
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return accepted;
}

namespace {

struct LanguageRead {
    PreferenceContext* context;  // open while it is set
    char value[kCodeSize];
    Bool16 found;
};

void ReadLanguagePreference(void* raw) {
    auto* read = static_cast<LanguageRead*>(raw);
    read->context = PreferenceContextOpen();
    PreferenceSetSection(read->context, "General");
    read->found = PreferenceRead(read->context, "Language", kPreferenceNoIndex, "s", read->value,
                                 kCodeSize);
    PreferenceContextClose(read->context);
    read->context = nullptr;
}

}  // namespace

void LanguageOverride(char* code) {
    // The reader works inside a frame of its own, so that whatever the viewer
    // fails on the way (no memory for the context or its section, a raise
    // while the value is read or the context freed) the context is freed
    // before the failure goes on to the caller, as it would without the frame.
    LanguageRead read = {nullptr, {}, kFalse};
    if (GuardedCall(&ReadLanguagePreference, &read) == kFalse) {
        PreferenceContextClose(read.context);
        KernelRaise(KernelGetErrorCode());
    }
    if (read.found != 0) BomTextCopy(code, read.value);
}

Bool16 LanguageModuleChoose() {
    if (gState.languageChosen != 0) return kTrue;

    char path[kModulePathSize];
    const platform::Dword length = GetModuleFileNameA(platform::ToNative(gState.moduleInstance), path, kModulePathSize);
    if (length == 0) return kFalse;

    // Zeroed first and terminated after, so that a code the viewer leaves
    // unterminated is never read beyond its four bytes.
    char code[kCodeSize] = {};
    ViewerGetLanguage(code);
    code[kCodeSize - 1] = '\0';
    LanguageOverride(code);

    ModuleHandle chosen = nullptr;
    // A name as long as the buffer was cut: no candidate can be built from it.
    if (BomTextCompare(code, kOwnLanguageCode) != 0 && length < kModulePathSize &&
        LanguageCandidatePath(path, code) != 0 && LanguageModuleAcceptable(path) != 0) {
        chosen = LoadLibraryA(path);
    }
    gState.languageModule = chosen != nullptr ? chosen : gState.moduleInstance;
    gState.languageChosen = kTrue;
    return kTrue;
}

char* ResourceStringLoad(std::uint16_t id, char* buffer, std::uint16_t size) {
    if (size == 0) return nullptr;
    if (LoadStringA(platform::ToNative(CurrentLanguageModule()), id, buffer, size) > 0) return buffer;
    if (LoadStringA(platform::ToNative(gState.moduleInstance), id, buffer, size) > 0) return buffer;
    return nullptr;
}

}  // namespace lumiver
