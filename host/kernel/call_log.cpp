#include "host/kernel/call_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace orvhost {
namespace {

// The log shows at most this many bytes of a text.
constexpr std::size_t kLoggedTextBytes = 200;

// A text as the log shows it: quoted, the bytes outside printable ASCII (and
// the quote and backslash) as \xNN. `text` is what enter() kept of it.
void AppendText(std::string& out, const char* text) {
    out += '"';
    for (const char* p = text; *p != '\0'; ++p) {
        // Through unsigned char, a byte such as 0xE9 prints as \xE9; a negative char would be
        // sign-extended to more digits.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    out += '"';
}

}  // namespace

bool CallLog::enter(const char* table, const char* entry, const LoggedArgument* arguments,
                    std::size_t count) {
    std::uint64_t number = ++callNumber_;
    entered_.push_back({number, table, entry, static_cast<std::uint32_t>(arguments_.size()),
                        static_cast<std::uint32_t>(count)});
    for (std::size_t i = 0; i < count; ++i) {
        LoggedArgument argument = arguments[i];
        if (argument.kind == LoggedArgument::kText) {
            const char* text = argument.text;
            if (text == nullptr) {
                argument.unsignedValue = kNullText;
            } else {
                argument.unsignedValue = texts_.size();
                texts_.append(text, strnlen(text, kLoggedTextBytes));
                texts_ += '\0';
            }
        }
        arguments_.push_back(argument);
    }
    if (raiseAtCall_ != 0 && raiseAtCall_ == number) {
        raiseAtCall_ = 0;
        ++raises_;
        return true;
    }
    if (raiseOccurrence_ != 0 && raiseEntry_ == entry && --raiseOccurrence_ == 0) {
        ++raises_;
        return true;
    }
    return false;
}

const std::vector<CallRecord>& CallLog::calls() const {
    // Starts at the first call not yet formatted: with five entered and three already written out,
    // k begins at 3.
    for (std::size_t k = calls_.size(); k < entered_.size(); ++k) {
        const Entered& call = entered_[k];
        std::string out;
        for (std::uint32_t i = 0; i < call.argumentCount; ++i) {
            const LoggedArgument& argument = arguments_[call.firstArgument + i];
            if (!out.empty()) out += ", ";
            switch (argument.kind) {
                case LoggedArgument::kText:
                    if (argument.unsignedValue == kNullText) {
                        out += "null";
                    } else {
                        AppendText(out, texts_.c_str() + argument.unsignedValue);
                    }
                    break;
                case LoggedArgument::kPointer:
                    if (argument.pointer == nullptr) {
                        out += "null";
                    } else {
                        char text[24];
                        std::snprintf(text, sizeof text, "%p", argument.pointer);
                        out += text;
                    }
                    break;
                case LoggedArgument::kSigned:
                    out += std::to_string(argument.signedValue);
                    break;
                case LoggedArgument::kUnsigned:
                    out += std::to_string(argument.unsignedValue);
                    break;
            }
        }
        calls_.push_back({call.number, call.table, call.entry, std::move(out)});
    }
    return calls_;
}

void CallLog::clear() {
    // These four go together: the records index into the arguments and texts, and calls() resumes
    // from the size of calls_. Call numbers run on, so an armed call number keeps its meaning.
    entered_.clear();
    arguments_.clear();
    texts_.clear();
    calls_.clear();
}

void CallLog::raiseAtCall(std::uint64_t callNumber, orvanne::ErrorCode code) {
    raiseAtCall_ = callNumber;
    raiseCode_ = code;
    raises_ = 0;
}

void CallLog::raiseAtEntry(const std::string& entry, orvanne::ErrorCode code, unsigned occurrence) {
    raiseEntry_ = entry;
    raiseOccurrence_ = occurrence;
    raiseCode_ = code;
    raises_ = 0;
}

void CallLog::stopRaising() {
    raiseAtCall_ = 0;
    raiseOccurrence_ = 0;
    raiseEntry_.clear();
}

std::vector<CallRecord> CallLog::callsTo(const std::string& entry) const {
    std::vector<CallRecord> out;
    // Going through calls() formats any outstanding records first. The result is a copy, which a
    // later clear() leaves intact.
    const std::vector<CallRecord>& all = calls();
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&](const CallRecord& call) { return call.entry == entry; });
    return out;
}

}  // namespace orvhost
