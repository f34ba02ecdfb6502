#include "verb_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "output.h"
#include "status.h"

namespace lumiver_tools {

namespace {

FailedCheck gFailed;
std::vector<std::string> gCommandLine;

// The usage line says where "--" goes: before arguments that begin with "-".
class Formatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, name);
        const std::string options = "[OPTIONS] ";
        const std::size_t at = usage.find(options);
        if (at != std::string::npos &&
            !app->get_options([](const CLI::Option* o) { return o->get_positional(); }).empty()) {
            usage.insert(at + options.size(), "[--] ");
        }
        return usage;
    }
};

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// The parser's failure as one line of the tool's: what the command line got
// wrong, the arguments in the order given, and where the help is; said from
// the parser's state and the error's type.
std::string ParserMessage(const VerbTable& table, const CLI::App& app, const CLI::Error& error,
                          const std::vector<std::string>& args) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    const CLI::App* command = parsed.empty() ? &app : parsed.front();
    const std::string where = command == &app ? "" : command->get_name() + ": ";
    const std::string help = " (" + std::string(table.tool) +
                             (command == &app ? "" : " " + command->get_name()) + " --help)";
    // Arguments left over explain a missing one too: "find doc.pdf -x" is
    // about -x, not the phrase that -x was taken for.
    const std::vector<std::string> extra = command->remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr || !extra.empty()) {
        const bool option = !extra.empty() && IsOptionWord(extra.front());
        return where + Joined(extra) + ": " + (option ? "unknown option" : "not expected") + help;
    }
    const FailedCheck& check = LastFailedCheck();
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && !check.why.empty()) {
        // The option that holds the refused value, by the name it was given.
        for (const CLI::Option* option : command->get_options()) {
            const std::vector<std::string>& results = option->results();
            if (!option->get_positional() &&
                std::find(results.begin(), results.end(), check.value) != results.end()) {
                return where + option->get_name() + " " + check.value + ": " + check.why + help;
            }
        }
        return where + check.value + ": " + check.why + help;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // An option that takes a value, given last or followed by another option.
        for (std::size_t i = 0; i < args.size(); ++i) {
            for (const CLI::Option* option : command->get_options()) {
                if (option->get_positional() || option->get_items_expected_min() == 0) continue;
                if (option->check_name(args[i]) &&
                    (i + 1 == args.size() || IsOptionWord(args[i + 1]))) {
                    return where + args[i] + ": a value is missing" + help;
                }
            }
        }
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (command == &app) {
            return "a " + std::string(table.word) + " is required (" + table.tool +
                   " --help lists them)";
        }
        for (const CLI::Option* option : command->get_options()) {
            if (option->get_required() && option->count() == 0)
                return where + option->get_name() + ": missing" + help;
        }
    }
    return where + "the command line cannot be read" + help;
}

}  // namespace

const FailedCheck& LastFailedCheck() { return gFailed; }

std::string RefuseValue(const std::string& value, const std::string& why) {
    gFailed = {value, why};
    return value + ": " + why;
}

std::string BoundText(double bound) {
    char text[32];
    // Whole numbers in full (64, 1000000), others as short as they go.
    if (std::floor(bound) == bound && std::fabs(bound) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", bound);
    } else {
        std::snprintf(text, sizeof text, "%g", bound);
    }
    return text;
}

CLI::Validator OneOf(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += (list.empty() ? "" : ", ") + word;
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            if (std::find(words.begin(), words.end(), text) != words.end()) return "";
            return RefuseValue(text, "not one of " + list);
        },
        "{" + list + "}");
}

const std::vector<std::string>& CommandLine() { return gCommandLine; }

int RunVerbs(const VerbTable& table, int argc, char** argv) {
    GuardStandardStreams();
    SetProgramName(table.tool);  // every message and progress line begins with it
    SetStatusMeanings(table.faultMeaning, table.unusableExamples);
    gCommandLine.assign(argv + 1, argv + argc);
    CLI::App app{table.about, table.tool};
    app.formatter(std::make_shared<Formatter>());
    app.footer(ExitStatusHelp());
    app.set_help_flag("-h,--help", "print this help and exit");
    if (table.version != nullptr) {
        app.set_version_flag("--version", table.version,
                             "print the tool's and the plug-in's versions and exit");
    }
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, const Verb*>> commands;
    for (std::size_t i = 0; i < table.count; ++i) {
        const Verb& verb = table.verbs[i];
        CLI::App* command = app.add_subcommand(verb.name, verb.hidden ? "" : verb.about);
        if (verb.hidden) command->group("");
        command->footer(ExitStatusHelp());
        verb.declare(*command);
        commands.emplace_back(command, &verb);
    }
    // A word where the verb belongs that names none: said as such, not as a
    // missing one.
    if (argc > 1 && argv[1][0] != '-') {
        const bool known =
            std::any_of(table.verbs, table.verbs + table.count,
                        [&](const Verb& verb) { return std::strcmp(verb.name, argv[1]) == 0; });
        if (!known) {
            ReportMessage(std::string(argv[1]) + ": unknown " + table.word + " (" + table.tool +
                          " --help lists them)");
            return kExitBadInput;
        }
    }
    gFailed = {};
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version are written here; what could not be is status 2.
        if (e.get_exit_code() == 0)
            return FinishStandardOutput(app.exit(e) == 0 ? kExitDone : kExitBadInput);
        ReportMessage(ParserMessage(table, app, e, gCommandLine));
        return kExitBadInput;
    }
    for (const auto& [command, verb] : commands) {
        if (command->parsed()) return verb->run();
    }
    return kExitBadInput;
}

}  // namespace lumiver_tools
