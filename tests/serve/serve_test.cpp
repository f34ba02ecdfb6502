// lumiver-search serve, asked over HTTP as a browser or a site's engine asks
// it: the pages and files it answers with, the queries and paths it refuses,
// its headers, documents deleted, changed or leading out of their folder,
// the index changing underneath, its views' cache, and its start and end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "serve_support.h"

namespace serve_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The library every test here reads: documents with hits on several pages,
// one whose text is HTML and script, 25 that share a word (two pages of
// results), one that cannot be read, and two links, one to a document of
// its folder's and one to a document outside it.
class ServeTest : public ::testing::Test {
protected:
    // Made by the first test that runs (running the tools needs a test's
    // folder), kept for the others.
    void SetUp() override {
        // An ASSERT that fails in MakeLibrary returns from MakeLibrary alone, so the server is
        // checked here as well. Once root_ is set the library is not tried again: after a failure
        // halfway, the later tests stop at this check instead of building a second one.
        if (root_ == nullptr) MakeLibrary();
        ASSERT_NE(served_, nullptr);
    }
    // The order counts: Lib and Database read root_, so it is set before either is called; the
    // files and links are in place before the index run reads them; the server starts last, on a
    // finished index.
    static void MakeLibrary() {
        std::string made = ::testing::TempDir() + "/lumiver-serve-suite-XXXXXX";
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        root_ = new std::string(made);
        const std::string lib = Lib();
        // Hits on the first and third page with an empty one between, so views and highlights of
        // this document have a page to skip.
        WritePdf(lib + "/a.pdf", {"Alpha beta gamma search hits here", "nothing on this page",
                                  "more search hits on page three"});
        WritePdf(lib + "/hostile.pdf", {"<script>alert(1)</script> and \"><img src=x onerror=alert(2)> plain words"});
        // At twenty results a page, 25 documents make one full page and one of five. Counting from
        // 100 gives the names common-100.pdf to common-124.pdf.
        for (int i = 0; i < 25; ++i) {
            WritePdf(lib + "/common-" + std::to_string(100 + i) + ".pdf", {"common word number " + std::to_string(i)});
        }
        // It fails to index but still gets a row there: a later test asks for its id and expects
        // the server to refuse it.
        std::ofstream(lib + "/broken.pdf") << "not a PDF at all";
        WritePdf(*root_ + "/outside/secret.pdf", {"secret outside words"});
        // The target lies beside the library folder, not in it. The link is indexed like a
        // document, so it has an id to ask for, and it is the server that has to refuse to follow
        // it.
        fs::create_symlink(*root_ + "/outside/secret.pdf", lib + "/escape.pdf");
        WritePdf(lib + "/sub/inner.pdf", {"inner linked words"});
        // A relative target is resolved from the link's own folder, so this one stays inside the
        // library.
        fs::create_symlink("sub/inner.pdf", lib + "/linked.pdf");
        const pdf_test::Run indexed = RunSearch({"index", Database(), lib});
        ASSERT_EQ(indexed.status, 1) << indexed.err << "the broken document fails, the others are indexed";
        // The pointer leaves its unique_ptr because the server outlives this test;
        // TearDownTestSuite stops and deletes it.
        served_ = Served::Start(Database(), {}).release();
        ASSERT_TRUE(served_->serving()) << served_->said() << served_->errors();
    }
    // The server is stopped with SIGTERM before it is deleted, so that its exit status is checked;
    // the destructor alone would kill it with SIGKILL and tell nothing. The null checks cover a
    // library that was not made or only half made.
    static void TearDownTestSuite() {
        if (served_ != nullptr) {
            EXPECT_EQ(served_->stop(SIGTERM), 0) << served_->errors();
            delete served_;
        }
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ignored;
        if (root_ != nullptr) fs::remove_all(*root_, ignored);
        delete root_;
    }
    static std::string Lib() { return *root_ + "/lib"; }
    static std::string Database() { return *root_ + "/index.db"; }
    static std::int64_t Id(const std::string& name) { return DocumentId(Database(), name); }
    // A query that finds the document of that name.
    static std::string Query(const std::string& name) {
        if (name == "a.pdf") return "search hits";
        if (name == "hostile.pdf") return "plain";
        if (name == "escape.pdf") return "secret";
        if (name == "linked.pdf") return "inner";
        return "common";
    }

    // GoogleTest makes a new fixture object for each test, so what the tests share has to be
    // static. Both stay null until MakeLibrary fills them.
    static std::string* root_;
    static Served* served_;
};
std::string* ServeTest::root_ = nullptr;
Served* ServeTest::served_ = nullptr;

std::string Encoded(const std::string& text) {
    std::string out;
    // Unsigned, because isalnum is undefined for negative values, and a negative char would be
    // widened to more than two hex digits.
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the closing null.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The headers every response must carry: a type, no sniffing, and one policy
// that loads nothing from elsewhere.
void ExpectSafeHeaders(const httplib::Response& res, const std::string& path) {
    SCOPED_TRACE(path + " (status " + std::to_string(res.status) + ")");
    EXPECT_FALSE(res.get_header_value("Content-Type").empty());
    EXPECT_EQ(res.get_header_value("X-Content-Type-Options"), "nosniff");
    // get_header_value reads a single value, so a second policy header would go unchecked below.
    // As an ASSERT in a helper, it ends this function and not the calling test.
    ASSERT_EQ(res.get_header_value_count("Content-Security-Policy"), 1u);
    const std::string policy = res.get_header_value("Content-Security-Policy");
    // default-src stands in for the loading directives a policy does not name, but frame-ancestors
    // does not fall back to it, so that one is looked for by itself.
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    // A plain text search over the whole policy: a source of another site, a data: address or a
    // wildcard is found in whichever directive it stands.
    for (const char* elsewhere : {"http:", "https:", "data:", "*", "'unsafe-eval'"}) {
        EXPECT_EQ(policy.find(elsewhere), std::string::npos) << policy;
    }
    // A policy without script-src falls back to default-src 'none' and passes, as does one whose
    // script-src starts with a hash. One that starts by allowing inline scripts fails.
    EXPECT_TRUE(policy.find("script-src") == std::string::npos ||
                policy.find("script-src 'unsafe-inline'") == std::string::npos)
        << policy;
}

// Asks for one address of each kind, successes and refusals alike, and holds them to the same
// headers. The picture's address holds a folder name the test cannot know, so a view is fetched
// first and the address is cut out of its page.
TEST_F(ServeTest, EveryResponseCarriesItsTypeNoSniffingAndAPolicyOfNothingFromElsewhere) {
    const std::string a = std::to_string(Id("a.pdf"));
    const httplib::Result view = served_->get("/view?doc=" + a + "&q=search+hits");
    ASSERT_TRUE(view);
    const std::string body = view->body;
    const std::size_t picture = body.find("src=\"/view/");
    ASSERT_NE(picture, std::string::npos) << body;
    // The search text starts with src=" which is five characters long, so the path begins five
    // further on and runs to the closing quote.
    const std::string picturePath = body.substr(picture + 5, body.find('"', picture + 5) - picture - 5);
    const struct {
        std::string path;
        int status;
        std::string type;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/search?q=search+hits", 200, "text/html; charset=utf-8"},
        {"/search?q=search+hits&page=2", 200, "text/html; charset=utf-8"},
        {"/view?doc=" + a + "&q=search+hits", 200, "text/html; charset=utf-8"},
        {picturePath, 200, "image/png"},
        {"/highlights?doc=" + a + "&q=search+hits", 200, "text/xml; charset=utf-8"},
        {"/document/" + a, 200, "application/pdf"},
        {"/api/search?q=search+hits", 200, "application/json"},
        {"/api/highlights?doc=" + a + "&q=search+hits", 200, "application/json"},
        {"/style.css", 200, "text/css; charset=utf-8"},
        {"/nothing/here", 404, "text/html; charset=utf-8"},
        {"/document/999999", 404, "text/html; charset=utf-8"},
        {"/api/search?q=%00", 400, "application/json"},
        {"/search?q=%FF", 400, "text/html; charset=utf-8"},
        {"/search?q=" + std::string(20000, 'a'), 414, "text/html; charset=utf-8"},
    };
    for (const auto& c : cases) {
        const httplib::Result res = served_->get(c.path);
        ASSERT_TRUE(res) << c.path;
        // One case has a query of 20000 letters, so messages show the first 200 characters of a
        // path.
        EXPECT_EQ(res->status, c.status) << c.path.substr(0, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path.substr(0, 200);
        ExpectSafeHeaders(*res, c.path.substr(0, 200));
    }
}

// What a user may type: shown as text, searched for as words, or refused with
// a page that says why; never a failure of the server.
TEST_F(ServeTest, QueriesAreTextShownEscapedOrRefusedWithAClearPage) {
    // The text goes into the address as it stands, so broken escapes reach the server too. %C0%AF
    // is an overlong form of "/" and %ED%A0%80 a lone surrogate; both follow UTF-8's bit pattern
    // but are not valid. The two long queries meet different limits: 5000 bytes pass as an address
    // but exceed the 4096 of a query (400), while 100 KiB is refused as an address (414). An empty
    // query is no error here and shows the front page.
    const struct {
        std::string raw;  // as it stands in the address
        int status;
        std::string said;  // in the page
    } cases[] = {
        {Encoded("<script>alert(1)</script>"), 200, "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {Encoded("\"><img src=x onerror=alert(1)>"), 200, "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {Encoded("NEAR(search hits)"), 200, "NEAR(search hits)"},
        {Encoded("search OR nothing"), 200, "search OR nothing"},
        {Encoded("\"search"), 200, "&quot;search"},
        {Encoded("sea*"), 200, "sea*"},
        {Encoded("-search"), 200, "-search"},
        {Encoded("terms:search"), 200, "terms:search"},
        {Encoded("^search"), 200, "^search"},
        {"", 200, "documents indexed"},
        {Encoded("\"\" \"  \""), 400, "no words"},
        {"%00", 400, "NUL"},
        {"search%00hits", 400, "NUL"},
        {"%FF%FEsearch", 400, "not UTF-8"},
        {"%C0%AF", 400, "not UTF-8"},
        {"%ED%A0%80", 400, "not UTF-8"},
        {std::string(5000, 'x'), 400, "longer than 4096 bytes"},
        {std::string(100 * 1024, 'x'), 414, "cannot be served"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.substr(0, 80));
        const httplib::Result res = served_->get("/search?q=" + c.raw);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(res->body.find(c.said), std::string::npos) << res->body.substr(0, 2000);
        // Neither tag belongs to these pages, so the opening of one, even without its end, would
        // mean that query text got through unescaped.
        EXPECT_EQ(res->body.find("<script"), std::string::npos);
        EXPECT_EQ(res->body.find("<img"), std::string::npos);
    }
    // After the refusals an ordinary query still has to be answered. Its two words are marked one
    // by one, since without quotes they are two phrases and not one.
    const httplib::Result alive = served_->get("/search?q=search+hits");
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->status, 200);
    EXPECT_NE(alive->body.find("<mark>search</mark> <mark>hits</mark>"), std::string::npos) << alive->body;
}

TEST_F(ServeTest, ADocumentsOwnHtmlAndScriptAreShownAsText) {
    const std::string id = std::to_string(Id("hostile.pdf"));
    // The results' title, path and snippet, and the view's hits (the words
    // found are the hostile ones).
    const std::string query = Encoded("<script>alert(1)</script> onerror=alert(2)>");
    // Results and view are built differently but show the same text, so both are held to the same
    // escaping.
    for (const std::string& path : {"/search?q=" + query, "/view?doc=" + id + "&q=" + query}) {
        SCOPED_TRACE(path);
        const httplib::Result res = served_->get(path);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // The view has scripts of its own, so the search is for the document's script and not for
        // a script tag as such.
        EXPECT_EQ(res->body.find("<script>alert"), std::string::npos);
        EXPECT_EQ(res->body.find("<img src=x"), std::string::npos);
        EXPECT_EQ(res->body.find("onerror=alert(2)>"), std::string::npos);
        EXPECT_NE(res->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << res->body;
        EXPECT_NE(res->body.find("onerror=alert(2)&gt;"), std::string::npos) << res->body;
    }
    // With "plain" as the query, the hostile words are not hits. The text of the image tag then
    // stands in the snippet unbroken by mark tags and can be looked for whole.
    const httplib::Result results = served_->get("/search?q=plain");
    ASSERT_TRUE(results);
    EXPECT_NE(results->body.find("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos) << results->body;
}

TEST_F(ServeTest, ResultsAreTwentyAPageWithTheWayToTheNextAndBack) {
    // With 25 matches, page 1 holds 20 and page 2 the other 5. Page 3 is past the end yet a valid
    // page: it is empty, keeps its link back and has none forward. A number below 1, one above
    // 1000 or a word is refused with 400, and that page has neither results nor links.
    const struct {
        std::string page;
        int status;
        std::size_t results;
        bool earlier, later;
    } cases[] = {
        {"", 200, 20, false, true},
        {"&page=1", 200, 20, false, true},
        {"&page=2", 200, 5, true, false},
        {"&page=3", 200, 0, true, false},
        {"&page=0", 400, 0, false, false},
        {"&page=-1", 400, 0, false, false},
        {"&page=two", 400, 0, false, false},
        {"&page=1001", 400, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const httplib::Result res = served_->get("/search?q=common" + c.page);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        std::size_t count = 0;
        // The search goes on one character after the last match, so each item is counted once and
        // the loop moves forward.
        for (std::size_t at = res->body.find("<li class=\"result\">"); at != std::string::npos;
             at = res->body.find("<li class=\"result\">", at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, c.results);
        EXPECT_EQ(res->body.find("rel=\"prev\"") != std::string::npos, c.earlier);
        EXPECT_EQ(res->body.find("rel=\"next\"") != std::string::npos, c.later);
    }
}

// The files and the JSON are the command line's, byte for byte and field for
// field.
TEST_F(ServeTest, HighlightFilesAndJsonAreTheCommandLines) {
    const std::string a = std::to_string(Id("a.pdf"));
    // Both units, a lone phrase, a phrase beside a word, and a query without hits. The last still
    // has to give a highlight file, with status 0 from the tool and 200 from the server.
    const struct {
        std::string document, query, units;
    } cases[] = {
        {a, "search hits", "characters"},
        {a, "search hits", "words"},
        {a, "\"search hits\"", "words"},
        {a, "\"hits on page\" alpha", "characters"},
        {a, "absent", "characters"},
        {std::to_string(Id("hostile.pdf")), "plain words", "characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query + " in " + c.units);
        const std::string address = "doc=" + c.document + "&q=" + Encoded(c.query) + "&units=" + c.units;
        // The tool and the server get the same document, query and units, and the tool's output is
        // the expected value; no copy of the format is kept in the test.
        const pdf_test::Run file = RunSearch({"highlights", Database(), c.document, c.query, "--units", c.units});
        ASSERT_EQ(file.status, 0) << file.err;
        const httplib::Result served = served_->get("/highlights?" + address);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        // The highlight file is compared as bytes, so a difference in white space fails.
        EXPECT_EQ(served->body, file.out);
        const pdf_test::Run fileJson = RunSearch({"highlights", Database(), c.document, c.query, "--units", c.units, "--json"});
        const httplib::Result servedJson = served_->get("/api/highlights?" + address);
        ASSERT_TRUE(servedJson);
        // Parsed before the comparison, so the order of keys and the spacing may differ but no
        // field or value may.
        EXPECT_EQ(json::parse(servedJson->body), json::parse(fileJson.out));
    }
    for (const std::string query : {"search hits", "common", "\"search hits\" alpha", "words", "absent"}) {
        SCOPED_TRACE(query);
        // "common" matches 25 documents, so a limit of 7 also checks that both cut the list at the
        // same place and in the same order.
        const pdf_test::Run found = RunSearch({"search", Database(), query, "--json", "--limit", "7"});
        ASSERT_EQ(found.status, 0) << found.err;
        const httplib::Result served = served_->get("/api/search?q=" + Encoded(query) + "&limit=7");
        ASSERT_TRUE(served);
        EXPECT_EQ(json::parse(served->body), json::parse(found.out));
    }
    // A unit that is neither words nor characters is refused, not replaced by a default.
    const httplib::Result badUnit = served_->get("/highlights?doc=" + a + "&q=hits&units=lines");
    ASSERT_TRUE(badUnit);
    EXPECT_EQ(badUnit->status, 400);
}

// Each result links its view, its highlight file, and the PDF with that file
// as the open parameter "xml" after the address's #.
TEST_F(ServeTest, EachResultLinksItsPdfWithItsHighlightFileAsTheOpenParameter) {
    const std::string a = std::to_string(Id("a.pdf"));
    const httplib::Result res = served_->get("/search?q=search+hits");
    ASSERT_TRUE(res);
    const std::string body = res->body;
    const std::string start = "href=\"/document/" + a + "#xml=";
    const std::size_t at = body.find(start);
    ASSERT_NE(at, std::string::npos) << body;
    // The encoded value runs from the end of the matched text to the quote that closes the href.
    const std::string encoded = body.substr(at + start.size(), body.find('"', at + start.size()) - at - start.size());
    // With false, a plus sign stays a plus sign: after the # of an address it does not stand for a
    // space.
    const std::string value = httplib::detail::decode_url(encoded, false);
    const pdf_test::Run parameter = RunSearch({"highlights", Database(), a, "search hits", "--key", "xml"});
    ASSERT_EQ(parameter.status, 0) << parameter.err;
    std::string expected = parameter.out;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' ')) expected.pop_back();
    // The tool prints the parameter with its name, while the name was part of the text searched
    // for in the page, so it is put back before comparing. The line break that ends the tool's
    // output was taken off above.
    EXPECT_EQ("xml=" + value, expected);
    // In the page the ampersand of an address is written as an entity, and the space of the query
    // as %20.
    EXPECT_NE(body.find("href=\"/view?doc=" + a + "&amp;q=search%20hits\""), std::string::npos);
    EXPECT_NE(body.find("href=\"/highlights?doc=" + a + "&amp;q=search%20hits\""), std::string::npos);
    const httplib::Result pdf = served_->get("/document/" + a);
    ASSERT_TRUE(pdf);
    // The document comes unchanged, byte for byte, with the highlights left to the address.
    EXPECT_EQ(pdf->body, pdf_test::ReadFile(Lib() + "/a.pdf"));
}

// Documents are served by their id in the index alone; nothing else the
// address names is a file.
TEST_F(ServeTest, OnlyIndexedDocumentsAreServedByIdAndEveryOtherPathIsNotFound) {
    const std::string lib = Lib();
    const std::string a = std::to_string(Id("a.pdf"));
    // Several sorts of address: climbs out of the folder, bare and percent-encoded; real paths
    // where an id belongs, even that of an indexed document; and ids written otherwise, so that
    // with id 7 the forms "07", "-7", "+7" and "7.pdf" are not document 7. The number of 23 digits
    // does not fit in 64 bits and must not wrap round to some other id. The rest name a view, a
    // picture or a page that is not there.
    const std::vector<std::string> paths = {
        "/document/../../../../etc/passwd",
        "/document/..%2F..%2F..%2F..%2Fetc%2Fpasswd",
        "/document/%2Fetc%2Fpasswd",
        "/document/" + Encoded(lib + "/a.pdf"),
        "/document/" + a + "%2F..%2F..%2Fetc%2Fpasswd",
        "/document/" + a + "/../../etc/passwd",
        "/document/0",
        "/document/0" + a,
        "/document/-" + a,
        "/document/+" + a,
        "/document/" + a + ".pdf",
        "/document/999999",
        "/document/99999999999999999999999",
        "/document/",
        "/etc/passwd",
        "/..%2F..%2Fetc%2Fpasswd",
        "//etc/passwd",
        "/view?doc=999999&q=search",
        "/view?doc=" + Encoded(lib + "/a.pdf") + "&q=search",
        "/view?doc=..%2Fa.pdf&q=search",
        "/view?q=search",
        "/highlights?doc=" + Encoded(lib + "/a.pdf") + "&q=search",
        "/highlights?doc=999999&q=search",
        "/api/highlights?doc=%2Fetc%2Fpasswd&q=root",
        "/view/0000000000000000/start-page-0.png",
        "/view/0000000000000000/..%2F..%2F..%2Fetc%2Fpasswd",
        "/view/../../etc/passwd",
        "/style.css/../../etc/passwd",
        // Failed when it was indexed, and links that lead out of the folder.
        "/document/" + std::to_string(Id("broken.pdf")),
        "/document/" + std::to_string(Id("escape.pdf")),
        "/view?doc=" + std::to_string(Id("escape.pdf")) + "&q=secret",
    };
    for (const std::string& path : paths) {
        const httplib::Result res = served_->get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path << "\n" << res->body.substr(0, 300);
        // A Unix password file has a line starting with "root:", and a PDF starts with "%PDF".
        // Looking for both shows that no file's content came along with the 404.
        EXPECT_EQ(res->body.find("root:"), std::string::npos) << path;
        EXPECT_EQ(res->body.find("%PDF"), std::string::npos) << path;
    }
    // A link to a document inside its own folder is that document.
    const httplib::Result linked = served_->get("/document/" + std::to_string(Id("linked.pdf")));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->status, 200);
    // The link is served with the bytes of its target, so refusing escape.pdf above is about where
    // a link leads and not about links as such.
    EXPECT_EQ(linked->body, pdf_test::ReadFile(lib + "/sub/inner.pdf"));
}

// A library of its own for a test that changes it: a folder of documents and
// its index, in the test's folder.
struct OwnLibrary {
    // The paths are worked out when the object is made, so it has to be made inside a running
    // test, which TestFolder needs.
    std::string lib = pdf_test::TestFolder() + "/lib";
    std::string database = pdf_test::TestFolder() + "/index.db";
    void add(const std::string& name, const std::vector<std::string>& pages) { WritePdf(lib + "/" + name, pages); }
    // May be called again after files change: new and changed documents are read, and --prune
    // drops the rows of those that are gone. An ASSERT that fails here returns to the test, which
    // goes on.
    void index() {
        const pdf_test::Run run = RunSearch({"index", database, lib, "--prune"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

TEST(Serve, ADocumentDeletedOrChangedAfterIndexingIsGoneUntilIndexedAgain) {
    OwnLibrary library;
    library.add("kept.pdf", {"a kept document"});
    library.add("deleted.pdf", {"a deleted document"});
    library.add("changed.pdf", {"a changed document"});
    library.index();
    const std::string deleted = std::to_string(DocumentId(library.database, "deleted.pdf"));
    const std::string changed = std::to_string(DocumentId(library.database, "changed.pdf"));
    const std::unique_ptr<Served> served = Served::Start(library.database, {});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    // This visit has the view made and kept. The requests after the deletion ask for the same
    // view, so they also show that a kept view is not handed out once its document is gone.
    const httplib::Result before = served->get("/view?doc=" + deleted + "&q=document");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->status, 200) << "and kept";

    // The index is not told of either change. Both documents still have their rows, which is why
    // the answers below are 410 with a reason and not the 404 of an unknown id.
    fs::remove(library.lib + "/deleted.pdf");
    library.add("changed.pdf", {"other words entirely, and a document longer than before"});
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {"/view?doc=" + deleted + "&q=document", "deleted"},
        {"/document/" + deleted, "deleted"},
        {"/view?doc=" + changed + "&q=document", "changed"},
        {"/document/" + changed, "changed"},
    };
    for (const auto& c : cases) {
        const httplib::Result res = served->get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 410) << c.path;
        EXPECT_NE(res->body.find(c.why), std::string::npos) << res->body;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    }
    // Indexed again while it serves: the changed one is back with its new
    // words, the deleted one is no longer a document.
    library.index();
    const httplib::Result found = served->get("/search?q=entirely");
    ASSERT_TRUE(found);
    EXPECT_NE(found->body.find("changed.pdf"), std::string::npos) << found->body;
    // This is the id from before the change, so indexing again has to keep a document's id as long
    // as its path stays the same.
    const httplib::Result back = served->get("/view?doc=" + changed + "&q=entirely");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
    // Pruning removed the row, so the id is now unknown: 404 where it was 410 before.
    const httplib::Result pruned = served->get("/document/" + deleted);
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->status, 404);
    EXPECT_EQ(served->stop(SIGTERM), 0) << served->errors();
}

// A file that becomes a link after it was indexed, out of its folder or
// into it: never served as the document indexed.
TEST(Serve, AFileReplacedByALinkIsNotServed) {
    OwnLibrary library;
    library.add("swapped.pdf", {"a swapped document"});
    library.add("other.pdf", {"another document"});
    library.index();
    const std::string id = std::to_string(DocumentId(library.database, "swapped.pdf"));
    const std::unique_ptr<Served> served = Served::Start(library.database, {});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    // The first two targets lie outside the library folder, one by an absolute path and one
    // climbing from lib to the index beside it, and are not found. The third lies inside, where
    // links are allowed, but it is not the file that was indexed under this id, so it counts as
    // changed.
    const struct {
        std::string target;
        int status;
    } cases[] = {
        {"/etc/passwd", 404},
        {"../index.db", 404},
        {"other.pdf", 410},
    };
    for (const auto& c : cases) {
        // Removing a link takes away the link and not its target, so other.pdf and the index
        // survive the rounds.
        fs::remove(library.lib + "/swapped.pdf");
        fs::create_symlink(c.target, library.lib + "/swapped.pdf");
        for (const std::string& path : {"/document/" + id, "/view?doc=" + id + "&q=document"}) {
            const httplib::Result res = served->get(path);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status) << c.target << ": " << path;
            EXPECT_EQ(res->body.find("root:"), std::string::npos);
            // An SQLite database file begins with "SQLite format 3", so this text in an answer
            // would mean the index itself was sent.
            EXPECT_EQ(res->body.find("SQLite"), std::string::npos);
        }
    }
}

// The views are made once per document as indexed and query: a second
// visit, and visits at the same time, are served from the first run; a
// document indexed again is made again.
TEST(Serve, AViewIsMadeOnceAndKeptUntilItsDocumentChanges) {
    OwnLibrary library;
    library.add("one.pdf", {"first page with a hit", "none here", "a hit again"});
    library.index();
    const std::string id = std::to_string(DocumentId(library.database, "one.pdf"));
    // A viewer that notes each run, then runs the real one.
    const std::string runs = pdf_test::TestFolder() + "/runs.txt";
    // The script adds one line to the notes for each start, then exec replaces the shell with the
    // real viewer. Arguments, output and exit status pass through as if the server had started the
    // viewer itself.
    const std::string viewer = pdf_test::WriteFile(
        "noting-viewer", "#!/bin/sh\necho run >>'" + runs + "'\nexec '" LUMIVER_VIEW_PATH "' \"$@\"\n");
    // The server has to run the script, so its owner needs the right to execute it.
    fs::permissions(viewer, fs::perms::owner_all);
    // One line per run, so the number of line breaks is the number of times the viewer was
    // started.
    const auto count = [&] {
        const std::string text = pdf_test::ReadFile(runs);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    const std::unique_ptr<Served> served = Served::Start(library.database, {"--viewer", viewer});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();

    std::vector<std::thread> visitors;
    std::atomic<int> served200{0};
    for (int i = 0; i < 8; ++i) {
        // The visitors have a client each and report through the atomic counter; the expectations
        // wait until the threads are joined.
        visitors.emplace_back([&] {
            httplib::Result res = served->client()->Get(("/view?doc=" + id + "&q=hit").c_str());
            if (res && res->status == 200) ++served200;
        });
    }
    for (std::thread& t : visitors) t.join();
    EXPECT_EQ(served200, 8);
    // The visits that come while the first run is going have to wait for its result. Eight answers
    // from two runs would fail here.
    EXPECT_EQ(count(), 1u) << "eight visits at once, one run";
    const httplib::Result again = served->get("/view?doc=" + id + "&q=hit");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(count(), 1u) << "a second visit is served from the first run";
    // The document is the same and the text differs: the query is part of what tells one view from
    // another.
    ASSERT_TRUE(served->get("/view?doc=" + id + "&q=again"));
    EXPECT_EQ(count(), 2u) << "another query, another view";

    // The old document had hits on pages 1 and 3, the new one has them on all three. The page list
    // checked below therefore tells a new view from the old one, besides the count of runs.
    library.add("one.pdf", {"a hit on a page rewritten", "a hit on every page", "than before, a hit"});
    library.index();
    const httplib::Result remade = served->get("/view?doc=" + id + "&q=hit");
    ASSERT_TRUE(remade);
    EXPECT_EQ(remade->status, 200);
    EXPECT_EQ(count(), 3u) << "the document indexed again is another view";
    EXPECT_NE(remade->body.find("hits on page 1, page 2, page 3"), std::string::npos)
        << "the hits of the new document: " << remade->body;
}

// A view the tool cannot make is a server error that says the tool's words,
// and is tried again on the next visit.
TEST(Serve, AViewTheToolCannotMakeSaysWhyAndIsNotKept) {
    OwnLibrary library;
    library.add("one.pdf", {"a hit"});
    library.index();
    const std::string id = std::to_string(DocumentId(library.database, "one.pdf"));
    const std::string runs = pdf_test::TestFolder() + "/runs.txt";
    // Stands in for a viewer that fails: it notes the run, writes one line to standard error and
    // ends with status 2. The markup in that line shows whether the server escapes the tool's
    // words before putting them in its page.
    const std::string viewer = pdf_test::WriteFile(
        "failing-viewer", "#!/bin/sh\necho run >>'" + runs + "'\necho 'lumiver-view: one.pdf: <b>cannot</b> be read' >&2\nexit 2\n");
    fs::permissions(viewer, fs::perms::owner_all);
    const std::unique_ptr<Served> served = Served::Start(library.database, {"--viewer", viewer});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    // The notes must have as many lines as there were visits. With a failure kept like a view, the
    // second visit would leave the count at 1.
    for (int visit = 1; visit <= 2; ++visit) {
        const httplib::Result res = served->get("/view?doc=" + id + "&q=hit");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 500);
        EXPECT_NE(res->body.find("one.pdf: &lt;b&gt;cannot&lt;/b&gt; be read"), std::string::npos) << res->body;
        const std::string noted = pdf_test::ReadFile(runs);
        EXPECT_EQ(std::count(noted.begin(), noted.end(), '\n'), visit);
    }
    // A viewer that does not exist is found out at the start and not at the first view: the server
    // prints no address and ends with status 2. Start has already collected it, so stop gives back
    // that status and sends no signal.
    const std::unique_ptr<Served> missing =
        Served::Start(library.database, {"--viewer", pdf_test::TestFolder() + "/no-such-viewer"});
    EXPECT_FALSE(missing->serving());
    EXPECT_EQ(missing->stop(SIGKILL), 2);
    EXPECT_NE(missing->errors().find("no such program"), std::string::npos) << missing->errors();
}

// The view: the report of lumiver-view open --html, pictures of the first
// page with hits and of each further one reached by Next, at addresses of
// the server's, under the links back to the results, to the highlight file
// and to the PDF.
TEST(Serve, AViewIsTheReportOfOpenWithThePicturesOfEveryPageWithHits) {
    OwnLibrary library;
    // Pages 2, 4 and 5 have the word. The pictures' names count from 0 and the text for readers
    // from 1, so the same pages show up below as 1, 3, 4 and as 2, 4, 5.
    library.add("pages.pdf", {"nothing yet", "a hit here", "still nothing", "another hit", "a hit at the end"});
    library.index();
    const std::string id = std::to_string(DocumentId(library.database, "pages.pdf"));
    const std::unique_ptr<Served> served = Served::Start(library.database, {});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    const httplib::Result res = served->get("/view?doc=" + id + "&q=hit");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const std::string& body = res->body;
    std::vector<std::string> pictures;
    // The text searched for is ten characters long, so the address starts ten after the match and
    // ends before the next quote.
    for (std::size_t at = body.find("<img src=\""); at != std::string::npos; at = body.find("<img src=\"", at + 1)) {
        pictures.push_back(body.substr(at + 10, body.find('"', at + 10) - at - 10));
    }
    ASSERT_EQ(pictures.size(), 3u) << body;
    // A folder of 16 hex digits, then "start" for the first picture or a number and "next" for a
    // further one, then the page. The second group is the page number compared below.
    const std::regex kPicture("/view/[0-9a-f]{16}/(start|[0-9]+-next)-page-([0-9]+)\\.png");
    std::vector<std::string> pages;
    for (const std::string& picture : pictures) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(picture, match, kPicture)) << picture;
        pages.push_back(match[2]);
        const httplib::Result png = served->get(picture);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->status, 200);
        // The eight bytes with which a PNG file begins, so the address gives a picture and not an
        // error page with a picture's name.
        EXPECT_EQ(png->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "3", "4"})) << "the pages with hits, from 0";
    EXPECT_EQ(body.find("Content-Security-Policy"), std::string::npos) << "the report's own policy, for a file, is left out";
    EXPECT_NE(body.find("id=\"highlight-file\" href=\"/highlights?doc=" + id + "&amp;q=hit\""), std::string::npos);
    EXPECT_NE(body.find("id=\"document\" href=\"/document/" + id + "#xml="), std::string::npos);
    EXPECT_NE(body.find("id=\"back\" href=\"/search?q=hit\""), std::string::npos);
    EXPECT_NE(body.find("hits on page 2, page 4, page 5"), std::string::npos) << "counted from 1 for a reader";
    // The page's scripts are allowed by their hashes, and none other.
    const std::string policy = res->get_header_value("Content-Security-Policy");
    // A hash lets through the one script whose text it was made from, so a script that got in from
    // a document would not run even if it were unescaped.
    EXPECT_NE(policy.find("script-src 'sha256-"), std::string::npos) << policy;
}

TEST(Serve, AQueryOfAViewIsCheckedAsASearchIs) {
    OwnLibrary library;
    library.add("one.pdf", {"some words"});
    library.index();
    const std::string id = std::to_string(DocumentId(library.database, "one.pdf"));
    const std::unique_ptr<Served> served = Served::Start(library.database, {});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    // An empty query is refused at these four, unlike at /search, where it shows the front page.
    // The others are a null byte, a byte that is not UTF-8, and %22%22, a pair of quotes with
    // nothing between. The id is valid throughout, so the 400 comes from the query.
    for (const std::string path : {"/view", "/highlights", "/api/highlights", "/api/search"}) {
        for (const std::string query : {"", "%00", "%FF", "%22%22"}) {
            const httplib::Result res = served->get(path + "?doc=" + id + "&q=" + query);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 400) << path << " q=" << query << "\n" << res->body;
        }
    }
}

// A file name is bytes: one that is not UTF-8 is shown with U+FFFD in its
// place, in pages and JSON that stay UTF-8.
TEST(Serve, ANameThatIsNotUtf8IsShownWithReplacementCharacters) {
    OwnLibrary library;
    // The byte E9 opens a sequence of three bytes in UTF-8, but a space follows, so it stands for
    // nothing by itself. The <b> in the same name checks that replacing bad bytes does not get in
    // the way of escaping.
    library.add("caf\xE9 <b>.pdf", {"a document with an odd name"});
    library.index();
    const std::unique_ptr<Served> served = Served::Start(library.database, {});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    for (const std::string path : {"/search?q=odd", "/api/search?q=odd"}) {
        const httplib::Result res = served->get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->body.find("caf\xE9"), std::string::npos) << path;
        // EF BF BD is U+FFFD in UTF-8: one such character for the one bad byte, right after "caf".
        EXPECT_NE(res->body.find("caf\xEF\xBF\xBD"), std::string::npos) << path << "\n" << res->body;
    }
    // JSON may carry <b> as it is, so the markup is looked for in the HTML page alone.
    const httplib::Result page = served->get("/search?q=odd");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("<b>"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;b&gt;.pdf"), std::string::npos);
}

// The index may be written while the server reads it: no request fails, and
// the new documents are found.
TEST(Serve, RequestsGoOnWhileTheIndexIsWritten) {
    OwnLibrary library;
    library.add("first.pdf", {"a shared word and first"});
    library.index();
    // These are written after the index run, so the server starts with one document and the thirty
    // come in while the clients ask.
    for (int i = 0; i < 30; ++i) library.add("new-" + std::to_string(i) + ".pdf", {"a shared word, new " + std::to_string(i)});
    const std::unique_ptr<Served> served = Served::Start(library.database, {});
    ASSERT_TRUE(served->serving()) << served->said() << served->errors();
    std::atomic<bool> indexing{true};
    std::atomic<int> failed{0}, answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i) {
        clients.emplace_back([&] {
            const std::unique_ptr<httplib::Client> client = served->client();
            // The clients ask round after round until the index run is over. What they find may be
            // the old state or the new one, so a round checks the status and not the results.
            while (indexing) {
                for (const char* path : {"/search?q=shared+word", "/api/search?q=shared", "/highlights?doc=1&q=shared"}) {
                    const httplib::Result res = client->Get(path);
                    // No response counts as a failure just as another status does, so a connection
                    // dropped during a write is noticed.
                    if (!res || res->status != 200) ++failed;
                    ++answered;
                }
            }
        });
    }
    // Runs in the main thread while the four clients go on; it returns when the thirty documents
    // are in.
    const pdf_test::Run run = RunSearch({"index", library.database, library.lib});
    // Cleared before the join: the clients leave their loops on this flag, and joining them first
    // would wait for ever.
    indexing = false;
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(failed, 0) << "of " << answered;
    // Without a single answer, "none failed" would say nothing.
    EXPECT_GT(answered, 0);
    const httplib::Result found = served->get("/api/search?q=shared&limit=100");
    ASSERT_TRUE(found);
    // One document from before and thirty new ones make 31; the limit of 100 leaves room for them.
    EXPECT_EQ(json::parse(found->body)["results"].size(), 31u);
}

// An index that cannot be served is one line and status 2 at the start.
TEST(Serve, AnIndexThatCannotBeReadIsOneLineAndStatusTwo) {
    OwnLibrary library;
    library.add("one.pdf", {"some words"});
    // Fills the index beyond 16 KiB, which is checked below, so that enough lies after the first
    // 8192 bytes to be damaged.
    for (int i = 0; i < 40; ++i) library.add("more-" + std::to_string(i) + ".pdf", {"more words " + std::to_string(i)});
    library.index();
    const std::string good = pdf_test::ReadFile(library.database);
    ASSERT_GT(good.size(), 16384u);
    std::string damaged = good;
    // Every page after the first two (the schema's) written over.
    for (std::size_t at = 8192; at < damaged.size(); at += 97) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    // SQLite takes an empty file for an empty database, so that one opens and is refused for
    // having no index in it. The first two are no database at all, and there the message has to
    // name the file. The truncated one keeps a good beginning but has lost two thirds of its
    // content.
    const struct {
        std::string name;
        std::string bytes;
        std::string said;
    } cases[] = {
        {"random", std::string(8192, '\x17'), "index.db"},
        {"text", "this is not a database\n", "index.db"},
        {"empty", "", "not an index"},
        {"truncated", good.substr(0, good.size() / 3), "malformed"},
        {"damaged", damaged, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case lets the file be called index.db in all of them, the name the
        // first two messages are searched for.
        const std::string path = pdf_test::TestFolder() + "/" + c.name + "/index.db";
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << c.bytes;
        const std::unique_ptr<Served> served = Served::Start(path, {});
        EXPECT_FALSE(served->serving()) << served->said();
        EXPECT_EQ(served->stop(SIGKILL), 2);
        const std::string errors = served->errors();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        // rfind with position 0 matches at the very start or not at all, so the line has to begin
        // with the program's name.
        EXPECT_EQ(errors.rfind("lumiver-search: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    }
    // A path with no file is told apart from a file that cannot be read.
    const std::unique_ptr<Served> missing = Served::Start(pdf_test::TestFolder() + "/none.db", {});
    EXPECT_FALSE(missing->serving());
    EXPECT_EQ(missing->stop(SIGKILL), 2);
    EXPECT_NE(missing->errors().find("no such index"), std::string::npos) << missing->errors();
}

// It listens on the loopback address unless told another, says where, and
// ends at SIGINT or SIGTERM with status 0, its views' folder removed.
TEST(Serve, ItServesOnLoopbackAndEndsCleanlyAtASignal) {
    OwnLibrary library;
    library.add("one.pdf", {"some words"});
    library.index();
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // A folder for each signal, handed to the server as TMPDIR, so what it holds comes from
        // this server alone. The file Start keeps for standard error is made elsewhere, by the
        // test process, and does not count here.
        const std::string temporary = pdf_test::TestFolder() + "/tmp-" + std::to_string(signal);
        fs::create_directories(temporary);
        const std::unique_ptr<Served> served = Served::Start(library.database, {}, {"TMPDIR=" + temporary});
        ASSERT_TRUE(served->serving()) << served->said() << served->errors();
        EXPECT_EQ(served->host(), "127.0.0.1");
        // A view has to be made first: without one there might be nothing in the folder, and
        // finding it empty at the end would prove nothing.
        ASSERT_TRUE(served->get("/view?doc=1&q=words"));
        EXPECT_FALSE(fs::is_empty(temporary)) << "the views are kept there";
        EXPECT_EQ(served->stop(signal), 0) << served->errors();
        EXPECT_TRUE(fs::is_empty(temporary)) << "and removed at the end";
        // Read after the server has ended, since the word is written on its way out; the file
        // outlasts the process until served goes out of scope.
        EXPECT_NE(served->errors().find("stopped"), std::string::npos) << served->errors();
    }
    // A port taken: one line, status 2.
    const std::unique_ptr<Served> first = Served::Start(library.database, {});
    ASSERT_TRUE(first->serving());
    const std::unique_ptr<Served> second =
        Served::Start(library.database, {"--port", std::to_string(first->port())});
    EXPECT_FALSE(second->serving()) << second->said();
    EXPECT_EQ(second->stop(SIGKILL), 2);
    const std::string errors = second->errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("cannot listen"), std::string::npos) << errors;
}

}  // namespace
}  // namespace serve_test
