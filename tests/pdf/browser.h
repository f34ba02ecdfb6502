// A real browser for the tests of pages the tools write: Chromium, headless,
// driven over its DevTools protocol on a pair of pipes
// (--remote-debugging-pipe: commands in on descriptor 3, answers and events
// out on 4, each message JSON ended by a NUL byte). The program is
// $LUMIVER_CHROMIUM when set, else "chromium" on PATH; it starts with a new
// empty profile and no network service of its own.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace pdf_test {

class HeadlessBrowser {
public:
    // Starts the browser with one blank page; null with the reason in
    // `error` when it cannot.
    static std::unique_ptr<HeadlessBrowser> Start(std::string* error);
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;
    ~HeadlessBrowser();

    // Loads the URL in the page and waits for its load event (pictures
    // loaded or failed); false with the reason when it does not come.
    bool load(const std::string& url, std::string* error);
    // The value of a JavaScript expression in the page, or a string
    // "exception: ..." when it threw.
    nlohmann::json evaluate(const std::string& expression);
    // A key pressed and let go, as the user presses it ("ArrowRight").
    void pressKey(const std::string& key, int keyCode);
    // Every error the page reported since it was loaded: console errors,
    // uncaught exceptions, and the browser's own log entries of level error
    // (a picture or script that failed to load among them).
    const std::vector<std::string>& errors() const { return errors_; }

private:
    HeadlessBrowser() = default;
    // Sends a command and waits for its answer, noting events meanwhile;
    // the answer's "result", or null with the reason in `error`.
    nlohmann::json call(const std::string& method, const nlohmann::json& params, std::string* error,
                        bool inPage = true);
    // The next message, or null when none comes in time.
    nlohmann::json receive();
    void note(const nlohmann::json& event);

    int pid_ = -1;
    int toBrowser_ = -1, fromBrowser_ = -1;
    std::string profile_;
    std::string pending_;  // bytes read beyond the last message
    std::string session_;
    int nextId_ = 1;
    bool loaded_ = false;
    std::vector<std::string> errors_;
};

}  // namespace pdf_test
