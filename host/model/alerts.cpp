/*
 * Records each alert, then answers it from the front of the script queue, one answer per alert. A
 * null message is recorded as empty text, but a null button text stays nothing, distinct from an
 * empty one.
 */
#include "host/model/alerts.h"

namespace orvhost {
namespace {

std::optional<std::string> TextOrNothing(const char* text) {
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

}  // namespace

ErrorCode Alerts::show(std::uint32_t kind, const char* message, const char* first,
                       const char* second, const char* third, std::uint32_t flags,
                       std::int32_t* button) {
    shown_.push_back({kind,
                      message != nullptr ? message : "",
                      {TextOrNothing(first), TextOrNothing(second), TextOrNothing(third)},
                      flags});
    // Stands when the queue is empty: button 2, nothing raised.
    Answer answer{2, 0};
    if (!script_.empty()) {
        answer = script_.front();
        script_.pop_front();
    }
    *button = answer.button;
    return answer.raise;
}

}  // namespace orvhost
