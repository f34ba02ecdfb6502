// A plug-in module the viewer opened (Host::openModule), with each step of
// the load exposed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/kernel/kernel.h"
#include "host/kernel/table_registry.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

// A plug-in module opened by a viewer, with each step of the load exposed so
// tests can drive it one step at a time. It acts on the parts of the viewer
// that opened it: its calls run in frames of that viewer's kernel, which
// also checks the procedures it hands over, and its set-up record carries
// that viewer's Kernel table.
class PluginModule {
public:
    // Opens the module at `path` with a new extension id of `kernel`; null,
    // with the reason in `error`, when it cannot be loaded or has no
    // PlugInMain.
    static std::unique_ptr<PluginModule> open(const std::string& path, Kernel& kernel,
                                              TableRegistry& registry, std::string* error);

    // The same module, loaded for its instance and its resources, started by
    // `main` in place of its own PlugInMain: the core linked into this
    // program (src/entry/tool_entry.h), which then acts on the module's instance
    // as the module's copy of it would.
    static std::unique_ptr<PluginModule> openLinked(const std::string& path, PlugInMainProc main,
                                                    Kernel& kernel, TableRegistry& registry,
                                                    std::string* error);

    struct MainResult {
        bool finished = false;  // false when a failure escaped
        Bool16 result = 0;
        std::uint32_t agreed = 0;
        SetupProc setup = nullptr;
    };

    const std::string& path() const { return path_; }
    ModuleHandle instance() const { return instance_; }
    ExtensionId extension() const { return extension_; }
    Kernel& kernel() const { return kernel_; }

    MainResult callMain(std::uint32_t viewerVersion = kHandshakeVersion);
    // Calls the set-up procedure PlugInMain gave with `record`; nothing when a
    // failure escaped or PlugInMain has not given one. A successful set-up
    // leaves the handshake procedure for callHandshake.
    std::optional<Bool16> callSetup(std::uint32_t version, SetupRecord* record);
    // The set-up record a viewer hands a module: its extension and the Kernel
    // table.
    SetupRecord setupRecord() const;
    // Calls the handshake procedure set-up gave; a successful handshake's
    // record is kept as the one the phases are taken from.
    std::optional<Bool16> callHandshake(std::uint32_t version, HandshakeRecord* record);

    // The load as the viewer does it up to the phases: PlugInMain, set-up,
    // handshake (LoadSequence, host/loader/load_sequence.h, runs them one
    // at a time and on through the phases).
    bool load();
    const HandshakeRecord& handshake() const { return handshake_; }
    std::optional<Bool16> exportPhase();
    std::optional<Bool16> initPhase();
    std::optional<Bool16> unloadPhase();

    ~PluginModule();

private:
    PluginModule(Kernel& kernel, TableRegistry& registry) : kernel_(kernel), registry_(registry) {}

    Kernel& kernel_;
    TableRegistry& registry_;
    std::string path_;
    void* native_ = nullptr;
    ModuleHandle instance_ = nullptr;
    PlugInMainProc main_ = nullptr;
    SetupProc setup_ = nullptr;
    HostCallback handshakeProc_ = nullptr;
    ExtensionId extension_ = 0;
    HandshakeRecord handshake_{};
};

}  // namespace orvhost
