// The call log and raise injection: every call the plug-in makes into the
// viewer's tables is numbered and logged, and a test can have one raise
// instead of running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "orvanne/base.h"

namespace orvhost {

struct CallRecord {
    std::uint64_t number;   // 1 for the first call a Host sees
    std::string table;      // "Kernel", "Utility", "DocModel", "Viewer"
    std::string entry;      // the entry's name
    std::string arguments;  // the arguments, comma-separated
};

// One argument of a logged call, as the call had it. Numbers and pointers
// are kept as values and written out only when the log is read; a text's
// bytes are copied at once, since the plug-in may change or free it
// afterwards, and quoted and escaped only when the log is read.
struct LoggedArgument {
    enum Kind : std::uint8_t { kText, kPointer, kSigned, kUnsigned } kind;
    union {
        const void* pointer;
        long long signedValue;
        unsigned long long unsignedValue;
        const char* text;  // only while the call is entered; then copied
    };

    template <typename T>
    static LoggedArgument Of(T value) {
        LoggedArgument argument{};
        if constexpr (std::is_same_v<T, const char*>) {
            argument.kind = kText;
            argument.text = value;
        } else if constexpr (std::is_pointer_v<T>) {
            argument.kind = kPointer;
            argument.pointer = reinterpret_cast<const void*>(value);
        } else if constexpr (std::is_signed_v<T>) {
            argument.kind = kSigned;
            argument.signedValue = static_cast<long long>(value);
        } else {
            argument.kind = kUnsigned;
            argument.unsignedValue = static_cast<unsigned long long>(value);
        }
        return argument;
    }
};

class CallLog {
public:
    // Numbers and logs a call of `entry` in `table` (both names live as long
    // as the program); true when a raise was injected for it (the code is
    // raiseCode()).
    bool enter(const char* table, const char* entry, const LoggedArgument* arguments,
               std::size_t count);
    orvanne::ErrorCode raiseCode() const { return raiseCode_; }

    // Raise `code` instead of running the call numbered `callNumber`, or the
    // `occurrence`-th call of `entry` from now.
    void raiseAtCall(std::uint64_t callNumber, orvanne::ErrorCode code);
    void raiseAtEntry(const std::string& entry, orvanne::ErrorCode code, unsigned occurrence = 1);
    void stopRaising();
    // The calls that raised instead of running since the last raiseAtCall or
    // raiseAtEntry: 0 when the call asked for never came. Stopping and
    // clear() keep the count.
    std::uint64_t raises() const { return raises_; }

    // The records of the calls logged so far. Their texts are written out
    // here, for the calls logged since the last read, so a caller reads the
    // log afresh after more calls rather than keeping the vector.
    const std::vector<CallRecord>& calls() const;
    std::uint64_t callCount() const { return callNumber_; }
    // How many records calls() would give, without writing them out.
    std::size_t recordCount() const { return entered_.size(); }
    std::vector<CallRecord> callsTo(const std::string& entry) const;
    // Forgets the records; the numbering goes on.
    void clear();

private:
    // A call as it is entered: its names and where its arguments lie in
    // arguments_. Writing it out as a CallRecord waits for calls().
    struct Entered {
        std::uint64_t number;
        const char* table;
        const char* entry;
        std::uint32_t firstArgument;
        std::uint32_t argumentCount;
    };
    // For a text argument, the value is the offset in texts_ of the bytes the
    // log shows of it (at most its first 200, ended by a NUL), or kNullText.
    // Vectors, whose room clear() keeps: a log that is cleared and filled
    // again, as a benchmark's is, allocates nothing per call.
    static constexpr unsigned long long kNullText = ~0ull;
    std::vector<Entered> entered_;
    std::vector<LoggedArgument> arguments_;
    std::string texts_;
    // entered_ written out, in the same order; mutable because reading the
    // log writes out what was entered since.
    mutable std::vector<CallRecord> calls_;

    std::uint64_t callNumber_ = 0;
    std::uint64_t raiseAtCall_ = 0;
    std::string raiseEntry_;
    unsigned raiseOccurrence_ = 0;
    orvanne::ErrorCode raiseCode_ = 0;
    std::uint64_t raises_ = 0;
};

}  // namespace orvhost
