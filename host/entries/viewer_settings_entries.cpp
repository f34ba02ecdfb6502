// The viewer entries of the reference viewer: language, preferences and modifier keys.
#include <algorithm>
#include <cstring>

#include "host/entries/entries.h"

namespace orvhost {

void ORVANNE_CALL entries::ViewerGetLanguage(char* code) {
    Host& host = Host::current();
    if (code == nullptr) {
        host.violations().note("ViewerGetLanguage without a buffer");
        return;
    }
    // The plug-in's buffer holds four bytes.
    const std::string& language = host.settings().language();
    std::size_t length = std::min<std::size_t>(language.size(), 3);
    std::memcpy(code, language.data(), length);
    code[length] = '\0';
}

char* ORVANNE_CALL entries::ViewerGetPreferenceText(const char* section, const char* key) {
    Host& host = Host::current();
    if (section == nullptr || key == nullptr) {
        host.violations().note("ViewerGetPreferenceText without a section or a key");
        return nullptr;
    }
    const std::string* found = host.settings().preference(section, key);
    if (found == nullptr) return nullptr;
    const std::string& value = *found;
    // From the allocator the plug-in frees it with, exactly as long as the
    // value and its zero byte, so a read past its end is caught.
    auto* text = static_cast<char*>(UtilityAlloc(static_cast<std::uint32_t>(value.size() + 1)));
    if (text == nullptr) return nullptr;
    std::memcpy(text, value.data(), value.size());
    text[value.size()] = '\0';
    return text;
}

std::uint32_t ORVANNE_CALL entries::ViewerGetModifierKeys() {
    return Host::current().modifierKeys();
}

}  // namespace orvhost
