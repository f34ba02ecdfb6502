#include "check.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "exports.h"
#include "host/host.h"
#include "host/loader/load_sequence.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <link.h>
#endif

namespace lumiver_view {
namespace {

using namespace orvanne;

// The failure a viewer call raises when the sweep makes it fail.
constexpr ErrorCode kInjectedFailure = 2;
constexpr int kWarmRounds = 3;

#if defined(_WIN32)
const char* const kLocales[] = {".1252", ".850", "German_Germany.1252", "Turkish_Turkey.1254"};
#else
const char* const kLocales[] = {"C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"};
#endif

// ---- One session of the module in the reference viewer ------------------------

struct Verdict {
    bool passed = true;
    std::string reason;  // the first failure, or what passed
    void fail(const std::string& why) {
        if (passed) reason = why;
        passed = false;
    }
};

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Bytes of `after` that differ from `before` outside the allowed ranges, as
// "4-7, 12".
std::string WrittenOutside(const unsigned char* before, const unsigned char* after, std::size_t size,
                           const std::vector<std::pair<std::size_t, std::size_t>>& allowed) {
    const auto writtenOutside = [&](std::size_t i) {
        if (before[i] == after[i]) return false;
        for (const auto& [offset, width] : allowed) {
            if (i >= offset && i < offset + width) return false;
        }
        return true;
    };
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (!writtenOutside(i)) continue;
        std::size_t last = i;
        while (last + 1 < size && writtenOutside(last + 1)) ++last;
        if (!out.empty()) out += ", ";
        out += last == i ? std::to_string(i) : std::to_string(i) + "-" + std::to_string(last);
        i = last;
    }
    return out;
}

// A record with guard bytes after it, all filled with a pattern the plug-in
// would not write, so that a write past the record shows too.
template <typename Record>
struct Guarded {
    Record record;
    unsigned char guard[32];
};

enum class Expect {
    kCleanLoad,  // an ordinary viewer: everything must succeed
    kAnyResult,  // a failing or unusual viewer: only cleanliness counts
};

struct SessionOptions {
    Expect expect = Expect::kCleanLoad;
    // Failures injected from the start until start-up has ended.
    std::uint64_t failAllocation = 0;
    bool failAllocationsAfter = false;
    std::uint64_t raiseAtCall = 0;
    std::function<void(orvhost::Host&)> prepare;
};

// Calls that report and never fail get no injected raise: the viewer's
// allocator reports a failure with null (its refusals are the allocation
// sweeps' part), and KernelGetErrorCode tells the code of the failure being
// handled.
bool MayRaise(const std::string& entry) {
    return entry != "UtilityAlloc" && entry != "UtilityRealloc" && entry != "UtilityFree" &&
           entry != "KernelGetErrorCode";
}

struct Census {
    std::size_t allocations = 0;  // during load and start-up
    std::uint64_t calls = 0;
    std::vector<std::uint64_t> raisable;  // those of the calls that may raise, numbered from 1
    std::vector<std::string> tables;  // asked for, in order, once each
    std::string transcript;           // what the viewer saw, without addresses
};

// Loads the module, runs its phases and unloads it, checking what a plug-in
// must never do whatever the viewer does to it.
Verdict RunSession(orvhost::Host& host, const std::string& path, const SessionOptions& options, Census* census) {
    Verdict verdict;
    const bool strict = options.expect == Expect::kCleanLoad;
    const std::size_t blocksBefore = host.liveBlocks();
    const std::size_t escapedBefore = host.escapedFailures().size();
    if (options.prepare) options.prepare(host);
    orvhost::PluginModule* module = host.openModule(path);
    if (module == nullptr) {
        verdict.fail("cannot load the module: " + host.loadError());
        return verdict;
    }
    host.clearLog();
    const std::uint64_t firstCall = host.callCount() + 1;
    if (options.failAllocation != 0) host.failAllocation(options.failAllocation, options.failAllocationsAfter);
    if (options.raiseAtCall != 0) host.raiseAtCall(host.callCount() + options.raiseAtCall, kInjectedFailure);
    std::ostringstream transcript;
    std::string steps;  // what each step gave, for the verdict
    const auto step = [&](const char* what, const std::optional<Bool16>& result) {
        steps += (steps.empty() ? "" : ", ") + std::string(what) + " " + (result ? std::to_string(*result) : "raised");
    };

    // The records set-up and the handshake write, each followed by guard
    // bytes and filled with a pattern, so that a byte written outside the
    // fields the module owns shows.
    Guarded<SetupRecord> setup;
    std::memset(&setup, 0xA5, sizeof setup);
    setup.record = module->setupRecord();
    setup.record.handshake = nullptr;
    const Guarded<SetupRecord> setupBefore = setup;
    Guarded<HandshakeRecord> handshake;
    std::memset(&handshake, 0x5A, sizeof handshake);
    handshake.record.exportPhase = nullptr;
    handshake.record.initPhase = nullptr;
    handshake.record.unloadPhase = nullptr;
    handshake.record.pluginName = 0;
    const Guarded<HandshakeRecord> handshakeBefore = handshake;

    orvhost::LoadSequence load(module, &setup.record, &handshake.record);
    bool loaded = false;  // the handshake registered the phases
    while (std::optional<orvhost::LoadStepReport> report = load.next()) {
        const std::optional<Bool16>& result = report->result;
        const std::string answer = result ? std::to_string(*result) : "escaped";
        switch (report->step) {
        case orvhost::LoadStep::kMain: {
            const orvhost::PluginModule::MainResult& main = load.main();
            transcript << "PlugInMain " << main.finished << " " << main.result << " " << Hex(main.agreed) << "\n";
            if (!main.finished) verdict.fail("a failure escaped PlugInMain");
            if (main.finished && (main.result != 1 || main.agreed != kHandshakeVersion || main.setup == nullptr)) {
                verdict.fail("PlugInMain gave result " + std::to_string(main.result) + ", version " +
                             Hex(main.agreed) + (main.setup == nullptr ? ", no set-up procedure" : ""));
            }
            break;
        }
        case orvhost::LoadStep::kSetup: {
            transcript << "set-up " << answer << "\n";
            step("set-up", result);
            const std::string outside =
                WrittenOutside(reinterpret_cast<const unsigned char*>(&setupBefore),
                               reinterpret_cast<const unsigned char*>(&setup), sizeof setup,
                               {{offsetof(SetupRecord, handshake), sizeof(HostCallback)}});
            if (!outside.empty()) {
                verdict.fail("set-up wrote bytes " + outside + " of its record, outside the handshake field");
            }
            if (strict && (!result || *result != 1)) verdict.fail("set-up refused a viewer that offers every table");
            if (result && *result != 0 && setup.record.handshake == nullptr) {
                verdict.fail("set-up succeeded without handing over a handshake procedure");
            }
            break;
        }
        case orvhost::LoadStep::kHandshake: {
            transcript << "handshake " << answer << "\n";
            step("handshake", result);
            const std::string written = WrittenOutside(
                reinterpret_cast<const unsigned char*>(&handshakeBefore),
                reinterpret_cast<const unsigned char*>(&handshake), sizeof handshake,
                {{offsetof(HandshakeRecord, pluginName), sizeof(Atom)},
                 {offsetof(HandshakeRecord, exportPhase), sizeof(HostCallback)},
                 {offsetof(HandshakeRecord, initPhase), sizeof(HostCallback)},
                 {offsetof(HandshakeRecord, unloadPhase), sizeof(HostCallback)}});
            if (!written.empty()) {
                verdict.fail("the handshake wrote bytes " + written + " of its record, which are the viewer's");
            }
            if (strict && (!result || *result != 1)) verdict.fail("the handshake failed");
            if (result && *result != 0) {
                std::optional<std::string> name = host.atomText(handshake.record.pluginName);
                transcript << "name " << (name ? *name : "none") << "\n";
                if (!name) verdict.fail("the handshake named the plug-in with no atom");
                if (!report->stop.empty()) verdict.fail(report->stop);
            }
            loaded = report->stop.empty();
            break;
        }
        case orvhost::LoadStep::kExport:
        case orvhost::LoadStep::kInitialization:
            transcript << orvhost::LoadStepName(report->step) << " " << answer << "\n";
            step(orvhost::LoadStepName(report->step), result);
            if (strict && (!result || *result != 1)) {
                verdict.fail(std::string("the ") + orvhost::LoadStepName(report->step) + " phase failed");
            }
            break;
        }
    }
    // Start-up is over: the unload runs in an ordinary viewer again.
    const std::size_t startupAllocations = host.allocationRequests().size();
    const std::uint64_t startupCalls = host.callCount() - firstCall + 1;
    host.stopFailingAllocations();
    host.stopRaising();
    if (loaded) {
        std::optional<Bool16> unloaded = module->unloadPhase();
        transcript << "unload " << (unloaded ? std::to_string(*unloaded) : "escaped") << "\n";
        step("unload", unloaded);
        if (strict && (!unloaded || *unloaded != 1)) verdict.fail("the unload failed");
    }

    if (host.frameDepth() != 0) verdict.fail(std::to_string(host.frameDepth()) + " frame(s) left pushed");
    if (!host.violations().empty()) verdict.fail("misused the viewer: " + host.violations().front());
    if (strict && host.escapedFailures().size() != escapedBefore) {
        verdict.fail("a failure escaped to the viewer (code " + std::to_string(host.escapedFailures().back()) + ")");
    }
    if (host.liveBlocks() > blocksBefore) {
        verdict.fail("leaks: " + std::to_string(host.liveBlocks() - blocksBefore) + " block(s) still allocated after " +
                     (loaded ? "unload" : "a refused load"));
    }
    for (const std::string& line : host.debuggerOutput()) transcript << "debugger " << line;
    if (census != nullptr) {
        census->allocations = startupAllocations;
        census->calls = startupCalls;
        for (const orvhost::TableRequest& request : host.tableRequests()) {
            transcript << "table " << request.name << " " << Hex(request.version) << " " << request.granted << " "
                       << Hex(request.servedAt) << "\n";
            bool seen = false;
            for (const std::string& name : census->tables) seen |= name == request.name;
            if (!seen) census->tables.push_back(request.name);
        }
        for (const orvhost::CallRecord& call : host.calls()) {
            transcript << call.table << "." << call.entry << "\n";
            const std::uint64_t number = call.number - firstCall + 1;
            if (number <= startupCalls && MayRaise(call.entry)) census->raisable.push_back(number);
        }
        for (const orvhost::AllocationRequest& request : host.allocationRequests()) {
            transcript << "allocation " << request.size << " " << request.granted << "\n";
        }
        census->transcript = transcript.str();
    }
    host.closeModule(module);
    if (verdict.passed) verdict.reason = steps;
    return verdict;
}

// ---- Handles the process holds, for the warm rounds --------------------------

struct Handles {
    long count = 0;     // open descriptors, or the process's handles on Windows
    long modules = 0;   // loaded shared objects, or GDI and USER objects on Windows
};

#if !defined(_WIN32)
int CountObject(dl_phdr_info*, std::size_t, void* count) {
    ++*static_cast<long*>(count);
    return 0;
}
#endif

Handles CountHandles() {
    Handles handles;
#if defined(_WIN32)
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count)) handles.count = static_cast<long>(count);
    handles.modules = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) +
                                        GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
#else
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++handles.count;
        closedir(dir);
    }
    dl_iterate_phdr(&CountObject, &handles.modules);
#endif
    return handles;
}

// ---- The cases ------------------------------------------------------------------

Verdict CaseExports(const std::string& path) {
    Verdict verdict;
    ExportTable table = ReadExports(path);
    if (!table.read) {
        verdict.fail("cannot read the export table: " + table.error);
        return verdict;
    }
    std::string others;
    bool main = false;
    for (const std::string& name : table.names) {
        if (name == "PlugInMain") {
            main = true;
        } else {
            others += (others.empty() ? "" : ", ") + name;
        }
    }
    if (!main) verdict.fail("no PlugInMain among the exports");
    if (!others.empty()) verdict.fail("exports more than PlugInMain: " + others);
    if (table.unnamed != 0) verdict.fail(std::to_string(table.unnamed) + " export(s) by ordinal only");
    if (verdict.passed) verdict.reason = "PlugInMain only";
    return verdict;
}

Verdict CaseCold(const std::string& path, bool printCensus) {
    orvhost::Host host;
    Census census;
    Verdict verdict = RunSession(host, path, {}, &census);
    if (verdict.passed) {
        verdict.reason = std::to_string(census.allocations) + " allocations and " + std::to_string(census.calls) +
                         " viewer calls during load and start-up";
    }
    if (printCensus) {
        std::printf("census: allocations %zu calls %llu tables", census.allocations,
                    static_cast<unsigned long long>(census.calls));
        for (const std::string& name : census.tables) std::printf(" %s", name.c_str());
        std::printf("\ncensus: raisable");
        for (std::uint64_t number : census.raisable) std::printf(" %llu", static_cast<unsigned long long>(number));
        std::printf("\n");
    }
    return verdict;
}

Verdict CaseWarm(const std::string& path) {
    orvhost::Host host;
    Verdict verdict;
    std::size_t blocks[kWarmRounds];
    std::size_t bytes[kWarmRounds];
    Handles handles[kWarmRounds];
    for (int round = 0; round < kWarmRounds; ++round) {
        Verdict session = RunSession(host, path, {}, nullptr);
        if (!session.passed) {
            verdict.fail("round " + std::to_string(round + 1) + ": " + session.reason);
            return verdict;
        }
        blocks[round] = host.liveBlocks();
        bytes[round] = host.liveBytes();
        handles[round] = CountHandles();
    }
    const int last = kWarmRounds - 1;
    if (blocks[last] != blocks[0] || bytes[last] != bytes[0]) {
        verdict.fail("the viewer's blocks grew from " + std::to_string(blocks[0]) + " (" + std::to_string(bytes[0]) +
                     " bytes) after round 1 to " + std::to_string(blocks[last]) + " (" + std::to_string(bytes[last]) +
                     " bytes) after round " + std::to_string(kWarmRounds));
    }
    if (handles[last].count > handles[0].count || handles[last].modules > handles[0].modules) {
        verdict.fail("the process's handles grew from " + std::to_string(handles[0].count) + "/" +
                     std::to_string(handles[0].modules) + " after round 1 to " + std::to_string(handles[last].count) +
                     "/" + std::to_string(handles[last].modules) + " after round " + std::to_string(kWarmRounds));
    }
    if (verdict.passed) verdict.reason = std::to_string(kWarmRounds) + " rounds in one process, nothing grew";
    return verdict;
}

Verdict CaseUnusualViewer(const std::string& path, std::function<void(orvhost::Host&)> prepare) {
    orvhost::Host host;
    SessionOptions options;
    options.expect = Expect::kAnyResult;
    options.prepare = std::move(prepare);
    return RunSession(host, path, options, nullptr);
}

Verdict CaseLocale(const std::string& path, const std::string& name) {
    Census plain;
    Census changed;
    Verdict verdict;
    {
        orvhost::Host host;
        verdict = RunSession(host, path, {}, &plain);
    }
    if (!verdict.passed) return verdict;
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
        verdict.reason = "skip: the locale is not installed";
        return verdict;
    }
    {
        orvhost::Host host;
        verdict = RunSession(host, path, {}, &changed);
    }
    std::setlocale(LC_ALL, "C");
    if (!verdict.passed) return verdict;
    if (changed.transcript != plain.transcript) {
        std::size_t at = 0;
        while (at < plain.transcript.size() && plain.transcript[at] == changed.transcript[at]) ++at;
        const std::size_t line = plain.transcript.rfind('\n', at) + 1;
        verdict.fail("differs from the C locale at \"" +
                     changed.transcript.substr(line, changed.transcript.find('\n', line) - line) + "\"");
    } else {
        verdict.reason = "the same calls, results and output as in the C locale";
    }
    return verdict;
}

// Case names: exports, load.cold, load.warm, tables.newer, tables.older,
// tables.unknown-version, tables.refused.NAME, failures.alloc.N.once,
// failures.alloc.N.onward, failures.raise.N, locale.NAME.
std::optional<Verdict> RunCase(const std::string& name, const std::string& path) {
    const auto number = [&](const std::string& prefix) {
        return std::strtoull(name.c_str() + prefix.size(), nullptr, 10);
    };
    if (name == "exports") return CaseExports(path);
    if (name == "load.cold") return CaseCold(path, true);
    if (name == "load.warm") return CaseWarm(path);
    if (name == "tables.newer") {
        return CaseUnusualViewer(path, [](orvhost::Host& host) {
            for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
                host.offerTable(kImportedTableNames[i], {kImportedTableVersions[i] + 7});
            }
        });
    }
    if (name == "tables.older") {
        return CaseUnusualViewer(path, [](orvhost::Host& host) {
            for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
                host.offerTable(kImportedTableNames[i], {kImportedTableVersions[i] - 0x00010000u + 1});
            }
        });
    }
    if (name == "tables.unknown-version") {
        return CaseUnusualViewer(path, [](orvhost::Host& host) { host.reportVersionForAll(kUnknownTableVersion); });
    }
    if (name.rfind("tables.refused.", 0) == 0) {
        const std::string table = name.substr(std::strlen("tables.refused."));
        return CaseUnusualViewer(path, [table](orvhost::Host& host) { host.withdrawTable(table); });
    }
    if (name.rfind("failures.alloc.", 0) == 0) {
        orvhost::Host host;
        SessionOptions options;
        options.expect = Expect::kAnyResult;
        options.failAllocation = number("failures.alloc.");
        options.failAllocationsAfter = name.size() > 7 && name.compare(name.size() - 7, 7, ".onward") == 0;
        return RunSession(host, path, options, nullptr);
    }
    if (name.rfind("failures.raise.", 0) == 0) {
        orvhost::Host host;
        SessionOptions options;
        options.expect = Expect::kAnyResult;
        options.raiseAtCall = number("failures.raise.");
        return RunSession(host, path, options, nullptr);
    }
    if (name.rfind("locale.", 0) == 0) return CaseLocale(path, name.substr(std::strlen("locale.")));
    return std::nullopt;
}

// ---- The parent: each case in a child ---------------------------------------------

struct Outcome {
    enum Kind { kPass, kFail, kSkip } kind = kFail;
    std::string detail;
    std::string census;
};

// The first line of a sanitizer's or runtime's report, to say why a child died.
std::string ReportLine(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("ERROR:") != std::string::npos || line.find("runtime error") != std::string::npos) {
            return ": " + line;
        }
    }
    return "";
}

Outcome RunInChild(const std::string& name, const std::string& path, unsigned timeout) {
    Outcome outcome;
    ChildResult child = RunChild({SelfPath(), "check-case", name, path}, timeout);
    if (!child.started) {
        outcome.detail = "could not start the check: " + child.error;
        return outcome;
    }
    std::istringstream lines(child.output);
    std::string line;
    std::optional<std::string> verdict;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("verdict: ", 0) == 0) verdict = line.substr(9);
        if (line.rfind("census: ", 0) == 0) outcome.census += line.substr(8) + " ";
    }
    if (child.timedOut) {
        outcome.detail = "did not finish within " + std::to_string(timeout) + " s (hangs)";
    } else if (child.signal != 0) {
        outcome.detail = "crashed (signal " + std::to_string(child.signal) + ")" + ReportLine(child.output);
    } else if (child.exception != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08x", child.exception);
        outcome.detail = std::string("crashed (exception ") + code + ")";
    } else if (!verdict) {
        outcome.detail = "ended with status " + std::to_string(child.exitCode) + " before its verdict" +
                         ReportLine(child.output);
    } else if (verdict->rfind("pass", 0) == 0) {
        outcome.detail = verdict->size() > 5 ? verdict->substr(5) : "";
        if (child.exitCode != 0) {
            outcome.detail = "ended with status " + std::to_string(child.exitCode) + " after passing" +
                             ReportLine(child.output);
        } else {
            outcome.kind = outcome.detail.rfind("skip:", 0) == 0 ? Outcome::kSkip : Outcome::kPass;
        }
    } else {
        outcome.detail = verdict->size() > 5 ? verdict->substr(5) : "";
    }
    return outcome;
}

struct Tally {
    unsigned passed = 0;
    unsigned failed = 0;
};

void PrintRow(const std::string& check, const char* result, const std::string& detail) {
    std::printf("%-34s %-5s %s\n", check.c_str(), result, detail.c_str());
    std::fflush(stdout);
}

Outcome RunAndPrint(const std::string& name, const std::string& path, unsigned timeout, Tally& tally) {
    Outcome outcome = RunInChild(name, path, timeout);
    const char* result = outcome.kind == Outcome::kPass ? "PASS" : outcome.kind == Outcome::kSkip ? "SKIP" : "FAIL";
    if (outcome.kind == Outcome::kPass) ++tally.passed;
    if (outcome.kind == Outcome::kFail) ++tally.failed;
    PrintRow(name, result, outcome.detail);
    return outcome;
}

// A sweep of many small cases is one row: how many passed, and the first
// few that failed with their reasons.
void RunSweep(const std::string& label, const std::vector<std::string>& names, const std::string& path,
              unsigned timeout, Tally& tally) {
    if (names.empty()) {
        PrintRow(label, "PASS", "nothing to sweep");
        return;
    }
    unsigned failed = 0;
    std::string reasons;
    for (const std::string& name : names) {
        Outcome outcome = RunInChild(name, path, timeout);
        if (outcome.kind == Outcome::kFail) {
            ++failed;
            ++tally.failed;
            if (failed <= 3) reasons += (reasons.empty() ? "" : "; ") + name + ": " + outcome.detail;
        } else {
            ++tally.passed;
        }
    }
    if (failed == 0) {
        PrintRow(label, "PASS", std::to_string(names.size()) + " of " + std::to_string(names.size()) + " runs clean");
    } else {
        PrintRow(label, "FAIL", std::to_string(failed) + " of " + std::to_string(names.size()) + " runs failed; " + reasons);
    }
}

}  // namespace

int CheckCase(const std::string& name, const std::string& path) {
    EndOnCrash();
    std::optional<Verdict> verdict = RunCase(name, path);
    if (!verdict) {
        std::printf("verdict: fail no such check\n");
        return 1;
    }
    std::printf("verdict: %s %s\n", verdict->passed ? "pass" : "fail", verdict->reason.c_str());
    std::fflush(stdout);
    return 0;
}

int Check(const std::string& path, unsigned timeout) {
    std::printf("checking %s (each check in a process of its own, at most %u s each)\n", path.c_str(), timeout);
    PrintRow("check", "", "detail");
    Tally tally;
    RunAndPrint("exports", path, timeout, tally);
    Outcome cold = RunAndPrint("load.cold", path, timeout, tally);
    RunAndPrint("load.warm", path, timeout, tally);
    RunAndPrint("tables.newer", path, timeout, tally);
    RunAndPrint("tables.older", path, timeout, tally);
    RunAndPrint("tables.unknown-version", path, timeout, tally);

    // The sweeps follow what the cold load did: its tables, its allocations
    // and its viewer calls.
    std::istringstream census(cold.census);
    std::string word;
    std::size_t allocations = 0;
    std::uint64_t calls = 0;
    std::vector<std::string> refused;
    std::vector<std::string> raises;
    std::vector<std::string>* list = nullptr;
    while (census >> word) {
        if (word == "allocations") {
            census >> allocations;
        } else if (word == "calls") {
            census >> calls;
        } else if (word == "tables") {
            list = &refused;
        } else if (word == "raisable") {
            list = &raises;
        } else if (list == &refused) {
            refused.push_back("tables.refused." + word);
        } else if (list == &raises) {
            raises.push_back("failures.raise." + word);
        }
    }
    if (cold.census.empty()) {
        PrintRow("sweeps", "FAIL", "not run: the cold load gave no census");
        ++tally.failed;
    } else {
        RunSweep("tables.refused (each in turn)", refused, path, timeout, tally);
        std::vector<std::string> once;
        std::vector<std::string> onward;
        for (std::size_t n = 1; n <= allocations; ++n) {
            once.push_back("failures.alloc." + std::to_string(n) + ".once");
            onward.push_back("failures.alloc." + std::to_string(n) + ".onward");
        }
        RunSweep("failures.alloc.once (each)", once, path, timeout, tally);
        RunSweep("failures.alloc.onward (each)", onward, path, timeout, tally);
        RunSweep("failures.raise (each call)", raises, path, timeout, tally);
    }
    for (const char* locale : kLocales) RunAndPrint(std::string("locale.") + locale, path, timeout, tally);
    std::printf("%u passed, %u failed\n", tally.passed, tally.failed);
    return tally.failed == 0 ? 0 : 1;
}

}  // namespace lumiver_view
