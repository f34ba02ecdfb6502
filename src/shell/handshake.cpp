/*
 * Takes the plug-in from load to its phases through a chain in which each procedure gives the
 * viewer the next. PluginMain hands over PluginSetup, which fills gState and hands over
 * HandshakeProc, which supplies the phase callbacks. Wrapping needs the extension id, so it waits
 * for set-up.
 */
#include "shell/handshake.h"

#include "boundary/binding.h"
#include "shell/phases.h"

namespace lumiver {

// An older viewer still gets success with its lower number; PluginSetup accepts kHandshakeVersion
// alone.
Bool16 ORVANNE_CALL PluginMain(std::uint32_t viewerVersion, std::uint32_t* agreed, SetupProc* setup,
                               LoadRecord* record) {
    gState.moduleInstance = record->moduleInstance;
    *agreed = viewerVersion < kHandshakeVersion ? viewerVersion : kHandshakeVersion;
    *setup = &PluginSetup;
    return kTrue;
}

Bool16 ORVANNE_CALL PluginSetup(std::uint32_t version, SetupRecord* record) {
    if (version != kHandshakeVersion || record->handshakeVersion != kHandshakeVersion) {
        return kFalse;
    }
    gState.extensionId = record->extensionId;
    // The kernel calls below go through this entry.
    gState.imports[ImportKernel] = {record->kernelTable, kHandshakeVersion};
    // Atoms kept from a viewer bound before mean nothing to this one.
    gState.stateAtom = {};
    gState.paramKeyOrvakivAtom = {};
    gState.paramKeyXmlAtom = {};

    Table utility = KernelGetTable(KernelAtomFromString("Utility"), 0x00060000u);
    if (utility != nullptr) {
        // Stored before the version is asked, since that call goes through this entry.
        gState.imports[ImportUtility] = {utility, 0x00060000u};
        gState.imports[ImportUtility].version = UtilityGetTableVersion(utility);
    }

    // One failed import ends set-up before record->handshake is written.
    for (std::uint32_t i = 0; i < kImportedTableCount; ++i) {
        if (ImportTable(kImportedTableNames[i], kImportedTableVersions[i],
                        &gState.imports[i].version, &gState.imports[i].table) == 0) {
            return kFalse;
        }
    }

    record->handshake = WrapProc(&HandshakeProc);
    return kTrue;
}

Bool16 ORVANNE_CALL HandshakeProc(std::uint32_t version, HandshakeRecord* record) {
    if (version != kHandshakeVersion) return kFalse;
    record->pluginName = KernelAtomFromString(kPluginName);
    // All three are wrapped before any is stored, so a raise here leaves no phase field set.
    HostCallback init = WrapProc(&InitPhase);
    HostCallback exportPhase = WrapProc(&ExportPhase);
    HostCallback unload = WrapProc(&UnloadPhase);
    record->initPhase = init;
    record->exportPhase = exportPhase;
    record->unloadPhase = unload;
    return kTrue;
}

}  // namespace lumiver
