// Child processes on POSIX systems: posix_spawn, a pipe, and the channel as
// an inherited descriptor.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process_channel.h"

extern char** environ;

namespace lumiver_view {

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
    // The child carries out these actions in the order they are added. With a pipe on 3 and 4 and
    // kPassedOn, it closes 3, copies 4 onto 3 and closes 4. If the writing end already is the
    // wanted descriptor, copy and close are both skipped, since the close would take the channel
    // away.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int into = output == ChildOutput::kPassedOn ? kChannelDescriptor : 1;
    if (fds[1] != into) posix_spawn_file_actions_adddup2(&actions, fds[1], into);
    if (output == ChildOutput::kCollected) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (fds[1] != into) posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, so args must stay unchanged until posix_spawn
    // returns.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The environment, with the channel named when the child tells on one.
    const std::string told = std::string(kChannelVariable) + "=" + std::to_string(kChannelDescriptor);
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The compared length takes in the "=", so a variable whose name merely begins the same is
        // kept. An inherited entry is dropped for a collected child too, which must not believe it
        // has a channel.
        if (std::strncmp(*entry, told.c_str(), std::strlen(kChannelVariable) + 1) != 0) environment.push_back(*entry);
    }
    if (output == ChildOutput::kPassedOn) environment.push_back(const_cast<char*>(told.c_str()));
    environment.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not report through errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a writing end of its own, read would never return 0 and the loop
    // below would not see the pipe close.
    close(fds[1]);
    if (spawned != 0) {
        result.error = "posix_spawn failed with error " + std::to_string(spawned);
        close(fds[0]);
        return result;
    }
    result.started = true;
    // Without O_NONBLOCK the inner read loop would block on an empty pipe, and neither the child's
    // end nor the time limit would be looked at.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    const Clock::time_point start = Clock::now();
    int status = 0;
    bool ended = false;
    bool open = true;
    // Both conditions count: a child that has ended may have left output in the pipe that is still
    // to be read.
    while (!ended || open) {
        if (open) {
            pollfd readable{fds[0], POLLIN, 0};
            poll(&readable, 1, 20);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
            // 0 means that no writer is left; -1 is what an empty pipe gives for now, so the pipe
            // stays open.
            if (got == 0) open = false;
        }
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        if (!ended && Expired(start, timeoutSeconds)) {
            kill(pid, SIGKILL);
            // This wait may block, as SIGKILL cannot be caught; it reaps the child so that no
            // zombie stays behind.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        // A grandchild could keep the pipe open after the child ended.
        if (ended && open && Expired(start, timeoutSeconds)) break;
    }
    close(fds[0]);
    // The status now holds our own SIGKILL, which must not be reported as a crash of the child.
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
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A fatal signal already reaches RunChild through waitpid.
void EndOnCrash() {}

namespace {

int Channel() {
    // Read once and remembered: the variable is gone after the first call, so a second look would
    // find no channel.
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

}  // namespace

void WriteToChannel(const std::string& line) {
    const std::string whole = line + "\n";
    std::size_t done = 0;
    while (done < whole.size()) {
        // write may take only part of the line, so the next turn goes on from the first byte not
        // yet written.
        const ssize_t wrote = write(Channel(), whole.data() + done, whole.size() - done);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

bool StartedToTell() { return Channel() >= 0; }

}  // namespace lumiver_view
