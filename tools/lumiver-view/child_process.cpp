#include "child_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output.h"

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

bool Expired(Clock::time_point start, unsigned seconds) {
    return Clock::now() - start > std::chrono::seconds(seconds);
}

// The variable that hands a child started with ChildOutput::kPassedOn its
// channel: a descriptor (POSIX) or a handle (Windows), in decimal.
constexpr char kChannelVariable[] = "LUMIVER_VIEW_TELL";

// Writes `line` and a line break to the channel, whole.
void WriteToChannel(const std::string& line);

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
        SetEnvironmentVariableA(kChannelVariable,
                                std::to_string(reinterpret_cast<std::uintptr_t>(writeEnd)).c_str());
    } else {
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    PROCESS_INFORMATION process{};
    const BOOL created =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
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
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) break;
        if (Expired(start, timeoutSeconds)) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            result.timedOut = true;
            break;
        }
    }
    drain();
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (!result.timedOut) {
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
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndOnCrash() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&EndWithExceptionCode);
}

namespace {

HANDLE Channel() {
    static const HANDLE channel = [] {
        const char* value = std::getenv(kChannelVariable);
        if (value == nullptr || *value == '\0') return INVALID_HANDLE_VALUE;
        return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(value, nullptr, 10)));
    }();
    return channel;
}

void WriteToChannel(const std::string& line) {
    const std::string whole = line + "\n";
    DWORD written = 0;
    WriteFile(Channel(), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
}

}  // namespace

bool StartedToTell() { return Channel() != INVALID_HANDLE_VALUE; }

#else

namespace {

// The descriptor a child started with ChildOutput::kPassedOn tells on.
constexpr int kChannelDescriptor = 3;

}  // namespace

ChildResult RunChild(const std::vector<std::string>& args, unsigned timeoutSeconds, ChildOutput output) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.error = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int into = output == ChildOutput::kPassedOn ? kChannelDescriptor : 1;
    if (fds[1] != into) posix_spawn_file_actions_adddup2(&actions, fds[1], into);
    if (output == ChildOutput::kCollected) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (fds[1] != into) posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The environment, with the channel named when the child tells on one.
    const std::string told = std::string(kChannelVariable) + "=" + std::to_string(kChannelDescriptor);
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, told.c_str(), std::strlen(kChannelVariable) + 1) != 0) environment.push_back(*entry);
    }
    if (output == ChildOutput::kPassedOn) environment.push_back(const_cast<char*>(told.c_str()));
    environment.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        result.error = "posix_spawn failed with error " + std::to_string(spawned);
        close(fds[0]);
        return result;
    }
    result.started = true;
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    const Clock::time_point start = Clock::now();
    int status = 0;
    bool ended = false;
    bool open = true;
    while (!ended || open) {
        if (open) {
            pollfd readable{fds[0], POLLIN, 0};
            poll(&readable, 1, 20);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
            if (got == 0) open = false;
        }
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        if (!ended && Expired(start, timeoutSeconds)) {
            kill(pid, SIGKILL);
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
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

void EndOnCrash() {}

namespace {

int Channel() {
    static const int channel = [] {
        const char* value = std::getenv(kChannelVariable);
        if (value == nullptr || *value == '\0') return -1;
        const int fd = std::atoi(value);
        // Taken out of the environment, so that nothing this process starts
        // tells on it too; kept from anything this process starts.
        unsetenv(kChannelVariable);
        if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
        return fd;
    }();
    return channel;
}

void WriteToChannel(const std::string& line) {
    const std::string whole = line + "\n";
    std::size_t done = 0;
    while (done < whole.size()) {
        const ssize_t wrote = write(Channel(), whole.data() + done, whole.size() - done);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

bool StartedToTell() { return Channel() >= 0; }

#endif

void TellStep(const std::string& step) {
    if (!StartedToTell()) return;
    lumiver_tools::FlushStandardOutput();
    std::fflush(stderr);
    WriteToChannel("step " + step);
}

int EndTelling(int status) {
    status = lumiver_tools::FinishStandardOutput(status);
    if (StartedToTell()) WriteToChannel("end " + std::to_string(status));
    return status;
}

ToldEnd RunSelfTelling(const std::vector<std::string>& arguments, unsigned timeoutSeconds) {
    std::vector<std::string> args{SelfPath()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const ChildResult child = RunChild(args, timeoutSeconds, ChildOutput::kPassedOn);
    ToldEnd end;
    if (!child.started) {
        end.what = "could not be started: " + child.error;
        return end;
    }
    // The last step begun, and the status told at the end.
    std::string step = "before it began";
    std::optional<int> told;
    std::size_t at = 0;
    while (at < child.output.size()) {
        std::size_t eol = child.output.find('\n', at);
        if (eol == std::string::npos) eol = child.output.size();
        const std::string line = child.output.substr(at, eol - at);
        at = eol + 1;
        if (line.rfind("step ", 0) == 0) step = line.substr(5);
        if (line.rfind("end ", 0) == 0) {
            told = std::atoi(line.c_str() + 4);
            step = "at exit";
        }
    }
    if (told && child.exited && child.exitCode == *told) {
        end.asTold = true;
        end.status = *told;
        return end;
    }
    if (child.timedOut) {
        end.what = "timed out after " + std::to_string(timeoutSeconds) + " s";
    } else if (child.signal != 0) {
        end.what = "crashed (signal " + std::to_string(child.signal) + ")";
    } else if (child.exception != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08x", child.exception);
        end.what = std::string("crashed (exception ") + code + ")";
    } else {
        end.what = "exited (status " + std::to_string(child.exitCode) + ")";
    }
    end.what += " " + step;
    return end;
}

}  // namespace lumiver_view
