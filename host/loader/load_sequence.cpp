/*
 * Drives a module's load as a small state machine: next works out the step after last_, runStep
 * makes the module's call and judges the answer, and a non-empty stop in the report ends the
 * sequence for good. The set-up and handshake records outlive their steps, because later steps and
 * the accessors read what the module wrote there.
 */
#include "host/loader/load_sequence.h"

#include "host/kernel/kernel.h"

namespace orvhost {

const char* LoadStepName(LoadStep step) {
    switch (step) {
        case LoadStep::kMain:
            return "PlugInMain";
        case LoadStep::kSetup:
            return "set-up";
        case LoadStep::kHandshake:
            return "handshake";
        case LoadStep::kExport:
            return "export";
        case LoadStep::kInitialization:
            return "initialization";
    }
    // Reached by a value outside the enumeration; having no default case lets compilers warn when
    // a new step lacks a name.
    return "?";
}

// setup_ and handshake_ may point into this very object, so it must not be copied, and records the
// caller passes must outlive it.
LoadSequence::LoadSequence(PluginModule* module, SetupRecord* setup, HandshakeRecord* handshake)
    : module_(module),
      setup_(setup != nullptr ? setup : &ownSetup_),
      handshake_(handshake != nullptr ? handshake : &ownHandshake_),
      fillSetup_(setup == nullptr) {}

std::optional<LoadStepReport> LoadSequence::next() {
    if (ended_) return std::nullopt;
    // Adding 1 relies on the enumerators standing in running order. It cannot pass
    // kInitialization, because that step sets ended_ either way.
    const LoadStep step =
        !last_ ? LoadStep::kMain : static_cast<LoadStep>(static_cast<int>(*last_) + 1);
    last_ = step;
    LoadStepReport report = runStep(step);
    // The stop is tested first, so an initialization that answers 0 ends the load without marking
    // it started.
    if (!report.stop.empty()) {
        ended_ = true;
        stop_ = report.stop;
    } else if (step == LoadStep::kInitialization) {
        ended_ = true;
        startedUp_ = true;
    }
    return report;
}

bool LoadSequence::runThrough(LoadStep last) {
    // Picks up after the last step run: runThrough(kSetup) followed by runThrough(kExport) runs
    // just the handshake and the export phase the second time.
    while (!last_ || *last_ < last) {
        std::optional<LoadStepReport> report = next();
        if (!report || !report->stop.empty()) return false;
    }
    return true;
}

LoadStepReport LoadSequence::runStep(LoadStep step) {
    Kernel& kernel = module_->kernel();
    LoadStepReport report;
    report.step = step;
    // Reads report.result, so each case sets that first. The checks after it test stop.empty(),
    // which keeps the first reason found.
    const auto answered = [&report](const char* what) {
        if (!report.result) {
            report.stop = std::string("a failure escaped ") + what;
        } else if (*report.result == 0) {
            report.stop = std::string(what) + " answered 0";
        }
    };
    switch (step) {
        case LoadStep::kMain:
            main_ = module_->callMain();
            // Left unset when the call did not finish, which answered then reports as an escaped
            // failure and not as an answer of 0.
            if (main_.finished) report.result = main_.result;
            answered("PlugInMain");
            if (report.stop.empty() && main_.setup == nullptr)
                report.stop = "PlugInMain gave no set-up procedure";
            break;
        case LoadStep::kSetup:
            // A caller's record goes to set-up with its contents untouched.
            if (fillSetup_) *setup_ = module_->setupRecord();
            report.result = module_->callSetup(kHandshakeVersion, setup_);
            answered("set-up");
            if (report.stop.empty() && setup_->handshake == nullptr) {
                // A procedure never wrapped, or wrapped for another extension, fails this
                // comparison. It is noted as a violation, but the load goes on.
                report.stop = "set-up gave no handshake procedure";
            } else if (report.stop.empty() &&
                       kernel.wrapperOf(setup_->handshake) != module_->extension()) {
                kernel.noteViolation("the handshake procedure reached the viewer unwrapped");
            }
            break;
        case LoadStep::kHandshake:
            report.result = module_->callHandshake(kHandshakeVersion, handshake_);
            answered("the handshake");
            // All three are required now, so a missing unload procedure stops the load before any
            // phase has run.
            if (report.stop.empty() &&
                (handshake_->exportPhase == nullptr || handshake_->initPhase == nullptr ||
                 handshake_->unloadPhase == nullptr)) {
                report.stop = "the handshake left a phase procedure unset";
            }
            break;
        case LoadStep::kExport:
            report.result = module_->exportPhase();
            answered("the export phase");
            break;
        case LoadStep::kInitialization:
            report.result = module_->initPhase();
            answered("the initialization phase");
            break;
    }
    return report;
}

}  // namespace orvhost
