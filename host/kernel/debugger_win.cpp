// The debugger on Windows: a vectored handler takes the debug-print exception
// OutputDebugStringA raises, hands its text to the receiver and dismisses it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/kernel/debugger.h"

namespace orvhost {
namespace {

PVOID gHandler = nullptr;
DebuggerTextReceiver gReceive = nullptr;

LONG CALLBACK DebugPrintHandler(PEXCEPTION_POINTERS info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        gReceive(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallDebuggerReceiver(DebuggerTextReceiver receive) {
    gReceive = receive;
    if (gHandler == nullptr) gHandler = AddVectoredExceptionHandler(1, &DebugPrintHandler);
}

void RemoveDebuggerReceiver() {
    if (gHandler != nullptr) RemoveVectoredExceptionHandler(gHandler);
    gHandler = nullptr;
}

}  // namespace orvhost
