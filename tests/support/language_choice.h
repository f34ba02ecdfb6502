// The language choice of initialization, for suites that see the texts the
// plug-in shows: the built plug-in module is the plug-in's own, so the
// candidates are the shipped language modules built beside it, as an
// installation has them.
#pragma once

#include <string>

#include "boundary/state.h"
#include "host/host.h"
#include "locale/language.h"
#include "platform/platform.h"

namespace lumiver_test {

// Forgets the choice, giving back a language module it loaded.
inline void ForgetLanguageChoice() {
    lumiver::PluginState& state = lumiver::gState;
    if (state.languageChosen != 0 && state.languageModule != nullptr &&
        state.languageModule != state.moduleInstance) {
        FreeLibrary(lumiver::platform::ToNative(state.languageModule));
    }
    state.languageChosen = 0;
    state.languageModule = nullptr;
}

// Chooses afresh for a viewer of language `viewerCode` and the preference
// "General", "Language" (none when empty), with `pluginModule` (a module the
// host opened from the build) as the plug-in's own. True when a choice was
// made.
inline bool ChooseLanguage(orvhost::Host& host, void* pluginModule, const std::string& viewerCode,
                           const std::string& preference) {
    ForgetLanguageChoice();
    lumiver::gState.moduleInstance = pluginModule;
    host.settings().setLanguage(viewerCode);
    if (preference.empty()) {
        host.settings().removePreference("General", "Language");
    } else {
        host.settings().setPreference("General", "Language", preference);
    }
    return orvhost::CallPlugin(host.kernel(), &lumiver::LanguageModuleChoose) == std::optional<orvanne::Bool16>(1);
}

}  // namespace lumiver_test
