// Child processes on Windows: CreateProcess, a pipe, and the channel as an
// inherited handle.
#include "child_process.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "child_process_channel.h"

namespace lumiver_view {

namespace {

// One argument as the C runtime's command-line parser reads it back.
void AppendQuoted(std::string& line, const std::string& arg) {
    // Quotes are put round every argument, so spaces and empty arguments survive. Backslashes are
    // held back and counted, because the parser treats them specially only before a quote.
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote in the argument, each backslash is doubled and one more escapes the
        // quote: one backslash and a quote become three backslashes and a quote.
        if (c == '"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

// `handle` made inheritable by a child, or itself when there is none.
HANDLE Inheritable(HANDLE handle, std::vector<HANDLE>& made) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return handle;
    }
    // The caller closes what is collected here once the child is created; a handle returned as it
    // came is not in the list and stays open.
    made.push_back(copy);
    return copy;
}

ChildResult RunChild(const std::vector<std::string>& args, unsigned timeoutSeconds, ChildOutput output) {
    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) {
        result.error = "CreatePipe failed";
        return result;
    }
    // CreatePipe made both ends inheritable, but only the writing end is meant for the child.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        AppendQuoted(line, arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    std::vector<HANDLE> made;  // copies of this process's handles for the child
    startup.hStdInput = Inheritable(GetStdHandle(STD_INPUT_HANDLE), made);
    if (output == ChildOutput::kPassedOn) {
        startup.hStdOutput = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE), made);
        startup.hStdError = Inheritable(GetStdHandle(STD_ERROR_HANDLE), made);
        // The child gets a copy of this process's environment, so the variable is set here and
        // taken out again after CreateProcess. An inherited handle keeps its value in the child,
        // which is why the plain number is enough.
        SetEnvironmentVariableA(kChannelVariable,
                                std::to_string(reinterpret_cast<std::uintptr_t>(writeEnd)).c_str());
    } else {
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    PROCESS_INFORMATION process{};
    // With no application name given, the program is taken from the first quoted argument of the
    // line.
    const BOOL created =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Kept at once, since the calls that follow may overwrite the last error.
    const DWORD createError = GetLastError();
    if (output == ChildOutput::kPassedOn) SetEnvironmentVariableA(kChannelVariable, nullptr);
    for (HANDLE copy : made) CloseHandle(copy);
    if (!created) {
        result.error = "CreateProcess failed with error " + std::to_string(createError);
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return result;
    }
    result.started = true;
    CloseHandle(writeEnd);
    CloseHandle(process.hThread);
    const Clock::time_point start = Clock::now();
    const auto drain = [&] {
        DWORD available = 0;
        // ReadFile would block on an empty pipe and hold up the time limit, so only bytes that
        // PeekNamedPipe reports as waiting are asked for.
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
                got == 0) {
                break;
            }
            result.output.append(buffer, got);
        }
    };
    // The pipe is emptied on each turn so that a child with much to write does not stall on a full
    // one. The loop ends with the process and not with the pipe, so a grandchild holding the
    // writing end does not delay it.
    for (;;) {
        drain();
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) break;
        if (Expired(start, timeoutSeconds)) {
            TerminateProcess(process.hProcess, 1);
            // Termination is only begun by the call above; the wait makes sure the process is gone
            // before its pipe is drained for the last time.
            WaitForSingleObject(process.hProcess, INFINITE);
            result.timedOut = true;
            break;
        }
    }
    // Picks up what was written between the last turn's drain and the end, such as an "end 0" told
    // just before exit.
    drain();
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (!result.timedOut) {
        // Codes from 0xC0000000 up are error-severity exception codes, as EndWithExceptionCode
        // passes them on: an access violation arrives as 0xC0000005 and is not taken for an exit
        // status.
        if (code >= 0xC0000000u) {
            result.exception = code;
        } else {
            result.exited = true;
            result.exitCode = static_cast<int>(code);
        }
    }
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return result;
}

std::string SelfPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

namespace {

LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* info) {
    // Ends the process here with the exception's code as its exit code, which RunChild sorts into
    // ChildResult::exception; the return only satisfies the signature.
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndOnCrash() {
    // An error box would wait for a click and turn a crash into a time-out.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&EndWithExceptionCode);
}

namespace {

HANDLE Channel() {
    static const HANDLE channel = [] {
        const char* value = std::getenv(kChannelVariable);
        // INVALID_HANDLE_VALUE stands for "no channel", and StartedToTell tests for just that
        // value.
        if (value == nullptr || *value == '\0') return INVALID_HANDLE_VALUE;
        return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(value, nullptr, 10)));
    }();
    return channel;
}

}  // namespace

void WriteToChannel(const std::string& line) {
    // The line break goes out in the same write as the text, as the parent splits what it reads at
    // line breaks.
    const std::string whole = line + "\n";
    DWORD written = 0;
    WriteFile(Channel(), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
}

bool StartedToTell() { return Channel() != INVALID_HANDLE_VALUE; }

}  // namespace lumiver_view
