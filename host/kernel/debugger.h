// The debugger receiver: while installed, what a plug-in writes with
// OutputDebugStringA is captured for the current Host.
#pragma once

namespace orvhost {

void InstallDebuggerReceiver();
void RemoveDebuggerReceiver();

}  // namespace orvhost
