// Several plug-in modules in one viewer, run the way the viewer runs them:
// each is loaded in turn (PlugInMain, set-up, handshake) with an extension
// id of its own; then every export phase runs, in load order, then every
// initialization phase, in load order; at the end every unload, in load
// order. So a plug-in's initialization finds every other plug-in's table
// server registered, whichever was loaded first. A plug-in whose export
// phase failed is not initialized, but is unloaded with the others.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace orvhost {

class PluginSet {
public:
    explicit PluginSet(Host& host) : host_(host) {}

    // Opens and loads the module at `path`; null when it cannot be opened
    // (the reason in Host::loadError()) or its load is refused.
    PluginModule* load(const std::string& path);
    const std::vector<PluginModule*>& modules() const { return modules_; }

    struct PhaseResult {
        PluginModule* module;
        std::optional<Bool16> result;  // nothing when a failure escaped
    };
    // Every export phase, then, in load order, the initialization phase of
    // every plug-in whose export phase answered 1. Unload runs for all.
    std::vector<PhaseResult> start();
    std::vector<PhaseResult> unload();

private:
    Host& host_;
    std::vector<PluginModule*> modules_;
};

}  // namespace orvhost
