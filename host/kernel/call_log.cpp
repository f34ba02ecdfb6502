#include "host/kernel/call_log.h"

#include <algorithm>
#include <iterator>

namespace orvhost {

bool CallLog::enter(const char* table, const char* entry, std::string arguments) {
    std::uint64_t number = ++callNumber_;
    calls_.push_back({number, table, entry, std::move(arguments)});
    if (raiseAtCall_ != 0 && raiseAtCall_ == number) {
        raiseAtCall_ = 0;
        return true;
    }
    if (raiseOccurrence_ != 0 && raiseEntry_ == entry && --raiseOccurrence_ == 0) return true;
    return false;
}

void CallLog::raiseAtCall(std::uint64_t callNumber, orvanne::ErrorCode code) {
    raiseAtCall_ = callNumber;
    raiseCode_ = code;
}

void CallLog::raiseAtEntry(const std::string& entry, orvanne::ErrorCode code, unsigned occurrence) {
    raiseEntry_ = entry;
    raiseOccurrence_ = occurrence;
    raiseCode_ = code;
}

void CallLog::stopRaising() {
    raiseAtCall_ = 0;
    raiseOccurrence_ = 0;
    raiseEntry_.clear();
}

std::vector<CallRecord> CallLog::callsTo(const std::string& entry) const {
    std::vector<CallRecord> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&](const CallRecord& call) { return call.entry == entry; });
    return out;
}

}  // namespace orvhost
