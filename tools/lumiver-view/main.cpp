// lumiver-view: runs a plug-in module in the reference viewer and reports
// what it did.
//
//   lumiver-view load <module>    load the module as the viewer does, run its
//                                 phases and unload it; print the load report
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {

using namespace orvanne;

void PrintUsage() {
    std::fputs("usage: lumiver-view load <module>\n", stderr);
}

const char* Answer(const std::optional<Bool16>& result) {
    if (!result) return "failure escaped";
    return *result != 0 ? "1" : "0";
}

int LoadReport(const std::string& path) {
    orvhost::Host host;
    orvhost::PluginModule* module = host.openModule(path);
    if (module == nullptr) {
        std::fprintf(stderr, "lumiver-view: cannot load %s: %s\n", path.c_str(), host.loadError().c_str());
        return 2;
    }
    std::printf("module: %s\n", path.c_str());

    orvhost::PluginModule::MainResult main = module->callMain();
    std::printf("PlugInMain: viewer version 0x%08x, agreed 0x%08x, result %u\n", kHandshakeVersion,
                main.agreed, main.result);
    if (!main.finished || main.setup == nullptr) {
        std::puts("set-up: not handed over");
        return 1;
    }

    SetupRecord record = module->setupRecord();
    std::optional<Bool16> setup = module->callSetup(kHandshakeVersion, &record);
    std::printf("set-up: result %s\n", Answer(setup));
    std::puts("tables asked for, in order:");
    for (const orvhost::TableRequest& r : host.tableRequests()) {
        if (r.granted) {
            std::printf("  %-15s 0x%08x  bound, table of version 0x%08x\n", r.name.c_str(), r.version,
                        r.servedAt);
        } else {
            std::printf("  %-15s 0x%08x  refused\n", r.name.c_str(), r.version);
        }
    }
    for (const std::string& line : host.debuggerOutput()) std::printf("debugger: %s", line.c_str());
    if (!setup || *setup == 0) return 1;

    HandshakeRecord handshake{};
    std::optional<Bool16> shook = module->callHandshake(kHandshakeVersion, &handshake);
    std::optional<std::string> name = host.atomText(handshake.pluginName);
    std::printf("handshake: result %s, name \"%s\"\n", Answer(shook), name ? name->c_str() : "");
    const struct {
        const char* label;
        HostCallback proc;
    } phases[] = {{"export", handshake.exportPhase},
                  {"initialization", handshake.initPhase},
                  {"unload", handshake.unloadPhase}};
    for (const auto& phase : phases) {
        std::optional<ExtensionId> wrapper = host.wrapperOf(phase.proc);
        std::printf("phase registered: %-14s %s\n", phase.label,
                    phase.proc == nullptr ? "no"
                    : wrapper == module->extension() ? "yes, wrapped for its extension"
                                                     : "yes, but not wrapped");
    }
    if (!shook || *shook == 0) return 1;

    std::printf("export phase: result %s\n", Answer(module->exportPhase()));
    std::printf("initialization phase: result %s\n", Answer(module->initPhase()));
    std::printf("unload phase: result %s\n", Answer(module->unloadPhase()));
    host.closeModule(module);
    std::printf("after unload: %zu blocks (%zu bytes) still allocated, %zu failures escaped, "
                "%zu boundary violations\n",
                host.liveBlocks(), host.liveBytes(), host.escapedFailures().size(), host.violations().size());
    for (const std::string& v : host.violations()) std::printf("violation: %s\n", v.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) return LoadReport(argv[2]);
    PrintUsage();
    return 2;
}
