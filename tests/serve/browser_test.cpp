// The search page as a reader uses it, in headless Chromium: a query typed
// and sent, the results with their hits marked, the first result's view with
// the picture of its first page with hits, the right arrow to the next, the
// highlight file's link, and documents whose text is HTML and script shown as
// text; no console error, no policy refused, no dialog on the way.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "browser.h"
#include "serve_support.h"

namespace serve_test {
namespace {

using nlohmann::json;
using pdf_test::HeadlessBrowser;

// Waits until the page the browser shows is at `path` and loaded (a click
// navigates without telling): true when it came.
bool Reached(HeadlessBrowser& browser, const std::string& path) {
    const std::string check = "location.pathname === '" + path + "' && document.readyState === 'complete'";
    for (int i = 0; i < 600; ++i) {
        if (browser.evaluate(check) == json(true)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A dialog left open would stop the page's scripts: every evaluate after it
// would wait. Recording each call instead shows that none was made.
constexpr char kNoteDialogs[] =
    "window.dialogs = []; for (const name of ['alert', 'confirm', 'prompt']) "
    "window[name] = (m) => { window.dialogs.push(String(m)); };";

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        WritePdf(lib_ + "/manual.pdf", {"An introduction without the words", "where the search hits begin",
                                        "a page between", "and the search hits go on here"});
        WritePdf(lib_ + "/hostile.pdf", {"<script>alert(1)</script> and \"><img src=x onerror=alert(2)> in plain sight"});
        const pdf_test::Run run = RunSearch({"index", database_, lib_});
        ASSERT_EQ(run.status, 0) << run.err;
        served_ = Served::Start(database_, {});
        ASSERT_TRUE(served_->serving()) << served_->said() << served_->errors();
        std::string error;
        browser_ = HeadlessBrowser::Start(&error);
        ASSERT_NE(browser_, nullptr) << error;
    }
    void TearDown() override {
        browser_.reset();
        if (served_) {
            EXPECT_EQ(served_->stop(SIGTERM), 0) << served_->errors();
        }
    }
    std::string lib_ = pdf_test::TestFolder() + "/lib";
    std::string database_ = pdf_test::TestFolder() + "/index.db";
    std::unique_ptr<Served> served_;
    std::unique_ptr<HeadlessBrowser> browser_;
};

TEST_F(BrowserTest, AQueryTypedLandsOnTheHighlightedHitsOfTheFirstResult) {
    HeadlessBrowser& browser = *browser_;
    std::string error;
    ASSERT_TRUE(browser.load(served_->address() + "/", &error)) << error;
    // Typed into the box, sent with the button, as the form sends it.
    browser.evaluate("document.getElementById('q').value = 'search hits'");
    browser.evaluate("document.querySelector('button[type=submit]').click()");
    ASSERT_TRUE(Reached(browser, "/search"));
    EXPECT_EQ(browser.evaluate("location.search"), "?q=search+hits");
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('.result').length"), 1);
    EXPECT_EQ(browser.evaluate("[...document.querySelectorAll('.result mark')].map(m => m.textContent)"),
              json({"search", "hits", "search", "hits"}));
    EXPECT_EQ(browser.evaluate("getComputedStyle(document.querySelector('mark')).backgroundColor"),
              "rgb(255, 226, 106)")
        << "the style sheet applies";
    EXPECT_EQ(browser.evaluate("document.querySelector('.result .hits').textContent"), "4 hits on 2 pages: 2, 4");

    browser.evaluate("document.querySelector('.result a.view').click()");
    ASSERT_TRUE(Reached(browser, "/view"));
    const char kShown[] =
        "(() => { const s = document.querySelector('.step:not([hidden])'); const i = s.querySelector('img');"
        " return { alt: i.alt, loaded: i.complete && i.naturalWidth > 0, hits: s.querySelectorAll('.hit').length,"
        " current: s.querySelectorAll('.hit.current').length }; })()";
    EXPECT_EQ(browser.evaluate(kShown), json({{"alt", "page 1"}, {"loaded", true}, {"hits", 2}, {"current", 2}}))
        << "the first page with hits, its hits outlined";
    browser.pressKey("ArrowRight", 39);
    EXPECT_EQ(browser.evaluate(kShown), json({{"alt", "page 3"}, {"loaded", true}, {"hits", 2}, {"current", 2}}))
        << "Next, to the next page with hits";
    EXPECT_EQ(browser.evaluate("[...document.images].filter(i => !(i.complete && i.naturalWidth > 0)).length"), 0);

    // The highlight file's link gives the bytes the command line writes.
    const json link = browser.evaluate("document.getElementById('highlight-file').getAttribute('href')");
    ASSERT_TRUE(link.is_string()) << link;
    const httplib::Result file = served_->get(link.get<std::string>());
    ASSERT_TRUE(file);
    const pdf_test::Run written =
        RunSearch({"highlights", database_, std::to_string(DocumentId(database_, "manual.pdf")), "search hits"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(file->body, written.out);
    browser.evaluate("document.getElementById('highlight-file').click()");
    ASSERT_TRUE(Reached(browser, "/highlights"));
    EXPECT_EQ(browser.evaluate("document.contentType"), "text/xml");
    EXPECT_TRUE(browser.errors().empty()) << ::testing::PrintToString(browser.errors());
}

TEST_F(BrowserTest, HtmlAndScriptInQueriesAndDocumentsAreShownAsText) {
    HeadlessBrowser& browser = *browser_;
    std::string error;
    const std::string hostileId = std::to_string(DocumentId(database_, "hostile.pdf"));
    const struct {
        std::string path;
        std::string visible;  // in the page's text
    } cases[] = {
        {"/search?q=%3Cscript%3Ealert(1)%3C%2Fscript%3E+plain", "<script>alert(1)</script> and \"><img src=x onerror=alert(2)>"},
        {"/search?q=%22%3E%3Cimg+src%3Dx+onerror%3Dalert(3)%3E", "\"><img src=x onerror=alert(3)>"},
        {"/view?doc=" + hostileId + "&q=%3Cscript%3Ealert(1)%3C%2Fscript%3E+onerror%3Dalert(2)%3E", "onerror=alert(2)>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(browser.load(served_->address() + c.path, &error)) << error;
        browser.evaluate(kNoteDialogs);
        const json text = browser.evaluate("document.body.innerText + ' ' + document.getElementById('q')?.value + ' ' + "
                                           "[...document.querySelectorAll('[title]')].map(e => e.title).join(' ')");
        ASSERT_TRUE(text.is_string()) << text;
        EXPECT_NE(text.get<std::string>().find(c.visible), std::string::npos) << text;
        // Only the page's own elements: the report's one script, the
        // pictures the server made.
        EXPECT_EQ(browser.evaluate("[...document.images].filter(i => !i.src.includes('/view/')).length"), 0);
        EXPECT_LE(browser.evaluate("document.scripts.length").get<int>(), 1);
        EXPECT_EQ(browser.evaluate("document.querySelectorAll('[onerror], [onload], iframe, object, embed').length"), 0);
        EXPECT_EQ(browser.evaluate("window.dialogs"), json::array());
        EXPECT_TRUE(browser.errors().empty()) << ::testing::PrintToString(browser.errors());
    }
}

}  // namespace
}  // namespace serve_test
