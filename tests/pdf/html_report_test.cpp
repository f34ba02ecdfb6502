// lumiver-view open --html, the report a person opens in a browser, loaded
// from the file system in headless Chromium as that person's browser loads
// it: no errors, every picture there, a row per hit, and the pictures
// stepped through with the keyboard and the buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "browser.h"
#include "pdf_support.h"

namespace {

using nlohmann::json;
using pdf_test::HeadlessBrowser;
using pdf_test::RunView;

std::string FileUrl(const std::string& path) { return "file://" + std::filesystem::absolute(path).string(); }

std::unique_ptr<HeadlessBrowser> StartBrowser() {
    std::string error;
    std::unique_ptr<HeadlessBrowser> browser = HeadlessBrowser::Start(&error);
    EXPECT_NE(browser, nullptr) << error;
    return browser;
}

// The pictures of the page: how many, and how many loaded.
constexpr char kPictures[] =
    "(() => { const all = [...document.images]; "
    "return {count: all.length, loaded: all.filter(i => i.complete && i.naturalWidth > 0).length}; })()";
// The picture shown now.
constexpr char kShown[] = "document.querySelector('.step:not([hidden]) img').getAttribute('src')";

// The checks themselves can fail: a console error and a picture that is not
// there are both seen.
TEST(HtmlReport, TheBrowserCheckSeesConsoleErrorsAndBrokenPictures) {
    const std::string page = pdf_test::WriteFile(
        "broken.html", "<!DOCTYPE html><html><body><img src=\"missing.png\">"
                       "<script>console.error('something went wrong');</script></body></html>");
    std::unique_ptr<HeadlessBrowser> browser = StartBrowser();
    ASSERT_NE(browser, nullptr);
    std::string error;
    ASSERT_TRUE(browser->load(FileUrl(page), &error)) << error;
    EXPECT_EQ(browser->evaluate(kPictures), json({{"count", 1}, {"loaded", 0}}));
    bool consoleError = false;
    for (const std::string& e : browser->errors()) consoleError |= e.find("something went wrong") != std::string::npos;
    EXPECT_TRUE(consoleError) << ::testing::PrintToString(browser->errors());
    EXPECT_GE(browser->errors().size(), 2u) << "the missing picture is an error too";
}

TEST(HtmlReport, ShowsEveryPictureAndHitAndStepsThroughThem) {
    const std::string pdf = pdf_test::WriteTextPdf(
        "three.pdf", {"Lumiver shows search hits.\nMore search hits here.", "none here", "last search hits"});
    const std::string hits = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body Units=words color=#FFD000> <highlights> <loc pg=0 pos=2 len=2 /> "
                    "<loc pg=0 pos=5 len=2 /> <loc pg=2 pos=1 len=2 /> <loc pg=7 pos=0 len=1 /> "
                    "</highlights> </Body>");
    const std::string folder = pdf_test::TestFolder() + "/report";
    const pdf_test::Run run =
        RunView({"open", pdf, hits, "--press", "next", "--press", "next", "--html", folder, "--dpi", "40", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    const std::string page = folder + "/report.html";
    EXPECT_EQ(report["html"], page);
    std::size_t hitCount = 0;
    for (const json& p : report["pages"]) hitCount += p["hits"].size();
    ASSERT_EQ(hitCount, 4u);

    std::unique_ptr<HeadlessBrowser> browser = StartBrowser();
    ASSERT_NE(browser, nullptr);
    std::string error;
    ASSERT_TRUE(browser->load(FileUrl(page), &error)) << error;
    EXPECT_EQ(browser->evaluate(kPictures), json({{"count", 3}, {"loaded", 3}})) << "the start and two presses";
    EXPECT_EQ(browser->evaluate("document.querySelectorAll('#hits tbody tr').length"), hitCount);
    EXPECT_EQ(browser->evaluate("document.querySelectorAll('#presses tr').length"), 1 + 3) << "a heading and 3 steps";
    EXPECT_EQ(browser->evaluate("document.querySelectorAll('script[src], link, iframe, object').length"), 0);
    const json summary = browser->evaluate("document.getElementById('summary').textContent");
    EXPECT_NE(summary.get<std::string>().find("Highlights shown: 4 hits on 3 pages"), std::string::npos) << summary;
    // Each hit's row names the fate of its tag: the one on page 7, which
    // the document lacks, is told apart.
    EXPECT_EQ(browser->evaluate("[...document.querySelectorAll('#hits tbody tr td:last-child')].map(c => c.textContent)"),
              json::array({"hit", "hit", "hit", "page-missing"}));
    // The start's picture outlines the two hits of page 0.
    EXPECT_EQ(browser->evaluate("document.querySelectorAll('.step:not([hidden]) .hit').length"), 2);

    // The right arrow key, the button, and back with the left arrow key.
    const json start = browser->evaluate(kShown);
    EXPECT_EQ(start, "start-page-0.png");
    browser->pressKey("ArrowRight", 39);
    const json second = browser->evaluate(kShown);
    EXPECT_EQ(second, "1-next-page-2.png");
    EXPECT_EQ(browser->evaluate("document.getElementById('later').click(), document.getElementById('where').textContent"),
              "3 of 3");
    EXPECT_EQ(browser->evaluate(kShown), "2-next-page-2.png");
    browser->pressKey("ArrowLeft", 37);
    browser->pressKey("ArrowLeft", 37);
    EXPECT_EQ(browser->evaluate(kShown), start);
    EXPECT_EQ(browser->errors(), std::vector<std::string>{});

    // The text report names the page too.
    const pdf_test::Run text = RunView({"open", pdf, hits, "--html", folder});
    EXPECT_NE(text.out.find("report for a browser: " + page + "\n"), std::string::npos) << text.out;
}

TEST(HtmlReport, SaysWhyNothingWasShown) {
    const std::string pdf = pdf_test::WriteTextPdf("one.pdf", {"a page of words"});
    const std::string hits = pdf_test::WriteFile("hits.xml", "<XML> <Body> <highlights> </highlights> </Body>");
    const std::string folder = pdf_test::TestFolder() + "/report";
    const pdf_test::Run run = RunView({"open", pdf, hits, "--html", folder, "--dpi", "40"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::unique_ptr<HeadlessBrowser> browser = StartBrowser();
    ASSERT_NE(browser, nullptr);
    std::string error;
    ASSERT_TRUE(browser->load(FileUrl(folder + "/report.html"), &error)) << error;
    EXPECT_EQ(browser->evaluate(kPictures), json({{"count", 1}, {"loaded", 1}}));
    EXPECT_EQ(browser->evaluate("document.querySelectorAll('#hits tbody tr').length"), 0);
    const json summary = browser->evaluate("document.getElementById('summary').textContent");
    EXPECT_NE(summary.get<std::string>().find("No highlights shown"), std::string::npos) << summary;
    EXPECT_NE(summary.get<std::string>().find("no-hits: no tag added a hit"), std::string::npos) << summary;
    EXPECT_EQ(browser->errors(), std::vector<std::string>{});
}

}  // namespace
