// The load of a plug-in module in the order the viewer runs it, one step at
// a time, each step reporting what it did: PlugInMain, set-up, the
// handshake, the export phase, the initialization phase. Every way the
// reference viewer starts a module goes through it: `lumiver-view load`,
// `open` and `check`, `explain` on the core linked into it
// (PluginModule::openLinked), the module tests and PluginModule::load. The
// unload phase is the module's own call (PluginModule::unloadPhase), made
// when the caller lets the module go.
#pragma once

#include <optional>
#include <string>

#include "host/loader/plugin_module.h"

namespace orvhost {

enum class LoadStep { kMain, kSetup, kHandshake, kExport, kInitialization };

// "PlugInMain", "set-up", "handshake", "export", "initialization".
const char* LoadStepName(LoadStep step);

// What one step did.
struct LoadStepReport {
    LoadStep step = LoadStep::kMain;
    // What the module's procedure answered; nothing when a failure escaped
    // it (or, for a phase, when the handshake registered no procedure).
    std::optional<Bool16> result;
    // Why the load ends with this step, as the viewer would stop there;
    // empty when the load goes on, and after an initialization that
    // answered 1.
    std::string stop;
};

class LoadSequence {
public:
    // The records handed to set-up and the handshake: the caller's, handed
    // over as they are (the validator surrounds them with guard bytes), or
    // when null the sequence's own, filled as the viewer fills them.
    explicit LoadSequence(PluginModule* module, SetupRecord* setup = nullptr,
                          HandshakeRecord* handshake = nullptr);
    LoadSequence(const LoadSequence&) = delete;
    LoadSequence& operator=(const LoadSequence&) = delete;

    // Runs the next step; nothing once the load has ended.
    std::optional<LoadStepReport> next();
    // Runs the steps up to and including `last`, or until the load ends
    // before it; true when every step run answered 1 and went on.
    bool runThrough(LoadStep last);
    // Runs every step that is left: true when the module started up.
    bool run() { return runThrough(LoadStep::kInitialization); }

    bool ended() const { return ended_; }
    // Every step run, and the initialization answered 1.
    bool startedUp() const { return startedUp_; }
    // Why the load ended before the module started up; empty while it goes
    // on and once the module has started.
    const std::string& stopReason() const { return stop_; }
    const PluginModule::MainResult& main() const { return main_; }
    const SetupRecord& setupRecord() const { return *setup_; }
    const HandshakeRecord& handshakeRecord() const { return *handshake_; }

private:
    LoadStepReport runStep(LoadStep step);

    PluginModule* module_;
    SetupRecord ownSetup_{};
    HandshakeRecord ownHandshake_{};
    SetupRecord* setup_;
    HandshakeRecord* handshake_;
    bool fillSetup_;
    std::optional<LoadStep> last_;  // the step run last
    bool ended_ = false;
    bool startedUp_ = false;
    std::string stop_;
    PluginModule::MainResult main_;
};

}  // namespace orvhost
