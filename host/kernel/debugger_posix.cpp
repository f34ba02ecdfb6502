// The debugger elsewhere: the platform stand-in reports debugger text to the
// process's record of receivers (host/entries/receivers_posix.cpp), which is
// there for as long as the program runs, so there is nothing to install.
#include "host/kernel/debugger.h"

namespace orvhost {

void InstallDebuggerReceiver(DebuggerTextReceiver) {}

void RemoveDebuggerReceiver() {}

}  // namespace orvhost
