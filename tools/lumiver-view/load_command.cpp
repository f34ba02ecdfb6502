// lumiver-view load [--verbose] [--timeout SECONDS] MODULE: loads the module
// as the viewer does, runs its phases, opens a document with a highlight
// file, unloads it, and prints what it did at each step. The report is made
// in a child of this program (started with the same arguments) with a time
// limit: a child that crashed, ended before its report or ran out of time
// has its report as far as it got, then "load ended: crashed (signal 11) in
// the initialization phase", and status 1.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "child_process.h"
#include "host/host.h"
#include "host/loader/load_sequence.h"
#include "host/model/documents.h"
#include "host/model/events.h"
#include "host/model/open_params.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "module_activity.h"
#include "module_file.h"
#include "tool_entry.h"  // the plug-in's button names
#include "told_load.h"
#include "verbs.h"

namespace lumiver_view {
namespace {

using namespace orvanne;
using orvhost::LoadStep;

const char* Answer(const std::optional<Bool16>& result) {
    if (!result) return "failure escaped";
    return *result != 0 ? "1" : "0";
}

struct {
    std::string module;
    std::vector<std::string> with;    // loaded beside it, in this order
    std::vector<std::string> params;  // KEY=FILE, passed in this order
    bool verbose = false;
    unsigned timeout = kCheckTimeoutSeconds;
} gOptions;

// The address followed by `then`, or nothing unless the report is verbose:
// addresses change from run to run.
std::string Address(const void* address, const char* then) {
    if (!gOptions.verbose) return "";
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
        if (std::find(before.toolbar.begin(), before.toolbar.end(), name) != before.toolbar.end())
            continue;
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
        std::printf("  page-view procedure %s\n",
                    Wrapping(host, after.pageViewProcs[i].proc).c_str());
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
    std::printf("  blocks allocated: %zu (%zu bytes)\n",
                after.blocks - std::min(after.blocks, before.blocks),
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
        std::printf("  blocks freed: %zu (%zu bytes)\n", before.blocks - after.blocks,
                    before.bytes - after.bytes);
        any = true;
    }
    if (!any) std::puts("  nothing");
    std::printf(
        "left in place: event procedures %zu, page-view procedures %zu, table servers %zu, "
        "toolbar buttons %zu\n",
        after.notifications.size(), after.pageViewProcs.size(), after.servers.size(),
        after.toolbar.size());
}

// A document of six pages opened with a highlight file as the "xml" open
// parameter, between initialization and unload, so that the report shows the
// handler reached and what a document's highlighting keeps.
constexpr char kSampleFile[] =
    "<XML>\n<Body>\n<highlights>\n<loc pg=1 pos=0 len=2>\n<loc pg=3 pos=4 "
    "len=1>\n</highlights>\n</Body>\n";

struct SampleOpen {
    DocView view = nullptr;
    std::size_t held = 0;  // blocks held for its highlighting
};

SampleOpen OpenSampleDocument(orvhost::Host& host) {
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
        return {opened.view, 0};
    }
    const std::size_t held = host.allocator().liveBlocks() - std::min(host.allocator().liveBlocks(), blocks);
    std::printf(
        "document opened with \"xml\": handler result %s, page %d shown, blocks held for its "
        "highlighting: %zu\n",
        Answer(opened.result), host.views().pageView(opened.view).page(), held);
    for (const char* name : {LUMIVER_BUTTON_PREV_NAME, LUMIVER_BUTTON_NEXT_NAME}) {
        if (const orvhost::ToolButtonRecord* button = host.toolbar().onToolbar(name)) {
            std::printf("  button \"%s\": %s\n", name, button->isEnabled ? "enabled" : "disabled");
        }
    }
    return {opened.view, held};
}

// The tables asked for and the debugger's text since the counts given.
void PrintTableRequests(orvhost::Host& host, std::size_t requests, std::size_t debugger) {
    std::puts("tables asked for, in order:");
    for (std::size_t i = requests; i < host.registry().requests().size(); ++i) {
        const orvhost::TableRequest& r = host.registry().requests()[i];
        if (r.granted) {
            std::printf("  %-15s 0x%08x  bound, table of version 0x%08x\n", r.name.c_str(),
                        r.version, r.servedAt);
        } else {
            std::printf("  %-15s 0x%08x  refused\n", r.name.c_str(), r.version);
        }
    }
    for (std::size_t i = debugger; i < host.debuggerOutput().size(); ++i) {
        std::printf("debugger: %s", host.debuggerOutput()[i].c_str());
    }
}

void PrintHandshake(orvhost::Host& host, const orvhost::PluginModule& module,
                    const std::optional<Bool16>& shook, const HandshakeRecord& handshake) {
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
                    phase.proc == nullptr           ? "no"
                    : wrapper == module.extension() ? "yes, wrapped for its extension"
                                                    : "yes, but not wrapped");
    }
}

// One module of the load, run step by step.
struct Loading {
    std::string path;
    orvhost::PluginModule* module = nullptr;
    std::unique_ptr<orvhost::LoadSequence> load;
    std::unique_ptr<ToldLoad> told;
    bool phasesReached = false;  // the handshake registered its phases
};

// Prints one step of a module's load with what it did; what a phase
// registered is told by what the viewer holds before and after, the tables
// set-up asked for by the viewer's requests since `requests`.
void PrintStep(orvhost::Host& host, Loading& loading, const orvhost::LoadStepReport& step,
               const Registered& before, std::size_t requests = 0, std::size_t debugger = 0) {
    switch (step.step) {
        case LoadStep::kMain:
            std::printf("PlugInMain: viewer version 0x%08x, agreed 0x%08x, result %s\n",
                        kHandshakeVersion, loading.load->main().agreed, Answer(step.result));
            break;
        case LoadStep::kSetup:
            std::printf("set-up: result %s\n", Answer(step.result));
            PrintTableRequests(host, requests, debugger);
            break;
        case LoadStep::kHandshake:
            PrintHandshake(host, *loading.module, step.result, loading.load->handshakeRecord());
            loading.phasesReached = step.stop.empty();
            break;
        case LoadStep::kExport:
        case LoadStep::kInitialization:
            std::printf("%s phase: result %s\n", orvhost::LoadStepName(step.step),
                        Answer(step.result));
            PrintRegistered(host, before, Snapshot(host));
            break;
    }
    if (!step.stop.empty()) std::printf("load ended: %s\n", step.stop.c_str());
}

// lumiver-view load MODULE [--with MODULE]... [--param KEY=FILE]...: the
// load-time report. The modules are loaded as the viewer loads several, in
// the order given: each through its handshake in turn, then every export
// phase, then every initialization phase; the sample document is opened
// with "xml" and then each open parameter given; every unload phase runs in
// the same order. Each step is told to the parent before it runs
// (TellStep), when there is one.
int LoadReport(const std::vector<std::string>& paths,
               const std::vector<std::pair<std::string, std::string>>& params,
               const std::vector<std::string>& values) {
    const bool several = paths.size() > 1;
    // "in the export phase of ./client.so" when there are several.
    const auto of = [&](const Loading& loading) { return several ? " of " + loading.path : ""; };
    orvhost::Host host;
    std::vector<Loading> loads;
    for (const std::string& path : paths) {
        TellStep("while the viewer loaded " + (several ? path : std::string("the module")));
        Loading loading;
        loading.path = path;
        loading.module = host.openModule(path);
        if (loading.module == nullptr) {
            Complain(path, "cannot be loaded: " + LoaderReason(path, host.loadError()));
            return kExitBadInput;
        }
        loads.push_back(std::move(loading));
    }
    // Each module through its handshake, one after the other.
    for (Loading& loading : loads) {
        std::printf("module: %s\n", loading.path.c_str());
        loading.load = std::make_unique<orvhost::LoadSequence>(loading.module);
        loading.told = std::make_unique<ToldLoad>(*loading.load, of(loading));
        const std::size_t requests = host.registry().requests().size();
        const std::size_t debugger = host.debuggerOutput().size();
        for (int i = 0; i < 3; ++i) {
            const std::optional<orvhost::LoadStepReport> step = loading.told->next();
            if (!step) break;
            PrintStep(host, loading, *step, Registered{}, requests, debugger);
        }
    }
    bool anyReached = false;
    for (const Loading& loading : loads) anyReached |= loading.phasesReached;
    if (!anyReached) return kExitFault;
    // Every export phase, then every initialization phase, in load order.
    for (int phase = 0; phase < 2; ++phase) {
        for (Loading& loading : loads) {
            if (!loading.phasesReached || loading.load->ended()) continue;
            if (several) std::printf("module: %s\n", loading.path.c_str());
            const Registered before = Snapshot(host);
            if (const std::optional<orvhost::LoadStepReport> step = loading.told->next()) {
                PrintStep(host, loading, *step, before);
            }
        }
    }
    bool allStarted = true;
    bool anyStarted = false;
    std::vector<ReportModule> modules;
    for (const Loading& loading : loads) {
        allStarted &= loading.load->startedUp();
        anyStarted |= loading.load->startedUp();
        modules.push_back({loading.path, loading.module->extension(), "", "", {}});
    }
    SampleOpen sample;
    if (anyStarted) {
        TellStep("while a document was opened with a highlight file");
        sample = OpenSampleDocument(host);
        for (std::size_t i = 0; i < params.size(); ++i) {
            TellStep("while the open parameter \"" + params[i].first + "\" was passed");
            const ReportParameter passed = PassObserved(host, sample.view, params[i].first,
                                                        params[i].second, values[i], modules);
            host.handleEvents();
            std::fputs(ParameterText(passed).c_str(), stdout);
        }
    }

    for (Loading& loading : loads) {
        if (!loading.phasesReached) continue;
        if (several) std::printf("module: %s\n", loading.path.c_str());
        const Registered before = Snapshot(host);
        TellStep("in the unload phase" + of(loading));
        std::printf("unload phase: result %s\n", Answer(loading.module->unloadPhase()));
        std::puts("unload took back:");
        PrintTakenBack(host, before, Snapshot(host));
    }
    TellStep(several ? "while the viewer let the modules go"
                     : "while the viewer let the module go");
    for (auto loading = loads.rbegin(); loading != loads.rend(); ++loading)
        host.closeModule(loading->module);
    const std::size_t kept = sample.held;
    const std::size_t leaked = host.allocator().liveBlocks() - std::min(host.allocator().liveBlocks(), kept);
    std::printf(
        "after unload: blocks still allocated %zu (kept by design with highlighting still "
        "registered %zu, leaked %zu), failures escaped %zu, boundary violations %zu\n",
        host.allocator().liveBlocks(), host.allocator().liveBlocks() - leaked, leaked, host.kernel().escapedFailures().size(),
        host.violations().lines().size());
    for (const std::string& v : host.violations().lines()) std::printf("violation: %s\n", v.c_str());
    // A module that did not start up is at fault, however far it got.
    return allStarted ? kExitDone : kExitFault;
}

}  // namespace

void DeclareLoad(CLI::App& command) {
    command.add_flag("--verbose", gOptions.verbose,
                     "show the addresses of procedures and records too");
    command.add_option("--timeout", gOptions.timeout, "seconds the load may take")
        ->check(Seconds())
        ->capture_default_str();
    command.add_option("module", gOptions.module, "the plug-in module")->required();
    AddBesideOptions(command, gOptions.with, gOptions.params);
}

int RunLoad() {
    std::vector<std::string> paths = {gOptions.module};
    paths.insert(paths.end(), gOptions.with.begin(), gOptions.with.end());
    // Said in one line, without a child when there is none yet.
    for (const std::string& path : paths) {
        if (const std::optional<std::string> why = WhyNotAModule(path)) {
            Complain(path, *why);
            return kExitBadInput;
        }
    }
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::string> values;
    for (const std::string& given : gOptions.params) {
        params.push_back(*SplitParameter(given));  // the option's check let only KEY=FILE through
        std::optional<std::string> value = ReadParameterFile(params.back().second);
        if (!value) return kExitBadInput;
        values.push_back(std::move(*value));
    }
    if (StartedToTell()) {
        EndOnCrash();
        return EndTelling(LoadReport(paths, params, values));
    }
    const ToldEnd end = RunSelfTelling(CommandLine(), gOptions.timeout);
    if (end.asTold) return end.status;
    WriteStandardOutput("load ended: " + end.what + "\n");
    return FinishStandardOutput(kExitFault);
}

}  // namespace lumiver_view
