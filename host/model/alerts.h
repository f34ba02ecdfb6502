// The viewer's modal alerts: each one shown is recorded with its kind, its
// message and its button texts, and answered with the next answer a test
// scripted: a button, or a raise instead of an answer.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

struct AlertShown {
    std::uint32_t kind;
    std::string message;
    std::optional<std::string> buttons[3];  // nothing for a null text
    std::uint32_t flags;
};

class Alerts {
public:
    // The user will choose button 1, 2 or 3 at the next alert not answered
    // yet; or the alert raises `code` instead of answering.
    void answerWith(std::int32_t button) { script_.push_back({button, 0}); }
    void raiseWith(ErrorCode code) { script_.push_back({0, code}); }
    // Forgets the answers no alert has taken yet.
    void clearAnswers() { script_.clear(); }

    // The work of ViewerShowAlert: records the alert and gives the code to
    // raise (0 for none) and the button chosen. An alert no test scripted an
    // answer for is answered with the second button, the one that declines.
    ErrorCode show(std::uint32_t kind, const char* message, const char* first, const char* second,
                   const char* third, std::uint32_t flags, std::int32_t* button);

    const std::vector<AlertShown>& shown() const { return shown_; }

private:
    struct Answer {
        std::int32_t button;
        ErrorCode raise;
    };
    std::deque<Answer> script_;
    std::vector<AlertShown> shown_;
};

}  // namespace orvhost
