/*
 * Lists the modules that loaded, so that start() and unload() can run their phases in load order
 * and report each result.
 */
#include "host/plugin_set.h"

namespace orvhost {

PluginModule* PluginSet::load(const std::string& path) {
    PluginModule* module = host_.openModule(path);
    if (module == nullptr) return nullptr;
    if (!module->load()) {
        host_.closeModule(module);
        return nullptr;
    }
    modules_.push_back(module);
    return module;
}

std::vector<PluginSet::PhaseResult> PluginSet::start() {
    std::vector<PhaseResult> results;
    std::vector<PluginModule*> exported;
    for (PluginModule* module : modules_) {
        results.push_back({module, module->exportPhase()});
        // An empty result compares unequal to kTrue, so an escaped failure bars initialization
        // too.
        if (results.back().result == kTrue) exported.push_back(module);
    }
    // Appended after the export results: two modules, one failing export, give three entries.
    for (PluginModule* module : exported) results.push_back({module, module->initPhase()});
    return results;
}

std::vector<PluginSet::PhaseResult> PluginSet::unload() {
    std::vector<PhaseResult> results;
    for (PluginModule* module : modules_) results.push_back({module, module->unloadPhase()});
    return results;
}

}  // namespace orvhost
