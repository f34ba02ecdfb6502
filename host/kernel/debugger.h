// The debugger: what a plug-in writes with OutputDebugStringA goes to the
// receiver installed here. On Windows the text arrives as the debug-print
// exception, which a vectored handler sees first and dismisses
// (debugger_win.cpp); elsewhere the platform stand-in hands it to the
// process's record of receivers (host/entries/receivers_posix.cpp), so there
// is nothing to install (debugger_posix.cpp).
#pragma once

namespace orvhost {

using DebuggerTextReceiver = void (*)(const char* text);

// Sends the text of every debug print to `receive` from now on. Installing
// again while installed changes nothing.
void InstallDebuggerReceiver(DebuggerTextReceiver receive);
void RemoveDebuggerReceiver();

}  // namespace orvhost
