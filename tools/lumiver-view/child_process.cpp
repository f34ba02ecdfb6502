/*
 * Starts a program as a child process, collects its stdout and stderr in one string through a
 * pipe, and ends it once a time limit has passed. A Windows and a POSIX branch supply the same
 * functions. RunChild alternates between emptying the pipe and testing for exit, so a child that
 * prints a lot cannot block on a full pipe. The result then tells a normal exit, a crash, a
 * timeout and a failed start apart. EndOnCrash belongs in the child: on Windows it makes a crash
 * visible to RunChild through the exit code.
 */
#include "child_process.h"

#include <chrono>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace lumiver_view {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps the limit unaffected by changes to the system time.
bool Expired(Clock::time_point start, unsigned seconds) {
    return Clock::now() - start > std::chrono::seconds(seconds);
}

}  // namespace

#if defined(_WIN32)

namespace {

// One argument as the C runtime's command-line parser reads it back.
void AppendQuoted(std::string& line, const std::string& arg) {
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: a run of n becomes 2n+1, so one backslash
        // and a quote come out as three backslashes and the quote. Before other characters the run
        // is copied unchanged.
        if (c == '"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& args, unsigned timeoutSeconds) {
    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) {
        result.error = "CreatePipe failed";
        return result;
    }
    // Both ends were created inheritable; the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        AppendQuoted(line, arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        result.error = "CreateProcess failed with error " + std::to_string(GetLastError());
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
        // Peeking first matters because ReadFile on an empty pipe would block, and the time limit
        // would no longer be tested.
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
    for (;;) {
        drain();
        // The 20 ms wait also paces the loop.
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) break;
        if (Expired(start, timeoutSeconds)) {
            TerminateProcess(process.hProcess, 1);
            // TerminateProcess returns before the process is gone, so wait before the last drain
            // and the exit code query.
            WaitForSingleObject(process.hProcess, INFINITE);
            result.timedOut = true;
            break;
        }
    }
    // Picks up what the child wrote between the previous drain and its exit.
    drain();
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (!result.timedOut) {
        // Codes from 0xC0000000 up are error statuses: 0xC0000005, an access violation, goes to
        // exception, while 1 is an ordinary exitCode.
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

// Ends the process with the exception code as its exit code, which RunChild in the parent sorts
// into exception.
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* info) {
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndOnCrash() {
    // Without these flags an error dialog could hold the crashed child open until its time limit.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&EndWithExceptionCode);
}

#else

ChildResult RunChild(const std::vector<std::string>& args, unsigned timeoutSeconds) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.error = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The pointers borrow from args, which outlives the spawn call; the list must end with a null.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] has to be a path. It returns the error number
    // directly.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, read would never report end of file.
    close(fds[1]);
    if (spawned != 0) {
        result.error = "posix_spawn failed with error " + std::to_string(spawned);
        close(fds[0]);
        return result;
    }
    result.started = true;
    // Non-blocking mode lets the read loop below stop with -1 once the pipe is empty, instead of
    // waiting for more output.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    const Clock::time_point start = Clock::now();
    int status = 0;
    bool ended = false;
    bool open = true;
    // Exit alone is not enough, since output may still be in the pipe.
    while (!ended || open) {
        if (open) {
            pollfd readable{fds[0], POLLIN, 0};
            poll(&readable, 1, 20);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
            // Zero means every write end is closed; -1 leaves the pipe open for another round.
            if (got == 0) open = false;
        }
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        if (!ended && Expired(start, timeoutSeconds)) {
            kill(pid, SIGKILL);
            // Reaps the killed child so that no zombie remains.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        // A grandchild could keep the pipe open after the child ended.
        if (ended && open && Expired(start, timeoutSeconds)) break;
    }
    close(fds[0]);
    if (result.timedOut) return result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string SelfPath() {
    char path[4096];
    // readlink adds no terminator, so the string is built from the returned length; failure gives
    // an empty string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Nothing to install here: a fatal signal already reaches the parent through the wait status.
void EndOnCrash() {}

#endif

}  // namespace lumiver_view
