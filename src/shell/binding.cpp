/*
 * Binds the viewer's tables into gImports and hands the viewer the plug-in's three phase
 * procedures. Set-up stores the extension identifier and the kernel table first, since the later
 * steps call through them, then resolves each listed table with ImportTable and ends by offering
 * the handshake. The handshake names the plug-in and supplies the phases. A table that cannot be
 * had stops set-up and leaves a line in the debug output.
 */
#include "shell/binding.h"

#include <cstdio>

#include "platform/platform.h"
#include "shell/phases.h"

namespace lumiver {

BoundTable gImports[kImportedTableCount];
ExtensionId gExtensionId;
ModuleHandle gModuleInstance;

namespace {

constexpr std::uint32_t kBetaBit = 0x80000000u;

void ReportMissingTable(const char* name, std::uint32_t asked) {
    char message[260];
    // The top bit is shown as a word and masked out of the number: 0x80070000 prints as
    // (beta)70000, 0x00060000 as 60000.
    std::snprintf(message, sizeof message, "failed on %s version %s%x\n", name,
                  (asked & kBetaBit) != 0 ? "(beta)" : "", asked & ~kBetaBit);
    OutputDebugStringA(message);
}

}  // namespace

std::uint32_t ImportTable(const char* name, std::uint32_t asked, std::uint32_t* outVersion,
                          Table* outTable) {
    Atom atom = KernelAtomFromString(name);
    Table table = nullptr;
    std::uint32_t version = 0;

    bool settled = false;
    // While the Utility table is unbound its version is 0 and this exact request is skipped,
    // because judging the answer takes UtilityGetTableVersion, which calls through that table.
    if (gImports[ImportUtility].version >= 0x00060000u) {
        table = KernelGetTable(atom, asked);
        if (table != nullptr) {
            version = UtilityGetTableVersion(table);
            settled = version != kUnknownTableVersion;
        }
    }
    if (!settled) {
        // The highest known version not below the one asked for wins. A walk
        // that makes no request leaves a table whose version was not told as
        // the result, at the first known version.
        std::uint32_t stoppedAt = KnownTableVersions[0];
        for (std::uint32_t known : KnownTableVersions) {
            stoppedAt = known;
            if (known < asked) break;
            table = KernelGetTable(atom, known);
            if (table != nullptr) break;
        }
        // stoppedAt counts only with a table in hand: when the requests were refused until a known
        // version fell below asked, table is null and version 0 marks the failure.
        version = table != nullptr ? stoppedAt : 0;
    }

    *outVersion = version;
    *outTable = table;
    if (version == 0) ReportMissingTable(name, asked);
    return version != 0 ? 1 : 0;
}

Bool16 ORVANNE_CALL PluginSetup(std::uint32_t version, SetupRecord* record) {
    if (version != kHandshakeVersion || record->handshakeVersion != kHandshakeVersion) {
        return kFalse;
    }
    gExtensionId = record->extensionId;
    gImports[ImportKernel] = {record->kernelTable, kHandshakeVersion};

    Table utility = KernelGetTable(KernelAtomFromString("Utility"), 0x00060000u);
    if (utility != nullptr) {
        // The table must be in place before its version is asked, since UtilityGetTableVersion
        // itself calls through this entry.
        gImports[ImportUtility] = {utility, 0x00060000u};
        gImports[ImportUtility].version = UtilityGetTableVersion(utility);
    }

    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        if (ImportTable(kImportedTableNames[i], kImportedTableVersions[i], &gImports[i].version,
                        &gImports[i].table) == 0) {
            return kFalse;
        }
    }

    record->handshake = WrapProc(&HandshakeProc);
    return kTrue;
}

Bool16 ORVANNE_CALL HandshakeProc(std::uint32_t version, HandshakeRecord* record) {
    if (version != kHandshakeVersion) return kFalse;
    record->pluginName = KernelAtomFromString(kPluginName);
    HostCallback init = WrapProc(&InitPhase);
    HostCallback exportPhase = WrapProc(&ExportPhase);
    HostCallback unload = WrapProc(&UnloadPhase);
    record->initPhase = init;
    record->exportPhase = exportPhase;
    record->unloadPhase = unload;
    return kTrue;
}

}  // namespace lumiver
