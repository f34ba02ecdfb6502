/*
 * Loads a plug-in module into a reference viewer, checks what it does there, and reports the
 * results as a table. Check is the parent: it starts this same program again for each case through
 * RunInChild, so a crash or hang costs one row and not the whole run. CheckCase is the child:
 * RunCase picks the case by name, most cases go through RunSession, and the result goes back as
 * "census:", "injected:" and "verdict:" lines on standard output. The cold load must come before
 * the sweeps, because its census says which tables to refuse, which allocations to fail and which
 * calls to raise at. The printed line formats and case names are therefore a contract between the
 * two halves and have to change together.
 */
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
#include "module_file.h"
#include "system.h"
#include "tool_common.h"
#include "words.h"
#include "host/entries/entries.h"
#include "host/host.h"
#include "host/loader/load_sequence.h"


namespace lumiver_view {
namespace {

using namespace orvanne;

// The failure a viewer call raises when the sweep makes it fail.
constexpr ErrorCode kInjectedFailure = 2;
// The last round is compared with the first, not with the state before any load, so what a first
// load sets up once and keeps is allowed. Two further rounds then have to add nothing.
constexpr int kWarmRounds = 3;


// ---- One session of the module in the reference viewer ------------------------

struct Verdict {
    // True until fail() is called, so a verdict nobody touched is a pass, and a skipped one still
    // has it set.
    bool passed = true;
    bool skipped = false;     // the check cannot run on this system; the reason says how to make it
    bool unloadable = false;  // the viewer could not load the module at all
    std::string reason;       // the first failure, or what passed
    // The refusals or raises the session injected and that came: a sweep's
    // run counts only when at least one did.
    std::uint64_t injected = 0;
    // Later failures are often consequences of the first, so the first reason stays and the rest
    // are dropped. A caller can go on checking after a failure without losing the cause.
    void fail(const std::string& why) {
        if (passed) reason = why;
        passed = false;
    }
};

// Eight digits, the prefix and the ending null take 11 of the 16 bytes.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Bytes of `after` that differ from `before` outside the allowed ranges, as
// "4-7, 12".
std::string WrittenOutside(const unsigned char* before, const unsigned char* after, std::size_t size,
                           const std::vector<std::pair<std::size_t, std::size_t>>& allowed) {
    // A changed byte counts unless one of the ranges covers it. A range is offset and width, end
    // excluded: {8, 8} allows bytes 8 to 15. A byte rewritten with the value it already had cannot
    // be seen, which is why callers fill the records with a pattern first.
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
        // Extends the run as far as offending bytes follow each other. With changes at 4, 5, 6, 7
        // and 12, the run from 4 ends at 7 and gives "4-7"; setting i to 7 lets the loop go on at
        // 8, and 12 follows alone.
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
    // The record comes first, so an offset within it is also the offset within the whole struct,
    // and offsetof on the record can be used for the allowed ranges. Bytes reported from
    // sizeof(Record) upwards lie beyond the record.
    Record record;
    unsigned char guard[32];
};

// Decides whether refusals count as failures. Stray writes, leaked blocks, frames left pushed and
// misuse of the viewer fail a session under either value.
enum class Expect {
    kCleanLoad,  // an ordinary viewer: everything must succeed
    kAnyResult,  // a failing or unusual viewer: only cleanliness counts
};

struct SessionOptions {
    // The number of the allocation to refuse, with 0 for none; failAllocationsAfter is passed
    // along with it and has no effect when this is 0.
    Expect expect = Expect::kCleanLoad;
    // Failures injected from the start until start-up has ended.
    std::uint64_t failAllocation = 0;
    bool failAllocationsAfter = false;
    // Counted from 1 at the first viewer call after the module was opened, the same numbering as
    // Census::raisable; 0 raises nowhere.
    std::uint64_t raiseAtCall = 0;
    // Changes the viewer before the module is opened, for instance by withdrawing a table. It may
    // be empty.
    std::function<void(orvhost::Host&)> prepare;
};

// What one session asked of the viewer. The counts stop at the end of start-up, where injections
// stop too, while the transcript also covers the unload.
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
    // Taken before anything else because a host may serve several sessions, as in CaseWarm: blocks
    // and escaped failures from earlier rounds must not be charged to this one.
    const std::size_t blocksBefore = host.allocator().liveBlocks();
    const std::size_t escapedBefore = host.kernel().escapedFailures().size();
    if (options.prepare) options.prepare(host);
    orvhost::PluginModule* module = host.openModule(path);
    // There is no module to close here, and the census stays as the caller made it, with zero
    // counts and no tables.
    if (module == nullptr) {
        verdict.fail(LoaderReason(path, host.loadError()));
        verdict.unloadable = true;
        return verdict;
    }
    host.clearLog();
    // Clearing the log need not restart its counter, so numbers are made relative to this one. If
    // 5 calls had been counted by now, firstCall is 6 and the call logged as 8 is number 3 of the
    // session; raising at 3 then arms call 5 + 3 = 8, the same one.
    const std::uint64_t firstCall = host.log().callCount() + 1;
    if (options.failAllocation != 0) host.allocator().failAt(options.failAllocation, options.failAllocationsAfter);
    if (options.raiseAtCall != 0) host.log().raiseAtCall(host.log().callCount() + options.raiseAtCall, kInjectedFailure);
    std::ostringstream transcript;
    std::string steps;  // what each step gave, for the verdict
    // Builds the text a passing verdict shows, such as "set-up 1, handshake 1". A result without a
    // value means the step ended by a raise.
    const auto step = [&](const char* what, const std::optional<Bool16>& result) {
        steps += (steps.empty() ? "" : ", ") + std::string(what) + " " + (result ? std::to_string(*result) : "raised");
    };

    // The records set-up and the handshake write, each followed by guard
    // bytes and filled with a pattern, so that a byte written outside the
    // fields the module owns shows.
    Guarded<SetupRecord> setup;
    // The pattern has to go in before the fields are set, and the copy setupBefore has to be taken
    // after, so that only the module's own writes differ from it.
    std::memset(&setup, 0xA5, sizeof setup);
    setup.record = module->setupRecord();
    // Cleared so that a handshake procedure found here after set-up can only have been put there
    // during it.
    setup.record.handshake = nullptr;
    const Guarded<SetupRecord> setupBefore = setup;
    Guarded<HandshakeRecord> handshake;
    std::memset(&handshake, 0x5A, sizeof handshake);
    // These four fields are the module's to fill. They start as null or 0, so that one it leaves
    // alone does not hold pattern bytes that look like a pointer or an atom.
    handshake.record.exportPhase = nullptr;
    handshake.record.initPhase = nullptr;
    handshake.record.unloadPhase = nullptr;
    handshake.record.pluginName = 0;
    const Guarded<HandshakeRecord> handshakeBefore = handshake;

    // The sequence holds pointers to both records, which must stay in place until the loop ends.
    // It decides which step comes next; the loop judges each step after it has run and never ends
    // the sequence itself.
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
            // Required even of an unusual viewer: refused tables, failed allocations and raises
            // are no excuse for PlugInMain to give anything but 1, the agreed version and a set-up
            // procedure.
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
            // Checked whatever set-up returned, since a set-up that refuses must leave the
            // viewer's fields alone as well.
            if (!outside.empty()) {
                verdict.fail("set-up wrote bytes " + outside + " of its record, outside the handshake field");
            }
            if (strict && (!result || *result != 1)) verdict.fail("set-up refused a viewer that offers every table");
            // A refusal, result 0, may leave the field null. Any other result promises a procedure
            // the viewer can call next.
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
            // The name and the stop reason are looked at only when the module claims success;
            // after a refusal the record need not be filled.
            if (result && *result != 0) {
                std::optional<std::string> name = host.kernel().atomText(handshake.record.pluginName);
                transcript << "name " << (name ? *name : "none") << "\n";
                if (!name) verdict.fail("the handshake named the plug-in with no atom");
                if (!report->stop.empty()) verdict.fail(report->stop);
            }
            // An empty stop means the load goes on, so there is something to unload. It stays true
            // when a later phase fails, and the unload below still runs then, which is how the
            // leftovers of a failed start-up are checked.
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
    const std::size_t startupAllocations = host.allocator().requests().size();
    // Both ends are included: with firstCall 6 and a counter now at 25, start-up made 25 - 6 + 1 =
    // 20 calls.
    const std::uint64_t startupCalls = host.log().callCount() - firstCall + 1;
    // Has to come before the unload phase. With "onward" failures still armed, the unload would be
    // refused memory too, and a leak could no longer be told from a clean-up that was prevented.
    host.allocator().stopFailing();
    host.log().stopRaising();
    // An injection that never came leaves a session that proves nothing:
    // the module took another way than the cold load's census.
    if (options.failAllocation != 0) {
        // A session can satisfy every other check simply because nothing was refused, so a count
        // of 0 is a failure in itself. The count also goes back to the parent, which sums it up
        // per sweep.
        verdict.injected = host.allocator().refusals();
        if (verdict.injected == 0) {
            verdict.fail("the refusal of allocation " + std::to_string(options.failAllocation) +
                         " never came (load and start-up asked for " + std::to_string(startupAllocations) + ")");
        }
    }
    if (options.raiseAtCall != 0) {
        verdict.injected = host.log().raises();
        if (verdict.injected == 0) {
            verdict.fail("the raise at viewer call " + std::to_string(options.raiseAtCall) +
                         " never came (load and start-up made " + std::to_string(startupCalls) + " calls)");
        }
    }
    if (loaded) {
        // Run after a failed export or initialization phase too, as long as the handshake went
        // through.
        std::optional<Bool16> unloaded = module->unloadPhase();
        transcript << "unload " << (unloaded ? std::to_string(*unloaded) : "escaped") << "\n";
        step("unload", unloaded);
        if (strict && (!unloaded || *unloaded != 1)) verdict.fail("the unload failed");
    }

    if (host.kernel().frameDepth() != 0) verdict.fail(std::to_string(host.kernel().frameDepth()) + " frame(s) left pushed");
    if (!host.violations().lines().empty()) verdict.fail("misused the viewer: " + host.violations().lines().front());
    // Only for an ordinary viewer. When a call is made to raise, the failure may rightly travel up
    // to the viewer as the step's outcome.
    if (strict && host.kernel().escapedFailures().size() != escapedBefore) {
        verdict.fail("a failure escaped to the viewer (code " + std::to_string(host.kernel().escapedFailures().back()) + ")");
    }
    // Measured after the unload but before closeModule, so a block the module would free only when
    // it is closed counts as leaked. Fewer blocks than at the start is no failure.
    if (host.allocator().liveBlocks() > blocksBefore) {
        verdict.fail("leaks: " + std::to_string(host.allocator().liveBlocks() - blocksBefore) + " block(s) still allocated after " +
                     (loaded ? "unload" : "a refused load"));
    }
    for (const std::string& line : host.debuggerOutput()) transcript << "debugger " << line;
    if (census != nullptr) {
        // The numbers saved before the unload, not the current ones, which would include what the
        // unload did.
        census->allocations = startupAllocations;
        census->calls = startupCalls;
        for (const orvhost::TableRequest& request : host.registry().requests()) {
            transcript << "table " << request.name << " " << Hex(request.version) << " " << request.granted << " "
                       << Hex(request.servedAt) << "\n";
            // Tables may be asked for more than once. Each name is kept at its first request, so
            // the refusal sweep has one run per table.
            bool seen = false;
            for (const std::string& name : census->tables) seen |= name == request.name;
            if (!seen) census->tables.push_back(request.name);
        }
        for (const orvhost::CallRecord& call : host.log().calls()) {
            transcript << call.table << "." << call.entry << "\n";
            // Turns the log's number into the session's own, the form options.raiseAtCall takes.
            const std::uint64_t number = call.number - firstCall + 1;
            // The log also holds the unload's calls. They belong in the transcript, but a raise
            // aimed at one would never come, since raising has stopped by then.
            if (number <= startupCalls && orvhost::EntryMayRaise(call.entry)) census->raisable.push_back(number);
        }
        // Sizes and order are part of the transcript, so a locale that merely changes how much the
        // module allocates already shows as a difference.
        for (const orvhost::AllocationRequest& request : host.allocator().requests()) {
            transcript << "allocation " << request.size << " " << request.granted << "\n";
        }
        census->transcript = transcript.str();
    }
    // Last, because the checks and the census above read what the module left behind while it was
    // still open.
    host.closeModule(module);
    if (verdict.passed) verdict.reason = steps;
    return verdict;
}

// ---- The cases ------------------------------------------------------------------

Verdict CaseExports(const std::string& path) {
    // Three separate conditions, of which the first to fail gives the reason: PlugInMain is there,
    // no other name is, and nothing is exported by ordinal alone.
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

// The census is printed whether or not the session passed, so a module that fails a check on the
// cold load still gets its sweeps.
Verdict CaseCold(const std::string& path, bool printCensus) {
    orvhost::Host host;
    Census census;
    Verdict verdict = RunSession(host, path, {}, &census);
    if (verdict.passed) {
        verdict.reason = std::to_string(census.allocations) + " allocations and " + std::to_string(census.calls) +
                         " viewer calls during load and start-up";
    }
    if (printCensus) {
        // Names and numbers are separated by spaces on lines that start with "census: ", for
        // example "census: allocations 2 calls 9 tables A B" and then "census: raisable 3 7".
        // RunInChild joins the lines and Check reads them word by word, keyed on these words.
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
    // One host for all the rounds, so blocks left by one round are still counted in the next.
    // RunSession alone would not add up such growth, since it compares each round only with its
    // own start.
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
        blocks[round] = host.allocator().liveBlocks();
        bytes[round] = host.allocator().liveBytes();
        // Counted after RunSession has closed the module, so its own handles should be gone again.
        handles[round] = CountHandles();
    }
    const int last = kWarmRounds - 1;
    if (blocks[last] != blocks[0] || bytes[last] != bytes[0]) {
        verdict.fail("the viewer's blocks grew from " + std::to_string(blocks[0]) + " (" + std::to_string(bytes[0]) +
                     " bytes) after round 1 to " + std::to_string(blocks[last]) + " (" + std::to_string(bytes[last]) +
                     " bytes) after round " + std::to_string(kWarmRounds));
    }
    // Handles may go down between rounds, as the system can release some of its own; only an
    // increase fails. The blocks belong to the viewer alone and have to match exactly.
    if (handles[last].count > handles[0].count || handles[last].modules > handles[0].modules) {
        verdict.fail("the process's handles grew from " + std::to_string(handles[0].count) + "/" +
                     std::to_string(handles[0].modules) + " after round 1 to " + std::to_string(handles[last].count) +
                     "/" + std::to_string(handles[last].modules) + " after round " + std::to_string(kWarmRounds));
    }
    if (verdict.passed) verdict.reason = std::to_string(kWarmRounds) + " rounds in one process, nothing grew";
    return verdict;
}

// Any refusal is accepted here, but the module still has to leave the viewer as it found it. The
// prepare function is the whole difference between these cases.
Verdict CaseUnusualViewer(const std::string& path, std::function<void(orvhost::Host&)> prepare) {
    orvhost::Host host;
    SessionOptions options;
    options.expect = Expect::kAnyResult;
    options.prepare = std::move(prepare);
    return RunSession(host, path, options, nullptr);
}

// Runs the module twice, under "C" and under the named locale, and compares the transcripts.
// Number formatting is a typical cause of a difference: under some locales a decimal point becomes
// a comma.
Verdict CaseLocale(const std::string& path, const std::string& name) {
    Census plain;
    Census changed;
    Verdict verdict;
    // Asked first, so that a locale the system lacks is a skip for every
    // module alike, whatever the module does.
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
        verdict.skipped = true;
        verdict.reason = "the locale " + name + " is not installed; " + LocaleRemedy(name);
        return verdict;
    }
    // The test above has already switched the locale, so it is set back before the plain run.
    std::setlocale(LC_ALL, "C");
    {
        // Each run has a host of its own, gone before the next begins, so the second transcript
        // contains no requests or calls of the first.
        orvhost::Host host;
        verdict = RunSession(host, path, {}, &plain);
    }
    // A failure under "C" has nothing to do with the locale and is reported as it is, without the
    // second run.
    if (!verdict.passed) return verdict;
    // The locale belongs to the whole process, which is how a setting made here reaches the
    // module, provided it shares this C library.
    std::setlocale(LC_ALL, name.c_str());
    {
        orvhost::Host host;
        verdict = RunSession(host, path, {}, &changed);
    }
    std::setlocale(LC_ALL, "C");
    if (!verdict.passed) return verdict;
    if (changed.transcript != plain.transcript) {
        // Indexing a string at its size gives a null character, so a changed transcript that is
        // shorter ends the search at its end. One that goes on past the plain one ends it at the
        // plain one's size.
        std::size_t at = 0;
        while (at < plain.transcript.size() && plain.transcript[at] == changed.transcript[at]) ++at;
        // With "a\nbc\n" against "a\nbd\n", the first difference is at 3, the newline before it is
        // at 1, so the line starts at 2 and "bd" is shown. Without a newline before it, rfind
        // gives npos, and npos + 1 wraps to 0, the start of the text.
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
    // Reading stops at the first character that is no digit: "failures.alloc.12.once" gives 12.
    // Without digits it gives 0, which RunSession takes as no injection.
    const auto number = [&](const std::string& prefix) {
        return std::strtoull(name.c_str() + prefix.size(), nullptr, 10);
    };
    if (name == "exports") return CaseExports(path);
    if (name == "load.cold") return CaseCold(path, true);
    if (name == "load.warm") return CaseWarm(path);
    if (name == "tables.newer") {
        return CaseUnusualViewer(path, [](orvhost::Host& host) {
            for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
                // Each table the module imports is offered at its expected version plus 7.
                host.registry().offer(kImportedTableNames[i], {kImportedTableVersions[i] + 7});
            }
        });
    }
    if (name == "tables.older") {
        return CaseUnusualViewer(path, [](orvhost::Host& host) {
            for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
                // A numerically lower version: 0x00020003, for example, becomes 0x00010004.
                host.registry().offer(kImportedTableNames[i], {kImportedTableVersions[i] - 0x00010000u + 1});
            }
        });
    }
    if (name == "tables.unknown-version") {
        return CaseUnusualViewer(path, [](orvhost::Host& host) { host.registry().reportVersionForAll(kUnknownTableVersion); });
    }
    if (name.rfind("tables.refused.", 0) == 0) {
        const std::string table = name.substr(std::strlen("tables.refused."));
        return CaseUnusualViewer(path, [table](orvhost::Host& host) { host.registry().withdraw(table); });
    }
    if (name.rfind("failures.alloc.", 0) == 0) {
        orvhost::Host host;
        SessionOptions options;
        options.expect = Expect::kAnyResult;
        options.failAllocation = number("failures.alloc.");
        // ".onward" is 7 characters long. The size is tested first because the subtraction is
        // unsigned and would wrap for a shorter name.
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
    // Everything after the prefix is the locale's name, dots included: "locale.de_DE.UTF-8" asks
    // for "de_DE.UTF-8".
    if (name.rfind("locale.", 0) == 0) return CaseLocale(path, name.substr(std::strlen("locale.")));
    return std::nullopt;
}

// ---- The parent: each case in a child ---------------------------------------------

struct Outcome {
    // Starts as a failure, so a path through RunInChild that sets nothing, such as a child that
    // could not be started, cannot pass by accident.
    enum Kind { kPass, kFail, kSkip, kNotRun, kUnloadable } kind = kFail;
    // Set for the cold load, it makes Check leave out every later case that loads the module.
    bool hungOrCrashed = false;  // the child did not come back with a verdict
    std::string detail;
    std::string census;
    std::optional<std::uint64_t> injected;  // the refusals or raises that came, as the child counted them
};

// The first line of a sanitizer's or runtime's report, to say why a child died.
std::string ReportLine(const std::string& output) {
    // The result begins with ": " or is empty, so callers can append it to a sentence without a
    // test.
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
    // The child is this same program, called with "check-case" and the case's name. The time limit
    // is in seconds.
    ChildResult child = RunChild({SelfPath(), "check-case", name, path}, timeout);
    if (!child.started) {
        outcome.detail = "could not start the check: " + child.error;
        return outcome;
    }
    std::istringstream lines(child.output);
    std::string line;
    std::optional<std::string> verdict;
    while (std::getline(lines, line)) {
        // Where standard output is in text mode, as on Windows, lines end in "\r\n" and getline
        // leaves the "\r", which would end up in the details.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The child's output may hold other lines, from the module or a runtime; only the three
        // prefixes are read. The lengths 9, 8 and 10 are those of the prefixes and change with
        // them. If several verdicts appear, the last one counts.
        if (line.rfind("verdict: ", 0) == 0) verdict = line.substr(9);
        if (line.rfind("census: ", 0) == 0) outcome.census += line.substr(8) + " ";
        if (line.rfind("injected: ", 0) == 0) outcome.injected = std::strtoull(line.c_str() + 10, nullptr, 10);
    }
    // Drops the verdict's first word and the space after it: "pass set-up 1" gives "set-up 1", and
    // "pass " gives nothing. It reads the verdict without a test, so it may be called only in the
    // branches below that know there is one.
    const auto after = [&](const std::string& word) {
        return verdict->size() > word.size() + 1 ? verdict->substr(word.size() + 1) : "";
    };
    outcome.hungOrCrashed = child.timedOut || child.signal != 0 || child.exception != 0;
    // How the child ended is judged before what it said: one that printed a pass and then crashed
    // is a failure. A timeout comes first, so a child that also shows a signal is still reported
    // as hanging.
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
    } else if (verdict->rfind("unloadable", 0) == 0) {
        outcome.kind = Outcome::kUnloadable;
        outcome.detail = after("unloadable");
    } else if (verdict->rfind("pass", 0) == 0 || verdict->rfind("skip", 0) == 0) {
        const bool skip = verdict->rfind("skip", 0) == 0;
        outcome.detail = after(skip ? "skip" : "pass");
        // CheckCase returns 0 once a known case has its verdict, so another status after a pass
        // means something went wrong on the way out, such as a sanitizer that reports leaks at
        // exit. The kind then stays a failure.
        if (child.exitCode != 0) {
            outcome.detail = "ended with status " + std::to_string(child.exitCode) + " after passing" +
                             ReportLine(child.output);
        } else {
            outcome.kind = skip ? Outcome::kSkip : Outcome::kPass;
        }
    } else {
        outcome.detail = after("fail");
    }
    return outcome;
}

// An unloadable module has no word of its own and shows as FAIL, in line with how row() counts it.
const char* ResultWord(Outcome::Kind kind) {
    switch (kind) {
        case Outcome::kPass: return "PASS";
        case Outcome::kSkip: return "SKIP";
        case Outcome::kNotRun: return "NOT RUN";
        default: return "FAIL";
    }
}

// The table: one row per check and per sweep, under headings, each row
// printed as soon as it is known (with the progress line taken off first).
class CheckTable {
public:
    // Keeps a reference, so the progress must outlive the table.
    explicit CheckTable(Progress& progress) : progress_(progress) {}

    void heading() { print("check", "result", "detail"); }

    void row(const std::string& check, Outcome::Kind kind, const std::string& detail) {
        if (kind == Outcome::kPass) ++passed_;
        if (kind == Outcome::kSkip) ++skipped_;
        if (kind == Outcome::kNotRun) ++notRun_;
        if (kind == Outcome::kFail || kind == Outcome::kUnloadable) ++failed_;
        print(check, ResultWord(kind), detail);
    }

    // "13 checks: 12 passed, 0 failed, 1 skipped".
    void summary() {
        std::string line = Count(passed_ + failed_ + skipped_ + notRun_, "check") + ": " +
                           std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed";
        if (skipped_ != 0) line += ", " + std::to_string(skipped_) + " skipped";
        if (notRun_ != 0) line += ", " + std::to_string(notRun_) + " not run";
        progress_.above([&] {
            WriteStandardOutput(line + "\n");
            FlushStandardOutput();
        });
    }

    // A check that was not run proves nothing about the module and counts against it; a skipped
    // one is down to the system and does not.
    bool anyFailed() const { return failed_ != 0 || notRun_ != 0; }

private:
    void print(const std::string& check, const char* result, const std::string& detail) {
        progress_.above([&] {
            char row[160];
            // Only the two padded columns go through the buffer; the detail is appended as a
            // string and may have any length. A check name over 30 characters pushes its row to
            // the right and is not cut at the column.
            std::snprintf(row, sizeof row, "%-30s %-8s ", check.c_str(), result);
            WriteStandardOutput(row + detail + "\n");
            FlushStandardOutput();
        });
    }

    Progress& progress_;
    unsigned passed_ = 0, failed_ = 0, skipped_ = 0, notRun_ = 0;
};

// A sweep of many small cases is one row: how many of its runs passed, and
// the first few that failed with their reasons. A sweep that injects
// (`injects` names what: "refusal", "raise") counts what its runs injected:
// a run passes only when at least one refusal or raise came.
void RunSweep(const std::string& label, const std::vector<std::string>& names, const char* nothing,
              const char* injects, const std::string& path, unsigned timeout, CheckTable& table,
              Progress& progress) {
    // An empty sweep is a pass: a module that asks for nothing that can be refused has nothing to
    // fail at.
    if (names.empty()) {
        table.row(label, Outcome::kPass, std::string("nothing to sweep: ") + nothing);
        return;
    }
    progress.stage("check: " + label, names.size(), "run");
    unsigned failed = 0;
    std::string reasons;
    std::uint64_t injected = 0, fewest = 0, most = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Outcome outcome = RunInChild(names[i], path, timeout);
        // Tests again on this side what the child reported, so a missing "injected:" line also
        // turns a pass into a failure.
        if (injects != nullptr && outcome.kind == Outcome::kPass && outcome.injected.value_or(0) == 0) {
            outcome.kind = Outcome::kFail;
            outcome.detail = std::string("passed with no ") + injects + " made";
        }
        if (outcome.kind == Outcome::kFail || outcome.kind == Outcome::kUnloadable) {
            ++failed;
            // Every failed run is counted, but only the first three are spelled out, to keep a
            // sweep of hundreds of runs in one readable row.
            if (failed <= 3) reasons += (reasons.empty() ? "" : "; ") + names[i] + ": " + outcome.detail;
        } else if (injects != nullptr) {
            // Has a value for a passing run, because a pass without one was made a failure just
            // above.
            const std::uint64_t n = *outcome.injected;
            // Each counted run adds at least 1, so a total of 0 marks the first run, whose count
            // is taken as it is; otherwise the starting 0 would remain the fewest. Runs of 1, 3
            // and 2 give fewest 1, most 3 and a total of 6, shown as "1 to 3 a run".
            fewest = injected == 0 || n < fewest ? n : fewest;
            most = n > most ? n : most;
            injected += n;
        }
        progress.advance(i + 1);
    }
    const std::string runs = std::to_string(names.size());
    if (failed == 0) {
        std::string made;
        if (injects != nullptr) {
            made = ", " + Count(injected, injects) + " made, " +
                   (fewest == most ? std::to_string(most) + " in each run"
                                   : std::to_string(fewest) + " to " + std::to_string(most) + " a run");
        }
        table.row(label, Outcome::kPass, runs + " of " + runs + " runs clean" + made);
    } else {
        table.row(label, Outcome::kFail, std::to_string(failed) + " of " + runs + " runs failed; " + reasons);
    }
}

}  // namespace

int CheckCase(const std::string& name, const std::string& path) {
    // Comes before the module is touched, so that a crash at any point ends the child and the
    // parent sees it.
    EndOnCrash();
    std::optional<Verdict> verdict = RunCase(name, path);
    if (!verdict) {
        std::printf("verdict: fail no such check\n");
        return 1;
    }
    if (name.rfind("failures.", 0) == 0) {
        std::printf("injected: %llu\n", static_cast<unsigned long long>(verdict->injected));
    }
    // The order matters: an unloadable verdict is also a failed one, and a skipped verdict still
    // has passed set, so testing passed first would lose both words.
    const char* word = verdict->unloadable ? "unloadable"
                       : verdict->skipped  ? "skip"
                       : verdict->passed   ? "pass"
                                           : "fail";
    std::printf("verdict: %s %s\n", word, verdict->reason.c_str());
    // Output to a pipe is buffered. Without the flush, a crash during exit could take the verdict
    // with it, and the parent would know less about what happened.
    std::fflush(stdout);
    // A failed case returns 0 as well: the status says that a verdict was reached, the verdict
    // line says which.
    return 0;
}

// Gives kExitBadInput when the path is no module or cannot be loaded, kExitFault when a check
// failed or was not run, and kExitDone otherwise.
int Check(const std::string& path, unsigned timeout) {
    // A path that is no module is said in one line, with no table.
    if (const std::optional<std::string> why = WhyNotAModule(path)) {
        Complain(path, *why);
        return kExitBadInput;
    }
    Progress progress("check: exports");
    // The first two cases run before any table is printed, because a module that cannot be loaded
    // gets one line of complaint and no table. Their rows are added afterwards from the saved
    // outcomes.
    const Outcome exports = RunInChild("exports", path, timeout);
    progress.stage("check: load.cold");
    const Outcome cold = RunInChild("load.cold", path, timeout);
    if (cold.kind == Outcome::kUnloadable) {
        Complain(path, "cannot be loaded: " + cold.detail);
        return kExitBadInput;
    }

    progress.above([&] {
        std::printf("checking %s (each check in a process of its own, at most %u s each)\n", path.c_str(), timeout);
    });
    CheckTable table(progress);
    table.heading();
    table.row("exports", exports.kind, exports.detail);
    table.row("load.cold", cold.kind, cold.detail);

    const std::vector<std::string> single = {"load.warm", "tables.newer", "tables.older", "tables.unknown-version"};
    std::vector<std::string> locales;
    for (const std::string& locale : CheckedLocales()) locales.push_back("locale." + locale);
    // Used by position: the RunSweep calls further down take 0 to 3 in this order, and the rows
    // for sweeps that were not run go through the same list.
    const char* const sweeps[] = {"tables.refused (each in turn)", "failures.alloc.once (each)",
                                  "failures.alloc.onward (each)", "failures.raise (each call)"};

    // A cold load that hung or crashed says that every later load will: the
    // checks that need one are not run, rather than each waiting its time.
    if (cold.hungOrCrashed) {
        // Hanging is recognised by the words RunInChild starts that detail with, "did not finish
        // within"; rewording them there would make a hang read as a crash here.
        const std::string why = std::string("not run: the cold load ") + (cold.detail.rfind("did not", 0) == 0 ? "hung" : "crashed");
        for (const std::string& name : single) table.row(name, Outcome::kNotRun, why);
        for (const char* sweep : sweeps) table.row(sweep, Outcome::kNotRun, why);
        for (const std::string& name : locales) table.row(name, Outcome::kNotRun, why);
        table.summary();
        return kExitFault;
    }

    for (const std::string& name : single) {
        progress.stage("check: " + name);
        const Outcome outcome = RunInChild(name, path, timeout);
        table.row(name, outcome.kind, outcome.detail);
    }

    // The sweeps follow what the cold load did: its tables, its allocations
    // and its viewer calls.
    std::istringstream census(cold.census);
    std::string word;
    std::size_t allocations = 0;
    std::uint64_t calls = 0;
    std::vector<std::string> refused;
    std::vector<std::string> raises;
    // Points to the list that the words now being read belong to, and is null until "tables" or
    // "raisable" has come.
    std::vector<std::string>* list = nullptr;
    while (census >> word) {
        if (word == "allocations") {
            census >> allocations;
        } else if (word == "calls") {
            census >> calls;
        } else if (word == "tables") {
            list = &refused;
        } else if (word == "raisable") {
            // For "allocations 2 calls 9 tables A raisable 3 7", the names made are
            // tables.refused.A, failures.raise.3 and failures.raise.7.
            list = &raises;
        } else if (list == &refused) {
            refused.push_back("tables.refused." + word);
        } else if (list == &raises) {
            raises.push_back("failures.raise." + word);
        }
    }
    // The child can end without a crash and still print no census, for instance if the module
    // calls exit. The sweeps then have no numbers to work from and count as not run, which gives a
    // fault as the final status.
    if (cold.census.empty()) {
        for (const char* sweep : sweeps) table.row(sweep, Outcome::kNotRun, "not run: the cold load gave no census");
    } else {
        std::vector<std::string> once;
        std::vector<std::string> onward;
        // Allocations are numbered from 1, as 0 means no injection. A census of 2 allocations
        // gives runs 1 and 2 in each of the two lists, four children in all.
        for (std::size_t n = 1; n <= allocations; ++n) {
            once.push_back("failures.alloc." + std::to_string(n) + ".once");
            onward.push_back("failures.alloc." + std::to_string(n) + ".onward");
        }
        // The refusal of tables injects nothing that is counted, hence the null; the other three
        // sweeps demand at least one refusal or raise from each run.
        RunSweep(sweeps[0], refused, "the cold load asked for no table", nullptr, path, timeout, table, progress);
        RunSweep(sweeps[1], once, "the cold load allocated nothing", "refusal", path, timeout, table, progress);
        RunSweep(sweeps[2], onward, "the cold load allocated nothing", "refusal", path, timeout, table, progress);
        RunSweep(sweeps[3], raises, "the cold load made no viewer call that may fail", "raise", path, timeout,
                 table, progress);
    }
    for (const std::string& name : locales) {
        progress.stage("check: " + name);
        const Outcome outcome = RunInChild(name, path, timeout);
        table.row(name, outcome.kind, outcome.detail);
    }
    table.summary();
    return table.anyFailed() ? kExitFault : kExitDone;
}

}  // namespace lumiver_view
