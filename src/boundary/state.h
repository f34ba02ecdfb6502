// The plug-in's state: every value that outlives a call, in one record. It is
// all zero at load; set-up, the library entry and the subsystems fill it in.
// Tests start each case from ResetPluginState() instead of writing the
// subsystems' variables.
#pragma once

#include "orvanne/tables.h"

namespace lumiver {

struct StateRegistryEntry;  // hits/state_registry.h
struct ToolbarState;        // display/toolbar.h

struct BoundTable {
    orvanne::Table table;
    std::uint32_t version;
};

// The atom of a name the plug-in asks for on every read or show, once it has
// been asked for (boundary/atoms.h).
struct KnownAtom {
    orvanne::Atom atom;
    orvanne::Bool16 known;
};

struct PluginState {
    // Boundary: the tables bound at set-up, the extension the viewer gave,
    // and the module the plug-in was loaded as.
    BoundTable imports[orvanne::kImportedTableCount];
    orvanne::ExtensionId extensionId;
    orvanne::ModuleHandle moduleInstance;

    // Language: the module texts come from, valid once languageChosen is
    // set; until then texts come from moduleInstance.
    orvanne::ModuleHandle languageModule;
    orvanne::Bool16 languageChosen;

    // Highlighting: the head of the state registry, or null, and the serial
    // of the state made last (0 before the first).
    StateRegistryEntry* stateRegistry;
    std::uint32_t lastStateSerial;
    // The atom the states are registered under.
    KnownAtom stateAtom;

    // Highlight file reader: the callbacks around EmptyProc it hands the
    // display as notify and release procedures. Made at the first read that
    // reaches the display and reused by every later one, since each is a
    // viewer object that is never released.
    orvanne::HostCallback readerNotifyCallback;
    orvanne::HostCallback readerReleaseCallback;
    // The atoms of the two open-parameter keys the handler answers to.
    KnownAtom paramKeyOrvakivAtom;
    KnownAtom paramKeyXmlAtom;

    // Exported table: the server registered at export, the table (null
    // before it is built and after the viewer has destroyed it), and the
    // one-time flag, set by the first request served and never cleared.
    orvanne::TableServer serviceServer;
    orvanne::Table serviceTable;
    orvanne::Bool16 serviceTableAsked;

    // Toolbar buttons: the record allocated at the export phase and freed
    // at unload (null before and after), and the callbacks the buttons are
    // registered with, each made once and kept for the plug-in's life; the
    // condition procedure is shared by both buttons.
    ToolbarState* toolbar;
    orvanne::HostCallback prevExecuteCallback;
    orvanne::HostCallback prevEnabledCallback;
    orvanne::HostCallback nextExecuteCallback;
    orvanne::HostCallback nextEnabledCallback;
    orvanne::HostCallback hasStateCallback;

    // Start-up: the record handed to the viewer, by address, for both
    // open-parameter keys; kept for the plug-in's life.
    orvanne::OpenParamHandlerRecord openParamHandler;
};

extern PluginState gState;

// Back to the state at load: all zero. Frees nothing; whatever the fields
// pointed to belongs to a viewer that is gone or to the caller.
void ResetPluginState();

}  // namespace lumiver
