/*
 * Runs a browser as a child process and exchanges numbered JSON commands, answers and events with
 * it. Start makes the pipes, forks, and attaches a session to one page; after that, load, evaluate
 * and pressKey all go through call. While call waits for its answer it hands other messages to
 * note, which records the load event and page errors. Nothing reads in the background, so an error
 * shows up in errors_ only once a later call or load has read it. The buffer, the counter and the
 * flags have no lock, so use an object from one thread at a time.
 */
#include "browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace pdf_test {
namespace {

using nlohmann::json;

// How long one answer or event may take: generous, the machines are shared.
constexpr int kWaitMilliseconds = 60000;

// A variable that is set but empty counts as unset. A name without a slash is looked up on PATH by
// execvp.
std::string Program() {
    const char* set = std::getenv("LUMIVER_CHROMIUM");
    return set != nullptr && *set != '\0' ? set : "chromium";
}

}  // namespace

std::unique_ptr<HeadlessBrowser> HeadlessBrowser::Start(std::string* error) {
    std::unique_ptr<HeadlessBrowser> browser(new HeadlessBrowser);
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char profile[] = "/tmp/lumiver-chromium-XXXXXX";
    if (mkdtemp(profile) == nullptr) {
        *error = "cannot make a profile folder";
        return nullptr;
    }
    browser->profile_ = profile;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        *error = "cannot make pipes";
        return nullptr;
    }
    std::vector<std::string> arguments = {Program(),
                                          "--headless",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--remote-debugging-pipe",
                                          "--user-data-dir=" + browser->profile_};
    // The sandbox needs a user other than root.
    if (geteuid() == 0) arguments.push_back("--no-sandbox");
    arguments.push_back("about:blank");
    const pid_t pid = fork();
    if (pid < 0) {
        *error = "cannot start a process";
        return nullptr;
    }
    if (pid == 0) {
        // Descriptor 3 reads the commands, 4 writes the answers.
        dup2(in[0], 3);
        dup2(out[1], 4);
        // Numbers 3 and 4 are the browser's ends by now and must stay open. If the pipes were
        // given 3 to 6, just 5 and 6 are closed.
        for (int fd : {in[0], in[1], out[0], out[1]}) {
            if (fd > 4) close(fd);
        }
        // The browser's own chatter is not the test's output.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        // The pointers lead into `arguments`, which must not change before execvp.
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output the child inherited from the test. The
        // parent then sees the pipe close and reports that there was no answer.
        _exit(127);
    }
    // If the parent kept the child's ends, a read would not see end of file after the browser had
    // died.
    close(in[0]);
    close(out[1]);
    // Set before the first call, so that an early return lets the destructor stop the process and
    // close the pipes.
    browser->pid_ = pid;
    browser->toBrowser_ = in[1];
    browser->fromBrowser_ = out[0];

    // The last argument is false because there is no session yet; the command goes to the browser
    // itself.
    const json target = browser->call("Target.createTarget", {{"url", "about:blank"}}, error, false);
    if (target.is_null()) {
        *error = Program() + " did not answer over its pipe: " + *error;
        return nullptr;
    }
    const json attached = browser->call("Target.attachToTarget",
                                        {{"targetId", target["targetId"]}, {"flatten", true}}, error, false);
    if (attached.is_null()) return nullptr;
    browser->session_ = attached["sessionId"];
    // The page sends the events that note looks for after these domains are enabled; without
    // Page.enable, load would wait for an event that does not come.
    for (const char* domain : {"Runtime.enable", "Log.enable", "Page.enable"}) {
        if (browser->call(domain, json::object(), error).is_null()) return nullptr;
    }
    return browser;
}

HeadlessBrowser::~HeadlessBrowser() {
    if (pid_ > 0) {
        std::string ignored;
        if (toBrowser_ >= 0) call("Browser.close", json::object(), &ignored, false);
        // Let it go in its own time, then make sure.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(100000);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (toBrowser_ >= 0) close(toBrowser_);
    if (fromBrowser_ >= 0) close(fromBrowser_);
    if (!profile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

json HeadlessBrowser::receive() {
    for (;;) {
        // One read may bring half a message or several, so whole ones are cut from pending_ and
        // the rest waits for the next round.
        const std::size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            // With exceptions off, bad JSON gives a discarded value instead of a throw; callers
            // therefore test for both null and discarded.
            json message = json::parse(pending_.substr(0, end), nullptr, false);
            pending_.erase(0, end + 1);
            return message;
        }
        pollfd ready{fromBrowser_, POLLIN, 0};
        // The limit starts anew with each read, so it bounds silence and not the time of a whole
        // message.
        if (poll(&ready, 1, kWaitMilliseconds) <= 0) return nullptr;
        char buffer[65536];
        const ssize_t got = read(fromBrowser_, buffer, sizeof buffer);
        if (got <= 0) return nullptr;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

void HeadlessBrowser::note(const json& event) {
    const std::string method = event.value("method", "");
    const json& params = event.contains("params") ? event["params"] : json::object();
    if (method == "Page.loadEventFired") loaded_ = true;
    if (method == "Runtime.consoleAPICalled" && (params.value("type", "") == "error" || params.value("type", "") == "assert")) {
        std::string text = "console." + params.value("type", "") + ":";
        for (const json& argument : params["args"]) text += " " + argument.value("value", json("")).dump();
        errors_.push_back(text);
    }
    if (method == "Runtime.exceptionThrown") {
        errors_.push_back("exception: " + params["exceptionDetails"].dump());
    }
    if (method == "Log.entryAdded" && params["entry"].value("level", "") == "error") {
        errors_.push_back("log: " + params["entry"].value("text", "") + " " + params["entry"].value("url", ""));
    }
}

json HeadlessBrowser::call(const std::string& method, const json& params, std::string* error, bool inPage) {
    const int id = nextId_++;
    json command = {{"id", id}, {"method", method}, {"params", params}};
    if (inPage) command["sessionId"] = session_;
    const std::string bytes = command.dump() + '\0';
    std::size_t sent = 0;
    // A pipe may take just part of a long command, so the rest is sent again from where it
    // stopped.
    while (sent < bytes.size()) {
        const ssize_t n = write(toBrowser_, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) {
            *error = "the browser's pipe is closed";
            return nullptr;
        }
        sent += static_cast<std::size_t>(n);
    }
    for (;;) {
        json message = receive();
        if (message.is_null() || message.is_discarded()) {
            *error = "no answer to " + method;
            return nullptr;
        }
        // Events carry no id and read as 0, while ids start at 1, so an event is not mistaken for
        // the answer.
        if (message.value("id", 0) != id) {
            note(message);
            continue;
        }
        if (message.contains("error")) {
            *error = method + ": " + message["error"].dump();
            return nullptr;
        }
        // Null means failure to the callers, so an answer without a result becomes an empty
        // object.
        return message.contains("result") ? message["result"] : json::object();
    }
}

bool HeadlessBrowser::load(const std::string& url, std::string* error) {
    // Cleared before the navigation, because the load event may arrive while call still waits for
    // its answer; cleared afterwards, it would be lost.
    loaded_ = false;
    errors_.clear();
    if (call("Page.navigate", {{"url", url}}, error).is_null()) return false;
    while (!loaded_) {
        json message = receive();
        if (message.is_null() || message.is_discarded()) {
            *error = "the page did not finish loading: " + url;
            return false;
        }
        note(message);
    }
    return true;
}

json HeadlessBrowser::evaluate(const std::string& expression) {
    std::string error;
    const json result = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, &error);
    if (result.is_null()) return "exception: " + error;
    if (result.contains("exceptionDetails")) return "exception: " + result["exceptionDetails"].dump();
    // An expression that gives undefined has no "value" in the answer and comes back as null.
    return result["result"].value("value", json(nullptr));
}

void HeadlessBrowser::pressKey(const std::string& key, int keyCode) {
    std::string ignored;
    for (const char* type : {"keyDown", "keyUp"}) {
        call("Input.dispatchKeyEvent",
             {{"type", type}, {"key", key}, {"code", key}, {"windowsVirtualKeyCode", keyCode}}, &ignored);
    }
}

}  // namespace pdf_test
