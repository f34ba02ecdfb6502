// A command line made of verbs, one file each: a verb declares its options
// on its own subcommand and keeps their values; its run returns the exit
// status (status.h). A tool's main is a table of its verbs handed to
// RunVerbs, which parses the command line and says what is wrong with it in
// the tool's own words, made from the parser's error types and state and
// from what our option checks refused, never from the parser's wording.
#pragma once

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace lumiver_tools {

struct Verb {
    const char* name;
    const char* about;
    void (*declare)(CLI::App& command);
    int (*run)();
    // Left out of the help: a verb the tool runs in a child of its own.
    bool hidden = false;
};

struct VerbTable {
    const char* tool;   // the program's name, also the messages' first word
    const char* about;  // the first line of `TOOL --help`
    const char* word;   // what the help calls a verb: "command", "verb"
    const Verb* verbs;
    std::size_t count;
    // The text of --version, and its line in the help; no --version when null.
    std::string (*version)() = nullptr;
    const char* versionAbout = "print the version and exit";
    // What statuses 1 and 2 mean for this tool, in its help (status.h).
    const char* faultMeaning = "a check or --strict found a fault";
    const char* unusableExamples = "missing or unreadable file, not a module, bad option";
};

// Guards the standard streams (output.h), then parses the command line, runs the verb it names and returns its status;
// help and version end with 0, an unusable command line with one message
// ("TOOL: VERB: WHAT: WHY (TOOL VERB --help)") and 2.
int RunVerbs(const VerbTable& table, int argc, char** argv);

// The command line the tool was started with, without the program: for a
// verb that runs itself again in a child process.
const std::vector<std::string>& CommandLine();

// The last value one of our option checks refused, and why.
struct FailedCheck {
    std::string value;
    std::string why;
};
const FailedCheck& LastFailedCheck();
// Records the refusal and returns "VALUE: WHY", as a validator returns it.
std::string RefuseValue(const std::string& value, const std::string& why);

// A bound as a person writes it: 10, 2.5, 1000000.
std::string BoundText(double bound);

// Values held to a range ("700: not between 10 and 600 dots per inch"); a
// whole number for an integral Number ("1.5: not a whole number"), else any
// number ("many: not a number").
template <typename Number>
CLI::Validator Between(Number low, Number high, const std::string& unit = "") {
    const std::string tail = unit.empty() ? "" : " " + unit;
    const std::string range =
        BoundText(static_cast<double>(low)) + " to " + BoundText(static_cast<double>(high)) + tail;
    const std::string outside = "not between " + BoundText(static_cast<double>(low)) + " and " +
                                BoundText(static_cast<double>(high)) + tail;
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            Number value{};
            if (CLI::detail::lexical_cast(text, value)) {
                return value < low || value > high ? RefuseValue(text, outside) : "";
            }
            if constexpr (std::is_integral_v<Number>) {
                // A whole number beyond what the type holds (-1 for a count)
                // is outside the range too.
                double number = 0;
                if (CLI::detail::lexical_cast(text, number) && std::isfinite(number) &&
                    std::floor(number) == number) {
                    return RefuseValue(text, outside);
                }
                return RefuseValue(text, "not a whole number");
            } else {
                return RefuseValue(text, "not a number");
            }
        },
        range);
}

// One of a few words ("lines: not one of characters, words").
CLI::Validator OneOf(const std::vector<std::string>& words);

}  // namespace lumiver_tools
