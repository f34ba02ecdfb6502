// The verbs' option checks, and the query rules their help repeats.
#include <string>
#include <vector>

#include "verbs.h"

namespace lumiver_search {
namespace {

// Builds the validators for option values: they accept by returning an empty string and refuse by
// returning the text that Refused makes. Refused also keeps the value and the reason in one record
// the validators share, so that LastFailedCheck can give the two apart afterwards. A later refusal
// overwrites the earlier one, and nothing here clears the record.
FailedCheck gFailed;

std::string Refused(const std::string& value, std::string why) {
    // The reason is moved into the record, so the line below reads it back from there; the
    // parameter no longer holds it.
    gFailed = {value, std::move(why)};
    return value + ": " + gFailed.why;
}

}  // namespace

const FailedCheck& LastFailedCheck() { return gFailed; }

CLI::Validator Between(long long low, long long high) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long value = 0;
            std::size_t used = 0;
            try {
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // stoll stops at the first character it cannot use: "12abc" gives 12 with used at 2 of
            // 5, and the comparison with the size refuses it. The test for 0 catches an empty
            // text, where used and the size are equal.
            if (used == 0 || used != text.size()) return Refused(text, "not a whole number");
            if (value < low || value > high) {
                return Refused(text, "not between " + std::to_string(low) + " and " + std::to_string(high));
            }
            return "";
        },
        range);
}

CLI::Validator OneOf(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += (list.empty() ? "" : ", ") + word;
    // The lambda copies the words and the list, so the validator does not depend on the caller's
    // vector staying alive.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            for (const std::string& word : words) {
                if (text == word) return "";
            }
            return Refused(text, "not one of " + list);
        },
        "{" + list + "}");
}

const char kQueryRules[] =
    "How a query is read:\n"
    "  - Words, separated by spaces, and phrases in double quotes (\"search hits\"); a document\n"
    "    matches when every word and every phrase occurs in it, on any of its pages.\n"
    "  - Each word and phrase is matched by the rules of lumiver-view find (lumiver-view find\n"
    "    --help): whole words unless --substring, Unicode NFKC with case folding, punctuation at\n"
    "    words' ends left out, a word hyphenated at a line's end joined again.\n"
    "  - Everything typed is text to find: OR, NEAR(, *, -, :, ^ and a quote without its\n"
    "    partner are parts of words, never operators.\n"
    "  - A query without words (empty, or only quotes and spaces) is refused.\n";

}  // namespace lumiver_search
