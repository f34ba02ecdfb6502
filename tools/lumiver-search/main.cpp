// lumiver-search: an index of many PDF documents in one file, searched in
// milliseconds, that writes for each result the highlight file the plug-in
// reads (`lumiver-search --help` lists the verbs; docs/search.md has the
// index's schema and the query rules).
//
//   lumiver-search index DB PATH...        add new and changed documents
//   lumiver-search search DB QUERY         documents ranked, with snippets
//   lumiver-search highlights DB DOCUMENT QUERY
//                                          the highlight file of one result
//   lumiver-search serve DB                the search page, over HTTP
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "verbs.h"

namespace lumiver_search {
namespace {

constexpr char kTool[] = "lumiver-search";

const Verb kVerbs[] = {
    {"index",
     "Index PDF documents (files, and folders searched for *.pdf) into the index DB: only new and changed ones "
     "are read; each document is one transaction.",
     DeclareIndex, RunIndex},
    {"search",
     "Search the index: the documents where every word and quoted phrase of the query occurs, best first, with "
     "their hits, pages and snippets.",
     DeclareSearch, RunSearch},
    {"highlights",
     "Write the highlight file of a query's hits in one indexed document, from the index alone, as "
     "lumiver-view find writes it.",
     DeclareHighlights, RunHighlights},
    {"serve",
     "Serve a search page over the index on this machine: results with marked snippets, each shown as the "
     "plug-in shows it, its highlight file and its PDF.",
     DeclareServe, RunServe},
};

std::string HelpOf(const CLI::App* command) {
    return std::string(kTool) + (command->get_parent() == nullptr ? "" : " " + command->get_name()) + " --help";
}

// The parser's failure as one line of the tool's: said from the parser's
// state and the error's type, not its wording.
std::string ParserMessage(const CLI::App& app, const CLI::Error& error, const std::vector<std::string>& args) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    const CLI::App* command = parsed.empty() ? &app : parsed.front();
    const std::string where = command == &app ? "" : command->get_name() + ": ";
    const std::string help = " (" + HelpOf(command) + ")";
    const std::vector<std::string> extra = command->remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr || !extra.empty()) {
        std::string joined;
        for (const std::string& word : extra) joined += (joined.empty() ? "" : " ") + word;
        const bool option = !extra.empty() && extra.front().size() > 1 && extra.front()[0] == '-';
        return where + joined + ": " + (option ? "unknown option" : "not expected") + help;
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
        const FailedCheck& check = LastFailedCheck();
        for (const CLI::Option* option : command->get_options()) {
            const std::vector<std::string>& results = option->results();
            if (!option->get_positional() && std::find(results.begin(), results.end(), check.value) != results.end()) {
                return where + option->get_name() + " " + check.value + ": " + check.why + help;
            }
        }
        return where + check.value + ": " + check.why + help;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            for (const CLI::Option* option : command->get_options()) {
                if (option->get_positional() || option->get_items_expected_min() == 0) continue;
                if (option->check_name(args[i]) && (i + 1 == args.size() || args[i + 1].rfind("-", 0) == 0)) {
                    return where + args[i] + ": a value is missing" + help;
                }
            }
        }
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (command == &app) return std::string("a verb is required (") + kTool + " --help lists them)";
        for (const CLI::Option* option : command->get_options()) {
            if (option->get_required() && option->count() == 0) return where + option->get_name() + ": missing" + help;
        }
    }
    return where + "the command line cannot be read" + help;
}

}  // namespace
}  // namespace lumiver_search

int main(int argc, char** argv) {
    using namespace lumiver_search;
    SetProgramName(kTool);
    CLI::App app{"An index of PDF documents in one file, searched in milliseconds, that writes the highlight file "
                 "of each result as the plug-in reads it.",
                 kTool};
    app.footer(ExitStatusHelp());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, const Verb*>> commands;
    for (const Verb& verb : kVerbs) {
        CLI::App* command = app.add_subcommand(verb.name, verb.about);
        command->set_help_flag("-h,--help", "print this help and exit");
        command->footer(ExitStatusHelp());
        verb.declare(*command);
        commands.emplace_back(command, &verb);
    }
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const Verb& verb : kVerbs) known |= std::strcmp(verb.name, argv[1]) == 0;
        if (!known) {
            ReportBadInput(std::string(argv[1]) + ": unknown verb (" + kTool + " --help lists them)");
            return kExitBadInput;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e) == 0 ? kExitDone : kExitBadInput;
        ReportBadInput(ParserMessage(app, e, std::vector<std::string>(argv + 1, argv + argc)));
        return kExitBadInput;
    }
    for (const auto& [command, verb] : commands) {
        if (command->parsed()) return verb->run();
    }
    return kExitBadInput;
}
