// The kernel: the frame stack raises jump through, the error code of the
// last raise, atoms, the procedures wrapped as callbacks, and extension ids.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/kernel/violations.h"
#include "orvanne/base.h"

namespace orvhost {

class Kernel {
public:
    struct Frame {
        orvanne::ExceptionFrame* frame;
        orvanne::RestoreProc restore;
        bool viewerOwn;  // pushed by the viewer (RunGuarded), not a plug-in
    };

    explicit Kernel(Violations& violations) : violations_(violations) {}

    // ---- Frames and raises
    void pushFrame(orvanne::ExceptionFrame* frame, orvanne::RestoreProc restore,
                   bool viewerOwn = false) {
        frames_.push_back({frame, restore, viewerOwn});
    }
    // Pops the plug-in's innermost frame; a violation when the innermost
    // frame is none or the viewer's own.
    void popPluginFrame();
    std::size_t frameDepth() const { return frames_.size(); }
    const Frame& frameAt(std::size_t depth) const { return frames_[depth]; }
    // Drops every frame from `depth` on.
    void unwindTo(std::size_t depth);
    orvanne::ErrorCode errorCode() const { return errorCode_; }
    void setErrorCode(orvanne::ErrorCode code) { errorCode_ = code; }
    const std::vector<orvanne::ErrorCode>& escapedFailures() const { return escaped_; }
    void noteEscaped(orvanne::ErrorCode code) { escaped_.push_back(code); }

    // ---- Atoms: one 16-bit number per distinct string, from 1
    orvanne::Atom atom(std::string_view text);
    std::optional<std::string> atomText(orvanne::Atom atom) const;

    // ---- Callbacks and extensions
    void noteWrapped(orvanne::ProcAddress proc, orvanne::ExtensionId extension) {
        wrapped_[proc] = extension;
    }
    std::optional<orvanne::ExtensionId> wrapperOf(orvanne::ProcAddress proc) const;
    orvanne::ExtensionId newExtensionId() { return ++lastExtension_; }

    // A misuse noticed while running the plug-in in a frame or checking
    // what it handed over, on the list the kernel was given.
    void noteViolation(std::string what) { violations_.note(std::move(what)); }

private:
    Violations& violations_;
    std::vector<Frame> frames_;
    orvanne::ErrorCode errorCode_ = 0;
    std::vector<orvanne::ErrorCode> escaped_;
    // Hashed as a string_view and compared with equal_to<>, so that a text is
    // found without making a std::string of it: plug-ins ask for atoms on
    // every highlight file they read.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, orvanne::Atom, TextHash, std::equal_to<>> atoms_;
    std::vector<std::string> atomTexts_;  // index = atom - 1
    std::map<orvanne::ProcAddress, orvanne::ExtensionId> wrapped_;
    orvanne::ExtensionId lastExtension_ = 0;
};

}  // namespace orvhost
