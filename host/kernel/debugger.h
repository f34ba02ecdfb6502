// The debugger receiver: while installed, what a plug-in writes with
// OutputDebugStringA is captured for the current Host.
#pragma once

namespace orvhost {

void InstallDebuggerReceiver();
void RemoveDebuggerReceiver();

// Keeps a text for the current Host, or writes it to standard error when
// there is none.
void CaptureDebuggerText(const char* text);

}  // namespace orvhost
