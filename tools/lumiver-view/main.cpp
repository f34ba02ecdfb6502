// lumiver-view: runs a plug-in module in the reference viewer and reports
// what it did (`lumiver-view --help` lists the commands).
//
//   lumiver-view load [--timeout SECONDS] <module>
//                                 load the module as the viewer does, run its
//                                 phases, open a document with a highlight
//                                 file, unload it; print the load report (in
//                                 a child process with a time limit, so that
//                                 a module that crashes or hangs is reported)
//   lumiver-view open <pdf> <highlights>
//                                 the main job: open the PDF with the
//                                 highlight file, report what the plug-in
//                                 highlighted (native builds)
//   lumiver-view find <pdf> <phrase>
//                                 print a highlight file of the phrase's
//                                 occurrences (native builds)
//   lumiver-view explain <pdf> <highlights>
//                                 what became of every tag of the file and
//                                 why (native builds)
//   lumiver-view text <pdf> [--page N] [--units words|characters]
//                                 a page's words or characters with their
//                                 indices and boxes (native builds)
//   lumiver-view check [--timeout SECONDS] <module>
//                                 validate the module: exports, cold and warm
//                                 loads, the records it writes, unusual
//                                 viewers, every allocation refused and every
//                                 viewer call failing in turn, other locales
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "child_process.h"
#include "commands.h"
#include "module_file.h"
#include "told_load.h"
#include "tool_common.h"
#include "words.h"
#include "host/host.h"
#include "host/loader/load_sequence.h"
#include "host/model/documents.h"
#include "host/model/events.h"
#include "host/model/open_params.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "src/resources/lumiver_resources.h"  // the plug-in's button names

namespace {

using namespace orvanne;

const char* Answer(const std::optional<Bool16>& result) {
    if (!result) return "failure escaped";
    return *result != 0 ? "1" : "0";
}

// What plug-ins have registered with the viewer at one moment.
struct Registered {
    std::vector<orvhost::NotificationRecord> notifications;
    std::vector<orvhost::PageViewProcRecord> pageViewProcs;
    std::map<Atom, orvhost::OpenParamRegistration> openParams;
    std::vector<std::string> servers;
    std::vector<std::string> toolbar;
    std::size_t blocks;
    std::size_t bytes;
};

Registered Snapshot(orvhost::Host& host) {
    return {host.events().notifications(), host.events().pageViewProcs(),
            host.openParams().registrations(), host.registry().serverNames(),
            host.toolbar().names(),          host.allocator().liveBlocks(),
            host.allocator().liveBytes()};
}

// Addresses change from run to run; the report shows them only when asked.
bool gVerbose = false;

// The address followed by `then`, or nothing unless the report is verbose.
std::string Address(const void* address, const char* then) {
    if (!gVerbose) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text + std::string(then);
}

std::string Wrapping(orvhost::Host& host, HostCallback proc) {
    std::optional<ExtensionId> wrapper = host.kernel().wrapperOf(reinterpret_cast<ProcAddress>(proc));
    const std::string address = Address(reinterpret_cast<const void*>(proc), ", ");
    if (!wrapper) return address + "not wrapped";
    return address + "wrapped for extension " + std::to_string(*wrapper);
}

// The toolbar buttons that are new in `after`, each with its neighbours.
void PrintNewButtons(const Registered& before, const Registered& after) {
    for (std::size_t i = 0; i < after.toolbar.size(); ++i) {
        const std::string& name = after.toolbar[i];
        if (std::find(before.toolbar.begin(), before.toolbar.end(), name) != before.toolbar.end()) continue;
        std::printf("  toolbar button \"%s\", after \"%s\", before \"%s\"\n", name.c_str(),
                    i > 0 ? after.toolbar[i - 1].c_str() : "(start)",
                    i + 1 < after.toolbar.size() ? after.toolbar[i + 1].c_str() : "(end)");
    }
}

void PrintRegistered(orvhost::Host& host, const Registered& before, const Registered& after) {
    for (const std::string& name : after.servers) {
        if (std::find(before.servers.begin(), before.servers.end(), name) == before.servers.end()) {
            std::printf("  table server \"%s\"\n", name.c_str());
        }
    }
    for (std::size_t i = before.notifications.size(); i < after.notifications.size(); ++i) {
        const orvhost::NotificationRecord& n = after.notifications[i];
        std::printf("  event %u: procedure %s\n", n.event, Wrapping(host, n.proc).c_str());
    }
    for (std::size_t i = before.pageViewProcs.size(); i < after.pageViewProcs.size(); ++i) {
        std::printf("  page-view procedure %s\n", Wrapping(host, after.pageViewProcs[i].proc).c_str());
    }
    const OpenParamHandlerRecord* first = nullptr;
    for (const auto& [key, registration] : after.openParams) {
        if (before.openParams.count(key) != 0) continue;
        std::optional<std::string> text = host.kernel().atomText(key);
        std::printf("  open-parameter key \"%s\": ", text ? text->c_str() : "?");
        if (first != nullptr && registration.record == first) {
            std::puts("the same handler record");
        } else {
            std::printf("handler record %s(size %u), handler %s\n",
                        Address(registration.record, " ").c_str(), registration.record->size,
                        Wrapping(host, registration.record->handler).c_str());
        }
        if (first == nullptr) first = registration.record;
    }
    PrintNewButtons(before, after);
    std::printf("  blocks allocated: %zu (%zu bytes)\n", after.blocks - std::min(after.blocks, before.blocks),
                after.bytes - std::min(after.bytes, before.bytes));
}

void PrintTakenBack(orvhost::Host& host, const Registered& before, const Registered& after) {
    bool any = false;
    for (const auto& [key, registration] : before.openParams) {
        if (after.openParams.count(key) != 0) continue;
        std::optional<std::string> text = host.kernel().atomText(key);
        std::printf("  open-parameter key \"%s\" unregistered\n", text ? text->c_str() : "?");
        any = true;
    }
    for (const std::string& name : before.toolbar) {
        if (std::find(after.toolbar.begin(), after.toolbar.end(), name) == after.toolbar.end()) {
            std::printf("  toolbar button \"%s\" taken off\n", name.c_str());
            any = true;
        }
    }
    if (before.blocks > after.blocks) {
        std::printf("  blocks freed: %zu (%zu bytes)\n", before.blocks - after.blocks, before.bytes - after.bytes);
        any = true;
    }
    if (!any) std::puts("  nothing");
    std::printf("left in place: event procedures %zu, page-view procedures %zu, table servers %zu, "
                "toolbar buttons %zu\n",
                after.notifications.size(), after.pageViewProcs.size(), after.servers.size(),
                after.toolbar.size());
}

// A document of six pages opened with a highlight file as the "xml" open
// parameter, between initialization and unload, so that the report shows the
// handler reached and what a document's highlighting keeps.
constexpr char kSampleFile[] =
    "<XML>\n<Body>\n<highlights>\n<loc pg=1 pos=0 len=2>\n<loc pg=3 pos=4 len=1>\n</highlights>\n</Body>\n";

std::size_t OpenSampleDocument(orvhost::Host& host) {
    orvhost::SyntheticDocument pages;
    for (int page = 0; page < 6; ++page) pages.pages.push_back(orvhost::NumberedWords(40));
    Document document = host.documents().open(pages);
    const std::size_t blocks = host.allocator().liveBlocks();
    orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host, document, "xml", kSampleFile);
    host.views().setActive(opened.view);
    host.handleEvents();
    host.toolbar().refresh();
    if (!opened.handlerCalled) {
        std::puts("document opened with \"xml\": no handler registered");
        return 0;
    }
    const std::size_t held = host.allocator().liveBlocks() - std::min(host.allocator().liveBlocks(), blocks);
    std::printf("document opened with \"xml\": handler result %s, page %d shown, blocks held for its "
                "highlighting: %zu\n",
                Answer(opened.result), host.views().pageView(opened.view).page(), held);
    for (const char* name : {LUMIVER_BUTTON_PREV_NAME, LUMIVER_BUTTON_NEXT_NAME}) {
        if (const orvhost::ToolButtonRecord* button = host.toolbar().onToolbar(name)) {
            std::printf("  button \"%s\": %s\n", name, button->isEnabled ? "enabled" : "disabled");
        }
    }
    return held;
}

void PrintTableRequests(orvhost::Host& host) {
    std::puts("tables asked for, in order:");
    for (const orvhost::TableRequest& r : host.registry().requests()) {
        if (r.granted) {
            std::printf("  %-15s 0x%08x  bound, table of version 0x%08x\n", r.name.c_str(), r.version,
                        r.servedAt);
        } else {
            std::printf("  %-15s 0x%08x  refused\n", r.name.c_str(), r.version);
        }
    }
    for (const std::string& line : host.debuggerOutput()) std::printf("debugger: %s", line.c_str());
}

void PrintHandshake(orvhost::Host& host, const orvhost::PluginModule& module, const std::optional<Bool16>& shook,
                    const HandshakeRecord& handshake) {
    std::optional<std::string> name = host.kernel().atomText(handshake.pluginName);
    std::printf("handshake: result %s, name \"%s\"\n", Answer(shook), name ? name->c_str() : "");
    const struct {
        const char* label;
        HostCallback proc;
    } phases[] = {{"export", handshake.exportPhase},
                  {"initialization", handshake.initPhase},
                  {"unload", handshake.unloadPhase}};
    for (const auto& phase : phases) {
        std::optional<ExtensionId> wrapper = host.kernel().wrapperOf(phase.proc);
        std::printf("phase registered: %-14s %s\n", phase.label,
                    phase.proc == nullptr ? "no"
                    : wrapper == module.extension() ? "yes, wrapped for its extension"
                                                    : "yes, but not wrapped");
    }
}

// lumiver-view load MODULE: the load-time report; addresses only when
// `verbose`, so that two runs print the same. Each step is told to the
// parent before it runs (TellStep), when there is one.
int LoadReport(const std::string& path, bool verbose) {
    gVerbose = verbose;
    if (const std::optional<std::string> why = lumiver_view::WhyNotAModule(path)) {
        lumiver_view::Complain(path, *why);
        return lumiver_view::kExitBadInput;
    }
    lumiver_view::TellStep("while the viewer loaded the module");
    orvhost::Host host;
    orvhost::PluginModule* module = host.openModule(path);
    if (module == nullptr) {
        lumiver_view::Complain(path, "cannot be loaded: " + lumiver_view::LoaderReason(path, host.loadError()));
        return lumiver_view::kExitBadInput;
    }
    std::printf("module: %s\n", path.c_str());

    // Each step of the load as the viewer runs it, with what it did; what the
    // phases registered is told by what the viewer holds before and after.
    orvhost::LoadSequence load(module);
    lumiver_view::ToldLoad told(load);
    Registered before{};
    bool phasesReached = false;
    while (std::optional<orvhost::LoadStepReport> step = told.next()) {
        switch (step->step) {
        case orvhost::LoadStep::kMain:
            std::printf("PlugInMain: viewer version 0x%08x, agreed 0x%08x, result %s\n", kHandshakeVersion,
                        load.main().agreed, Answer(step->result));
            break;
        case orvhost::LoadStep::kSetup:
            std::printf("set-up: result %s\n", Answer(step->result));
            PrintTableRequests(host);
            break;
        case orvhost::LoadStep::kHandshake:
            PrintHandshake(host, *module, step->result, load.handshakeRecord());
            phasesReached = step->stop.empty();
            before = Snapshot(host);
            break;
        case orvhost::LoadStep::kExport:
        case orvhost::LoadStep::kInitialization: {
            std::printf("%s phase: result %s\n", orvhost::LoadStepName(step->step), Answer(step->result));
            const Registered after = Snapshot(host);
            PrintRegistered(host, before, after);
            before = after;
            break;
        }
        }
        if (!step->stop.empty()) std::printf("load ended: %s\n", step->stop.c_str());
    }
    if (!phasesReached) return lumiver_view::kExitFault;
    lumiver_view::TellStep("while a document was opened with a highlight file");
    const std::size_t kept = load.startedUp() ? OpenSampleDocument(host) : 0;

    const Registered beforeUnload = Snapshot(host);
    lumiver_view::TellStep("in the unload phase");
    std::printf("unload phase: result %s\n", Answer(module->unloadPhase()));
    std::puts("unload took back:");
    PrintTakenBack(host, beforeUnload, Snapshot(host));
    lumiver_view::TellStep("while the viewer let the module go");
    host.closeModule(module);
    const std::size_t leaked = host.allocator().liveBlocks() - std::min(host.allocator().liveBlocks(), kept);
    std::printf("after unload: blocks still allocated %zu (kept by design with highlighting still "
                "registered %zu, leaked %zu), failures escaped %zu, boundary violations %zu\n",
                host.allocator().liveBlocks(), host.allocator().liveBlocks() - leaked, leaked, host.kernel().escapedFailures().size(),
                host.violations().lines().size());
    for (const std::string& v : host.violations().lines()) std::printf("violation: %s\n", v.c_str());
    // A module that did not start up is at fault, however far it got.
    return load.startedUp() ? lumiver_view::kExitDone : lumiver_view::kExitFault;
}

// lumiver-view load: the report made in a child of this program (started
// with the same arguments) with a time limit; a child that crashed, ended
// before its report or ran out of time has its report as far as it got,
// then "load ended: crashed (signal 11) in the initialization phase", and
// status 1.
int Load(const std::vector<std::string>& arguments, const std::string& path, bool verbose, unsigned timeout) {
    using namespace lumiver_view;
    if (StartedToTell()) {
        EndOnCrash();
        return EndTelling(LoadReport(path, verbose));
    }
    // Said in one line without a child.
    if (const std::optional<std::string> why = WhyNotAModule(path)) {
        Complain(path, *why);
        return kExitBadInput;
    }
    const ToldEnd end = RunSelfTelling(arguments, timeout);
    if (end.asTold) return end.status;
    WriteStandardOutput("load ended: " + end.what + "\n");
    return FinishStandardOutput(kExitFault);
}

}  // namespace

// ---- The command line ----------------------------------------------------------------

namespace lumiver_view {
namespace {

constexpr char kTool[] = "lumiver-view";

std::string VersionText() {
    char handshake[16];
    std::snprintf(handshake, sizeof handshake, "0x%08x", kHandshakeVersion);
    return std::string(kTool) + " " + LUMIVER_VIEW_VERSION + " (the reference viewer, handshake " + handshake +
           ")\nplug-in: Lumiver " + LUMIVER_RESOURCE_VERSION_TEXT
#if defined(LUMIVER_VIEW_PDF)
           + " (" + LUMIVER_BUILT_MODULE + ")"
#endif
        ;
}

// The usage line says where "--" goes: before arguments that begin with "-".
class Formatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, name);
        const std::string options = "[OPTIONS] ";
        const std::size_t at = usage.find(options);
        if (at != std::string::npos && !app->get_options([](const CLI::Option* o) { return o->get_positional(); }).empty()) {
            usage.insert(at + options.size(), "[--] ");
        }
        return usage;
    }
};

// Values held to a range, in the tool's words ("700: not between 10 and 600").
template <typename Number>
CLI::Validator Between(Number low, Number high, const std::string& unit) {
    const std::string range = Decimal(static_cast<double>(low)) + " to " + Decimal(static_cast<double>(high));
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            Number value{};
            if (!CLI::detail::lexical_cast(text, value)) return text + ": not a number";
            if (value < low || value > high) return text + ": not between " + Decimal(static_cast<double>(low)) + " and " +
                                                 Decimal(static_cast<double>(high)) + (unit.empty() ? "" : " " + unit);
            return "";
        },
        range + (unit.empty() ? "" : " " + unit));
}

// One of a few words ("lines: not one of characters, words"); used by the
// commands on PDF documents.
[[maybe_unused]] CLI::Validator OneOf(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += (list.empty() ? "" : ", ") + word;
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            for (const std::string& word : words) {
                if (text == word) return "";
            }
            return text + ": not one of " + list;
        },
        "{" + list + "}");
}

// The document, the highlight file and how the viewer opens it with the
// plug-in: the options `open` and `explain` share, in the same order.
template <typename Options>
void AddOpenParameterOptions(CLI::App* command, Options& options) {
    command->add_option("document", options.document, "the PDF document")->required();
    command->add_option("highlights", options.highlights, "the highlight file, or - for standard input")
        ->required();
    command->add_option("--module", options.module, "the plug-in module")->capture_default_str();
    command->add_option("--key", options.key, "the open parameter's key")
        ->check(OneOf({"xml", "orvakiv"}))
        ->capture_default_str();
    command->add_option("--answer", options.answer,
                        "the user's answer when the viewer asks whether to show the highlights anyway")
        ->check(OneOf({"yes", "no"}))
        ->capture_default_str();
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !std::isupper(static_cast<unsigned char>(text[1])))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// A parser error as one line of the tool's own: what the command line got
// wrong, the arguments in the order given, and where the help is.
std::string ParserMessage(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    const CLI::App* command = parsed.empty() ? &app : parsed.front();
    const std::string help = std::string(kTool) + (command == &app ? "" : " " + command->get_name()) + " --help";
    const std::string where = command == &app ? "" : command->get_name() + ": ";
    // Arguments left over explain a missing one too: "find doc.pdf -x" is
    // about -x, not the phrase that -x was taken for.
    const std::vector<std::string> extra = command->remaining();
    if (!extra.empty()) {
        const bool option = extra.front().size() > 1 && extra.front()[0] == '-';
        return where + Joined(extra) + ": " + (option ? "unknown option" : "not expected") + " (" + help + ")";
    }
    std::string what = error.what();
    const std::string required = " is required";
    if (error.get_name() == "RequiredError" && what.size() > required.size() &&
        what.compare(what.size() - required.size(), required.size(), required) == 0) {
        return where + what.substr(0, what.size() - required.size()) + ": missing (" + help + ")";
    }
    // Our validators say "VALUE: WHY" after the option's name.
    if (error.get_name() == "ValidationError") {
        const std::size_t colon = what.find(": ");
        if (colon != std::string::npos) what.replace(colon, 2, " ");
        return where + what + " (" + help + ")";
    }
    if (error.get_name() == "ArgumentMismatch" && what.find(" missing") != std::string::npos) {
        return where + what.substr(0, what.find(':')) + ": a value is missing (" + help + ")";
    }
    const std::string unconverted = "Could not convert: ";
    if (what.rfind(unconverted, 0) == 0) {
        what = what.substr(unconverted.size());
        const std::size_t equals = what.find(" = ");
        if (equals != std::string::npos) what = what.substr(0, equals) + " " + what.substr(equals + 3) + ": not a number";
        return where + what + " (" + help + ")";
    }
    return where + LowerFirst(what) + " (" + help + ")";
}

}  // namespace
}  // namespace lumiver_view

int main(int argc, char** argv) {
    using namespace lumiver_view;
    GuardStandardStreams();
    SetProgramName(kTool);
    CLI::App app{"Runs a plug-in module in the reference viewer and reports what it did.", kTool};
    app.formatter(std::make_shared<lumiver_view::Formatter>());
    app.footer(ExitStatusHelp());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", &VersionText, "print the tool's and the plug-in's versions and exit");
    app.require_subcommand(1);
    const auto command = [&](const char* name, const std::string& about) {
        CLI::App* sub = app.add_subcommand(name, about);
        sub->footer(ExitStatusHelp());
        return sub;
    };

    std::string modulePath;
    std::string checkCase;
    unsigned checkTimeout = kCheckTimeoutSeconds;
    CLI::App* check = command(
        "check", "Validate a plug-in module: its exports, cold and warm loads, the records it writes, unusual "
                 "viewers, every allocation refused and every viewer call failing in turn, other locales; each "
                 "check in a process of its own.");
    check->add_option("--timeout", checkTimeout, "seconds each check may take")
        ->check(Between(1u, 3600u, "seconds"))
        ->capture_default_str();
    check->add_option("module", modulePath, "the plug-in module")->required();
    // One check, in the child process the validator starts for it.
    CLI::App* oneCheck = app.add_subcommand("check-case", "")->group("");
    oneCheck->add_option("case", checkCase)->required();
    oneCheck->add_option("module", modulePath)->required();
    bool verbose = false;
    unsigned loadTimeout = kCheckTimeoutSeconds;
    CLI::App* load = command("load", "Load a module as the viewer does, run its phases, unload it; print the load "
                                     "report. The module runs in a process of its own with a time limit.");
    load->add_flag("--verbose", verbose, "show the addresses of procedures and records too");
    load->add_option("--timeout", loadTimeout, "seconds the load may take")
        ->check(Between(1u, 3600u, "seconds"))
        ->capture_default_str();
    load->add_option("module", modulePath, "the plug-in module")->required();

#if defined(LUMIVER_VIEW_PDF)
    FindOptions find;
    CLI::App* findCommand = command(
        "find", "Print a highlight file of every occurrence of a phrase, or of several, in a PDF document, "
                "counted as the viewer counts; the number of occurrences and of pages on standard error.");
    findCommand->add_option("document", find.document, "the PDF document")->required();
    findCommand->add_option("phrase", find.phrase,
                            "the words to find; a phrase that begins with - goes after --, as in: "
                            "find paper.pdf --units words -- \"-v option\"")
        ->each([&find](const std::string&) { find.phraseGiven = true; });
    findCommand->add_option("--phrase", find.phrases,
                            "another phrase to find, with its own occurrences in the same file (repeat for more; "
                            "the document is read once for all)");
    findCommand->add_option("--units", find.units, "count hits in characters or in words")
        ->check(OneOf({"characters", "words"}))
        ->capture_default_str();
    findCommand->add_flag("--substring", find.substring,
                          "let the first phrase word end a page word, the last begin one, and a phrase of "
                          "one word lie inside one");
    findCommand->add_flag("--match-case", find.matchCase, "compare letters in their case (\"User\" is not \"user\")");
    findCommand->add_flag("--ignore-diacritics", find.ignoreDiacritics,
                          "compare letters without their accents and other marks (\"these\" finds \"th\u00e8se\")");
    findCommand->add_flag("--any", find.anyWord, "find each word of a phrase on its own, every occurrence a hit");
    findCommand->add_flag("--after-elision", find.afterElision,
                          "let a word match the part of a page word after an elided article or pronoun "
                          "(\"option\" finds \"l\u2019option\", \"arte\" \"dell\u2019arte\")");
    findCommand->add_option("--color", find.color, "the hits' color, six hexadecimal digits (RRGGBB)");
    findCommand->add_option("--mode", find.mode,
                            "active: the viewer scrolls to the first hits (mode=active); passive: it does not "
                            "(no mode in the file)")
        ->check(OneOf({"active", "passive"}))
        ->capture_default_str();
    findCommand->add_option("--key", find.key,
                            "print the open parameter for this key (KEY=file on one line) instead of the file")
        ->check(OneOf({"xml", "orvakiv"}));
    findCommand->add_flag("--json", find.json,
                          "print one JSON object instead: the occurrences in total, by page and by phrase, "
                          "and the file (or the open parameter) as a string");
    findCommand->footer(
        "How the phrase is matched:\n"
        "  - The phrase is split into words at any white space, no-break and thin spaces included.\n"
        "  - Both sides are compared in Unicode NFKC with case folding (none with --match-case),\n"
        "    typographic apostrophes and quotation marks read as ' and \": \"User's\" finds\n"
        "    \"user\u2019s\", a decomposed \u00e9 a precomposed one; --ignore-diacritics drops the marks\n"
        "    of both sides (\"cafe\" finds \"caf\u00e9\").\n"
        "  - Each phrase word must be a whole word of the page (unless --substring). Quotes,\n"
        "    brackets, full stops, commas, colons, semicolons, question and exclamation marks and\n"
        "    dashes at a word's ends do not count, on the page or in the phrase.\n"
        "  - A match never crosses the gap between two words of the page where the phrase has no\n"
        "    white space: \"into\" does not find \"in to\".\n"
        "  - A word ending in a hyphen at the end of a line and the next line's first word are\n"
        "    one word, joined without the hyphen or with it (\"co-\" / \"efficients\" is\n"
        "    \"coefficients\" and \"co-efficients\"); neither half is found alone.\n"
        "  - Letter-spaced text is not joined: each letter the page has as a word is a word.\n"
        "  - --after-elision: a page word of one to six letters, an apostrophe and a word also\n"
        "    matches as that word (\"l\u2019option\" as \"option\").\n"
        "  - --any: each word of the phrase is found on its own; of two occurrences that overlap,\n"
        "    the one that begins first (or the longer) is the hit.\n"
        "  - A hit in words covers whole page words; a hit in characters only the matched letters\n"
        "    and what lies between them (the hyphen of a joined word too).\n"
        "  - Occurrences do not overlap; with several phrases each has its own, in one file in page\n"
        "    and reading order (a hit two phrases found is written once).\n"
        "An empty phrase is refused. Finding nothing is status 0 with a file without hits; standard\n"
        "error then says what the pages have instead of a word where they have it in other forms\n"
        "(\"LaTeX: 0 as one word; 14 as the page words L A TEX\"), and does so too when such forms\n"
        "outnumber what was found.\n\n" + std::string(ExitStatusHelp()));

    OpenOptions open;
    open.module = LUMIVER_BUILT_MODULE;
    CLI::App* openCommand = command(
        "open", "Open a PDF document with a highlight file as the open parameter, the plug-in loaded; "
                "press Prev and Next on request; report what the plug-in highlighted.");
    AddOpenParameterOptions(openCommand, open);
    openCommand
        ->add_option("--step-mode", open.stepMode,
                     "how Prev and Next step, set through the plug-in's table before the presses: page by "
                     "page, hit by hit, or page by page without drawing (default: page, as the plug-in starts)")
        ->check(OneOf({"page", "hit", "page-only"}));
    openCommand->add_option("--press", open.presses, "press the button Prev or Next (repeat for more)")
        ->check(OneOf({"prev", "next"}));
    openCommand->footer(
        "Where the report's fields come from:\n"
        "  pages, hits, color, current      read back through the plug-in's \"OrvaKIV\" table; entries and\n"
        "                                   hits are counted from 0, hitCount is the current entry's\n"
        "  units, wordFinderVersion         the first selection the plug-in had the viewer's document model\n"
        "                                   build while the document opened (its handler, then the first\n"
        "                                   drawing of the page shown); null (\"not shown\") when it built none\n"
        "  scroll                           whether the plug-in read the page view's visible area after the\n"
        "                                   handler had the first hits selected; null (\"not shown\") when\n"
        "                                   the handler selected none\n"
        "  text                             the hit as the document model selects it in that unit; null when\n"
        "                                   the unit is not known or the hit's page is not in the document\n"
        "                                   (then \"pageMissing\": true)\n"
        "  nothingShownBecause              why the viewer showed nothing: how the reading of the file ended,\n"
        "                                   as explain names it; null when shown\n\n" +
        std::string(ExitStatusHelp()));
    openCommand->add_flag("--shift", open.shift, "hold the shift key (modifier bit 0) for every press");
    openCommand->add_flag("--json", open.json, "print the report as one JSON object");
    openCommand->add_option("--png", open.pictures,
                            "write a picture of the page shown, at the start and after each press, into this "
                            "folder (replacing the pictures an earlier run wrote there)");
    openCommand->add_option("--html", open.html,
                            "write a report to open in a browser, with pictures of the start and each press, "
                            "into this folder (as report.html)");
    openCommand->add_option("--dpi", open.dpi, "the pictures' resolution")
        ->check(Between(kLeastDpi, kMostDpi, "dots per inch"))
        ->capture_default_str();
    openCommand->add_option("--timeout", open.timeout,
                            "seconds the run may take (the module runs in a process of its own)")
        ->check(Between(1u, 3600u, "seconds"))
        ->capture_default_str();

    lumiver_view::ExplainOptions explain;
    explain.module = LUMIVER_BUILT_MODULE;
    CLI::App* explainCommand = command(
        "explain", "Tell what became of every tag of a highlight file, and why, as the plug-in's reader decided "
                   "it, each hit checked against the PDF document; then what the plug-in showed.");
    AddOpenParameterOptions(explainCommand, explain);
    explainCommand->add_flag("--json", explain.json, "print the explanation as one JSON object");
    explainCommand->add_flag("--strict", explain.strict,
                             "exit with status 1 when any tag is not a hit as written, a setting fell back, or "
                             "nothing was shown");

    lumiver_view::TextOptions text;
    CLI::App* textCommand = command(
        "text", "Print a page's words, or characters, with the indices the viewer counts them by and their "
                "boxes (left, top, right, bottom in points from the page's bottom left).");
    textCommand->add_option("document", text.document, "the PDF document")->required();
    textCommand->add_option("--page", text.page, "the page, a decimal number counted from 0 as highlight files count")
        ->capture_default_str();
    textCommand->add_option("--units", text.units, "list the page's words or its characters")
        ->check(OneOf({"words", "characters"}))
        ->capture_default_str();
    textCommand->add_flag("--json", text.json, "print the page as one JSON object");
#endif

    // A word where the command belongs that names none: said as such, not
    // as a missing subcommand.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
            known |= sub->get_name() == argv[1];
        }
        if (!known) {
            ReportBadInput(std::string(argv[1]) + ": unknown command (" + kTool + " --help lists them)");
            return kExitBadInput;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return FinishStandardOutput(app.exit(e) == 0 ? kExitDone : kExitBadInput);
    } catch (const CLI::CallForVersion& e) {
        return FinishStandardOutput(app.exit(e) == 0 ? kExitDone : kExitBadInput);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return FinishStandardOutput(app.exit(e) == 0 ? kExitDone : kExitBadInput);
        if (app.get_subcommands().empty() && app.remaining().empty() && e.get_name() == "RequiredError") {
            ReportBadInput(std::string("a command is required (") + kTool + " --help lists them)");
        } else {
            ReportBadInput(ParserMessage(app, e));
        }
        return kExitBadInput;
    }
    // Every command's output is judged when it ends: what could not be
    // written is status 2.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (*check) return FinishStandardOutput(Check(modulePath, checkTimeout));
    if (*oneCheck) return FinishStandardOutput(CheckCase(checkCase, modulePath));
#if defined(LUMIVER_VIEW_PDF)
    if (*findCommand) return FinishStandardOutput(lumiver_view::Find(find));
    if (*openCommand) return lumiver_view::OpenInChild(open, arguments);
    if (*textCommand) return FinishStandardOutput(lumiver_view::Text(text));
    if (*explainCommand) return FinishStandardOutput(lumiver_view::Explain(explain));
#endif
    return Load(arguments, modulePath, verbose, loadTimeout);
}
