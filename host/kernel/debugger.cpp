// The debugger: what a plug-in writes with OutputDebugStringA is captured for
// the current Host.
//
// On Windows the text arrives as the debug-print exception, which a vectored
// handler sees first and dismisses. Elsewhere the platform stand-in hands it
// to the debugger receiver of the process's record (receivers.cpp).
#include <cstdio>

#include "host/host.h"
#include "host/kernel/debugger.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace orvhost {

void CaptureDebuggerText(const char* text) {
    if (Host::exists()) {
        Host::current().captureDebuggerText(text);
    } else {
        std::fputs(text, stderr);
    }
}

namespace {

#if defined(_WIN32)
PVOID gHandler = nullptr;

LONG CALLBACK DebugPrintHandler(PEXCEPTION_POINTERS info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        CaptureDebuggerText(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}
#endif

}  // namespace

void InstallDebuggerReceiver() {
#if defined(_WIN32)
    if (gHandler == nullptr) gHandler = AddVectoredExceptionHandler(1, &DebugPrintHandler);
#endif
}

void RemoveDebuggerReceiver() {
#if defined(_WIN32)
    if (gHandler != nullptr) RemoveVectoredExceptionHandler(gHandler);
    gHandler = nullptr;
#endif
}

}  // namespace orvhost
