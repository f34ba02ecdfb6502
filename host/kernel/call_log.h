// The call log and raise injection: every call the plug-in makes into the
// viewer's tables is numbered and logged, and a test can have one raise
// instead of running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvanne/base.h"

namespace orvhost {

struct CallRecord {
    std::uint64_t number;   // 1 for the first call a Host sees
    std::string table;      // "Kernel", "Utility", "DocModel", "Viewer"
    std::string entry;      // the entry's name
    std::string arguments;  // the arguments, comma-separated
};

class CallLog {
public:
    // Numbers and logs a call; true when a raise was injected for it (the
    // code is raiseCode()).
    bool enter(const char* table, const char* entry, std::string arguments);
    orvanne::ErrorCode raiseCode() const { return raiseCode_; }

    // Raise `code` instead of running the call numbered `callNumber`, or the
    // `occurrence`-th call of `entry` from now.
    void raiseAtCall(std::uint64_t callNumber, orvanne::ErrorCode code);
    void raiseAtEntry(const std::string& entry, orvanne::ErrorCode code, unsigned occurrence);
    void stopRaising();

    const std::vector<CallRecord>& calls() const { return calls_; }
    std::uint64_t callCount() const { return callNumber_; }
    std::vector<CallRecord> callsTo(const std::string& entry) const;
    // Forgets the records; the numbering goes on.
    void clear() { calls_.clear(); }

private:
    std::vector<CallRecord> calls_;
    std::uint64_t callNumber_ = 0;
    std::uint64_t raiseAtCall_ = 0;
    std::string raiseEntry_;
    unsigned raiseOccurrence_ = 0;
    orvanne::ErrorCode raiseCode_ = 0;
};

}  // namespace orvhost
