// `search` against the phrase rules on the PDFs themselves: the documents it
// returns are exactly those where every phrase of the query occurs, with the
// hits and pages the rules find there, whatever characters the words carry
// and whatever syntax of the full-text index the query holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"
#include "search_support.h"

namespace {

using orvhost::WordMatch;
using search_test::RunSearch;

struct Expected {
    std::size_t hits = 0;
    std::vector<int> pages;
};

// What the phrase rules find of every phrase in the document, in words, or
// nothing when one of them does not occur.
std::optional<Expected> RulesFind(const orvhost::PdfDocument& document, const std::vector<std::string>& phrases,
                                  WordMatch match) {
    std::set<std::pair<int, unsigned>> positions;
    std::set<int> pages;
    for (const std::string& phrase : phrases) {
        const std::vector<orvhost::PhraseHit> hits =
            orvhost::FindPhrase(document, phrase, orvhost::Selection::Unit::kWords, match);
        if (hits.empty()) return std::nullopt;
        for (const orvhost::PhraseHit& hit : hits) {
            positions.insert({hit.page, hit.position});
            pages.insert(hit.page);
        }
    }
    return Expected{positions.size(), std::vector<int>(pages.begin(), pages.end())};
}

class Corpus {
public:
    explicit Corpus(std::vector<std::vector<std::string>> documents) {
        for (std::size_t i = 0; i < documents.size(); ++i) {
            paths_.push_back(pdf_test::WriteTextPdf("doc" + std::to_string(i) + ".pdf", documents[i]));
            std::string error;
            pdfs_.push_back(orvhost::PdfDocument::Open(paths_.back(), &error));
            EXPECT_NE(pdfs_.back(), nullptr) << error;
        }
        db_ = pdf_test::TestFolder() + "/index.db";
        const search_test::Run run = RunSearch({"index", db_, pdf_test::TestFolder()});
        EXPECT_EQ(run.status, 0) << run.err;
    }

    // search's results for the phrases against the rules on every PDF.
    void expectSearchAgrees(const std::vector<std::string>& phrases, WordMatch match, bool wantSome = false) {
        const std::string query = search_test::QueryOf(phrases);
        SCOPED_TRACE("query " + query + (match == WordMatch::kSubstring ? " --substring" : ""));
        const nlohmann::json results = search_test::SearchJson(db_, query, match == WordMatch::kSubstring);
        std::map<std::string, Expected> expected;
        for (std::size_t i = 0; i < pdfs_.size(); ++i) {
            if (std::optional<Expected> found = RulesFind(*pdfs_[i], phrases, match)) expected[paths_[i]] = *found;
        }
        if (wantSome) {
            EXPECT_FALSE(expected.empty()) << "the case finds nothing, so it tells nothing";
        }
        std::map<std::string, Expected> got;
        for (const nlohmann::json& r : results.value("results", nlohmann::json::array())) {
            got[r["path"].get<std::string>()] = {r["hits"].get<std::size_t>(), r["pages"].get<std::vector<int>>()};
        }
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [path, want] : expected) {
            ASSERT_EQ(got.count(path), 1u) << path << " not found";
            EXPECT_EQ(got[path].hits, want.hits) << path;
            EXPECT_EQ(got[path].pages, want.pages) << path;
        }
    }

    const std::string& db() const { return db_; }
    const std::vector<std::string>& paths() const { return paths_; }
    const orvhost::PdfDocument& pdf(std::size_t i) const { return *pdfs_[i]; }

private:
    std::vector<std::string> paths_;
    std::vector<std::unique_ptr<orvhost::PdfDocument>> pdfs_;
    std::string db_;
};

TEST(Search, ReturnsExactlyTheDocumentsWhereTheRulesFindEveryPhrase) {
    std::mt19937 random(1231);
    std::vector<std::vector<std::string>> documents;
    for (int i = 0; i < 8; ++i) documents.push_back(search_test::GeneratedPages(random, 2, 40));
    Corpus corpus(documents);

    // Every tricky word, whole and typed otherwise, alone and beside a
    // plain word; the hyphenated words typed joined.
    std::vector<std::vector<std::string>> queries;
    for (const std::string& word : search_test::TrickyWords()) queries.push_back({word});
    for (const char* typed : {"cooperate", "co-operate", "wellknown", "well-known", "decompression", "decompres-sion",
                              "e-mail", "email", "state-of-the-art", "USER'S", "user\u2019s", "fine", "FINE",
                              "strasse", "STRASSE", "cafe\u0301", "caf\u00E9", "o'neill", "C", "T", "3", "14",
                              "quote", "quoted", "(quoted)", "end", "1/2", "\u00BD"}) {
        queries.push_back({typed});
    }
    queries.push_back({"search hits"});
    queries.push_back({"well known"});
    queries.push_back({"the", "co-operate"});
    queries.push_back({"index page", "don't"});
    // Runs of a document's own words, as phrases.
    for (int n = 0; n < 20; ++n) {
        const orvhost::PdfDocument& pdf = corpus.pdf(random() % corpus.paths().size());
        const orvhost::PageLayout& page = pdf.page(static_cast<std::int32_t>(random() % pdf.pageCount()));
        const std::size_t at = random() % (page.words.size() - 2);
        queries.push_back({page.words[at].text + " " + page.words[at + 1].text});
    }
    for (const std::vector<std::string>& query : queries) {
        corpus.expectSearchAgrees(query, WordMatch::kWhole);
        corpus.expectSearchAgrees(query, WordMatch::kSubstring);
    }
    // Parts of words, which only substrings find.
    for (const char* part : {"operat", "ser's", "\u00DF", "ail", "ll-kn", "f-the", "\u00E9t\u00E9", "ooper"}) {
        corpus.expectSearchAgrees({part}, WordMatch::kSubstring, true);
    }
}

// The full-text index's query syntax, typed by a user: text to find like any
// other, in a document that has it as words.
TEST(Search, TakesTheFullTextSyntaxAsTextToFind) {
    Corpus corpus({{"NEAR(a b) OR x -x col:x ^x * AND NOT terms:y {terms} : \"q \" lone\" a\"b"},
                   {"a b x y q terms col near"}});
    const std::vector<std::string> queries = {
        "\"", "*", "OR", "NEAR(a b)", "NEAR(a", "-x", "col:x", "^x", "terms:y", "{terms}", "AND", "NOT",
        "a OR b", "x AND", "lone\"", "a\"b", "\"unbalanced", "\"q", "x*", "(a", "b)", ":", "NEAR", "terms",
    };
    for (const std::string& query : queries) {
        SCOPED_TRACE(query);
        for (bool substring : {false, true}) {
            std::vector<std::string> arguments = {"search", corpus.db(), "--json", "--", query};
            if (substring) arguments.insert(arguments.begin() + 2, "--substring");
            const search_test::Run run = RunSearch(arguments);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            const nlohmann::json out = nlohmann::json::parse(run.out, nullptr, false);
            ASSERT_FALSE(out.is_discarded()) << run.out;
            EXPECT_EQ(out["query"], query);
        }
    }
    // What each finds, against the rules: the query's words one by one (the
    // quoted phrase that one of them holds is given as such).
    const std::vector<std::vector<std::string>> asPhrases = {
        {"\""}, {"*"}, {"OR"}, {"NEAR(a", "b)"}, {"-x"}, {"col:x"}, {"^x"}, {"terms:y"}, {"{terms}"},
        {"AND"}, {"NOT"}, {"a", "OR", "b"}, {"lone\""}, {"a\"b"}, {"\"unbalanced"}, {":"}, {"NEAR"},
    };
    for (const std::vector<std::string>& phrases : asPhrases) {
        corpus.expectSearchAgrees(phrases, WordMatch::kWhole);
        corpus.expectSearchAgrees(phrases, WordMatch::kSubstring);
    }
    corpus.expectSearchAgrees({"NOT terms:y"}, WordMatch::kWhole, true);

    for (const char* empty : {"", " ", "\"\"", "\" \""}) {
        SCOPED_TRACE(std::string("empty query [") + empty + "]");
        const search_test::Run run = RunSearch({"search", corpus.db(), "--", empty});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumiver-search: search: the query has no words\n");
    }
    const search_test::Run latin1 = RunSearch({"search", corpus.db(), "caf\xE9"});
    EXPECT_EQ(latin1.status, 2);
    EXPECT_EQ(latin1.err, "lumiver-search: search: the query is not UTF-8\n");
}

TEST(Search, RanksDocumentsWithMoreOfTheRarerWordsFirst) {
    Corpus corpus({{"one mention of zebra among many other words here"},
                   {"zebra zebra zebra", "zebra crossing", "the zebra"},
                   {"no such animal"}});
    const nlohmann::json results = search_test::SearchJson(corpus.db(), "zebra");
    ASSERT_EQ(results["results"].size(), 2u);
    EXPECT_EQ(results["results"][0]["path"], corpus.paths()[1]);
    EXPECT_EQ(results["results"][1]["path"], corpus.paths()[0]);
    EXPECT_GT(results["results"][0]["score"].get<double>(), results["results"][1]["score"].get<double>());
    // The best page's snippet, the hit marked by byte offsets into its text.
    const nlohmann::json& snippet = results["results"][1]["snippets"][0];
    const std::string text = snippet["text"];
    const std::size_t from = snippet["marks"][0][0], to = snippet["marks"][0][1];
    EXPECT_EQ(text.substr(from, to - from), "zebra");
    const search_test::Run limited = RunSearch({"search", corpus.db(), "zebra", "--limit", "1"});
    EXPECT_EQ(limited.status, 0);
    EXPECT_NE(limited.out.find(corpus.paths()[1]), std::string::npos);
    EXPECT_EQ(limited.out.find(corpus.paths()[0]), std::string::npos);
    EXPECT_EQ(limited.err, "1 document\n");
}

}  // namespace
