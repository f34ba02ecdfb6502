// The load of a module run step by step, each step told to the parent
// first when this process runs as a told child (child_process.h), so that a
// module that crashes, ends the process or hangs in a step is reported with
// the step's name: "crashed (signal 11) in the initialization phase".
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "child_process.h"
#include "host/loader/load_sequence.h"

namespace lumiver_view {

// "in PlugInMain", "in set-up", "in the handshake", "in the export phase",
// "in the initialization phase".
inline std::string StepWords(orvhost::LoadStep step) {
    switch (step) {
    case orvhost::LoadStep::kMain: return "in PlugInMain";
    case orvhost::LoadStep::kSetup: return "in set-up";
    case orvhost::LoadStep::kHandshake: return "in the handshake";
    case orvhost::LoadStep::kExport: return "in the export phase";
    case orvhost::LoadStep::kInitialization: return "in the initialization phase";
    }
    return "in the load";
}

class ToldLoad {
public:
    // `of` follows each step's words: " of ./client.so" when several
    // modules load.
    explicit ToldLoad(orvhost::LoadSequence& load, std::string of = "") : load_(load), of_(std::move(of)) {}

    // The next step, told before it runs; nothing once the load has ended.
    std::optional<orvhost::LoadStepReport> next() {
        if (load_.ended()) return std::nullopt;
        TellStep(StepWords(upcoming_) + of_);
        std::optional<orvhost::LoadStepReport> report = load_.next();
        if (report && report->step != orvhost::LoadStep::kInitialization) {
            upcoming_ = static_cast<orvhost::LoadStep>(static_cast<int>(report->step) + 1);
        }
        return report;
    }
    // Every step that is left: true when the module started up.
    bool run() {
        while (next()) {
        }
        return load_.startedUp();
    }

private:
    orvhost::LoadSequence& load_;
    std::string of_;
    orvhost::LoadStep upcoming_ = orvhost::LoadStep::kMain;
};

}  // namespace lumiver_view
