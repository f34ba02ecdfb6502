// lumiver-view open, run as a user runs it: a PDF and a highlight file in,
// the plug-in's highlights out as a report, as JSON and as pictures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/pdf/pdf_document.h"
#include "host/pdf/phrase_search.h"
#include "pdf_support.h"
#include "picture_support.h"
#include "raw_pdf.h"

namespace {

using nlohmann::json;
using orvanne::FixedRect;
using orvanne::kFixedOne;
using pdf_test::RunView;

// Three pages on which "search hits" occurs once on page 0, twice on page 2
// (once across a line break), and "Hits" and "search" also stand apart.
const std::vector<std::string> kPages = {
    "Lumiver shows search hits in PDF documents.\nHits are drawn in colour.",
    "Nothing to look for here, only words.",
    "More search hits: search\nhits again, and a last search.",
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

json OpenJson(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"open"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("--json");
    const pdf_test::Run run = RunView(all);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out, nullptr, false);
}

TEST(OpenCommand, ShowsExactlyTheOccurrencesFindWrote) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    const struct {
        const char* phrase;
        const char* units;
        std::size_t occurrences;
    } cases[] = {
        {"documents.", "words", 1},  {"search hits", "words", 2}, {"search", "words", 3},
        {"absent", "words", 0},      {"colour", "characters", 1}, {"search hits", "characters", 3},
        {"hits", "characters", 4},   {"absent", "characters", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + " in " + c.units);
        const pdf_test::Run found = RunView({"find", pdf, c.phrase, "--units", c.units});
        ASSERT_EQ(found.status, 0) << found.err;
        const std::string file = pdf_test::WriteFile("hits.xml", found.out);
        const json report = OpenJson({pdf, file});
        ASSERT_FALSE(report.is_discarded());

        const bool words = std::string(c.units) == "words";
        const std::vector<orvhost::PhraseHit> expected = orvhost::FindPhrase(
            *document, c.phrase, words ? orvhost::Selection::Unit::kWords : orvhost::Selection::Unit::kCharacters);
        ASSERT_EQ(expected.size(), c.occurrences);
        EXPECT_EQ(report["read"], c.occurrences > 0);
        std::vector<orvhost::PhraseHit> shown;
        for (const json& page : report["pages"]) {
            for (const json& hit : page["hits"]) {
                shown.push_back({page["page"].get<std::int32_t>(), hit["position"].get<std::uint32_t>(),
                                 hit["length"].get<std::uint32_t>()});
                const std::string text = hit["text"];
                EXPECT_EQ(Lower(text), Lower(words ? c.phrase : WithoutSpaces(c.phrase)));
            }
        }
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].page, expected[i].page) << i;
            EXPECT_EQ(shown[i].position, expected[i].position) << i;
            EXPECT_EQ(shown[i].length, expected[i].length) << i;
        }
        if (c.occurrences > 0) {
            EXPECT_EQ(report["units"], c.units);
            EXPECT_EQ(report["current"]["page"], expected.front().page);
        }
    }
}

TEST(OpenCommand, ReportsColourScrollAndPositionAsThePluginKeepsThem) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    const std::string file = pdf_test::WriteFile(
        "hits.xml",
        "<XML>\n<Body Units=words color=#FF8000 mode=active version=2>\n<highlights>\n"
        "<loc pg=0 pos=2 len=2 />\n<loc pg=2 pos=1 len=2 />\n<loc pg=2 pos=3 len=2 />\n"
        "</highlights>\n</Body>\n</XML>\n");
    const json report = OpenJson({pdf, file, "--press", "next", "--press", "next", "--press", "prev"});
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["read"], true);
    EXPECT_EQ(report["color"], json::array({255, 128, 0}));
    EXPECT_EQ(report["scroll"], true);
    EXPECT_EQ(report["wordFinderVersion"], 2);
    EXPECT_EQ(report["question"], nullptr);
    ASSERT_EQ(report["pages"].size(), 2u);
    EXPECT_EQ(report["pages"][1]["hits"][1]["text"], "search hits");
    EXPECT_EQ(report["start"]["current"], json({{"entry", 0}, {"hit", 0}, {"page", 0}}));
    EXPECT_EQ(report["start"]["buttons"], json({{"prev", false}, {"next", true}}));
    ASSERT_EQ(report["presses"].size(), 3u);
    EXPECT_EQ(report["presses"][0]["current"], json({{"entry", 1}, {"hit", 0}, {"page", 2}}));
    EXPECT_EQ(report["presses"][0]["pageShown"], 2);
    EXPECT_EQ(report["presses"][2]["current"], json({{"entry", 0}, {"hit", 0}, {"page", 0}}));
    EXPECT_EQ(report["current"], report["presses"][2]["current"]);
    // Next is disabled at the last page with hits.
    EXPECT_EQ(report["presses"][0]["pressed"], true);
    EXPECT_EQ(report["presses"][1]["pressed"], false);
    EXPECT_EQ(report["presses"][2]["pressed"], true);

    // The plug-in reads the same file under its other key.
    const json other = OpenJson({pdf, file, "--key", "orvakiv"});
    EXPECT_EQ(other["key"], "orvakiv");
    EXPECT_EQ(other["pages"], report["pages"]);

    // Prev is disabled at the first hit: the user cannot press it. With the
    // shift key Next asks to go beyond the end, which moves nothing.
    const json disabled = OpenJson({pdf, file, "--press", "prev"});
    EXPECT_EQ(disabled["presses"][0]["pressed"], false);
    EXPECT_EQ(disabled["current"], disabled["start"]["current"]);
    const json shifted = OpenJson({pdf, file, "--shift", "--press", "next"});
    EXPECT_EQ(shifted["presses"][0]["pressed"], true);
    EXPECT_EQ(shifted["presses"][0]["shift"], true);
    EXPECT_EQ(shifted["current"], shifted["start"]["current"]);
}

TEST(OpenCommand, ReportsEachHitsBoxAndWhatThePageViewShows) {
    // Page 1 is forty lines long: its hit near the bottom lies below the
    // part of the page the view shows at first.
    std::string tall;
    for (int line = 0; line < 40; ++line) tall += "line" + std::to_string(line) + "\n";
    const std::string pdf = pdf_test::WriteTextPdf("boxes.pdf", {kPages[0], tall});
    const std::string file = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body Units=words mode=active> <highlights> <loc pg=0 pos=2 len=2 /> "
                    "<loc pg=0 pos=500 len=1 /> <loc pg=1 pos=38 len=1 /> <loc pg=9 pos=0 len=1 /> "
                    "</highlights> </Body>");
    const json report = OpenJson({pdf, file, "--press", "next"});
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["pageCount"], 2);

    // The box of "search hits" is the union of the two words' boxes as
    // `text` gives them; a hit past the page's text or on a page the
    // document lacks has none.
    const pdf_test::Run text = RunView({"text", pdf, "--json"});
    ASSERT_EQ(text.status, 0) << text.err;
    const json words = json::parse(text.out)["words"];
    ASSERT_EQ(report["pages"].size(), 3u);
    const json& hits = report["pages"][0]["hits"];
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["box"], json::array({words[2]["box"][0], words[2]["box"][1], words[3]["box"][2],
                                           words[3]["box"][3]}));
    EXPECT_EQ(hits[1]["box"], nullptr);
    EXPECT_EQ(report["pages"][2]["hits"][0]["box"], nullptr);

    // At the start the view shows the top of page 0 and needed no scroll;
    // Next goes to page 1 and scrolls its hit into the area shown.
    const json& start = report["start"]["view"];
    EXPECT_EQ(start["aperture"], json::array({0, 0, 500, 400}));
    EXPECT_EQ(start["visible"][1], 792);
    EXPECT_EQ(start["scrolledTo"], json::array());
    const json& pressed = report["presses"][0];
    ASSERT_EQ(pressed["pageShown"], 1);
    const json& box = report["pages"][1]["hits"][0]["box"];
    ASSERT_TRUE(box.is_array());
    EXPECT_GT(box[3].get<double>(), 0);
    EXPECT_LT(box[1].get<double>(), 392) << "below what the first view shows";
    EXPECT_FALSE(pressed["view"]["scrolledTo"].empty());
    const json& seen = pressed["view"]["visible"];
    EXPECT_LE(seen[0].get<double>(), box[0].get<double>());
    EXPECT_GE(seen[1].get<double>(), box[1].get<double>());
    EXPECT_GE(seen[2].get<double>(), box[2].get<double>());
    EXPECT_LE(seen[3].get<double>(), box[3].get<double>());

    // The text report gives the same.
    const pdf_test::Run plain = RunView({"open", pdf, file});
    EXPECT_NE(plain.out.find("document: " + pdf + ", 2 pages\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("box none (not in the document)"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("page area shown: 0.00, 792.00, 500.00, 392.00"), std::string::npos) << plain.out;
}

TEST(OpenCommand, PutsTheViewersQuestionAndFollowsTheAnswer) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    // Version 7 is one the viewer cannot make a word finder of.
    const std::string file = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body version=7> <highlights> <loc pg=0 pos=1 len=1 /> </highlights> </Body>");
    const json yes = OpenJson({pdf, file});
    const json no = OpenJson({pdf, file, "--answer", "no"});
    ASSERT_FALSE(yes.is_discarded() || no.is_discarded());
    ASSERT_TRUE(yes["question"].is_object());
    EXPECT_EQ(yes["question"]["yes"], "Yes");
    EXPECT_EQ(yes["question"]["no"], "No");
    EXPECT_NE(yes["question"]["message"].get<std::string>().find("Display highlights anyway?"), std::string::npos);
    EXPECT_EQ(yes["read"], true);
    EXPECT_EQ(yes["wordFinderVersion"], 2);
    EXPECT_EQ(yes["pages"][0]["hits"][0]["text"], "shows");
    EXPECT_EQ(no["question"], yes["question"]);
    EXPECT_EQ(no["read"], false);
    EXPECT_EQ(no["pages"], json::array());
}

TEST(OpenCommand, PaintsWhatThePluginDrewInItsColour) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    const std::string hits = pdf_test::WriteFile(
        "hits.xml", "<XML> <Body Units=words color=#0000FF> <highlights> <loc pg=0 pos=2 len=2 /> "
                    "<loc pg=2 pos=1 len=2 /> </highlights> </Body>");
    const std::string none = pdf_test::WriteFile("none.xml", "<XML> <Body> </Body> </XML>");
    const std::string withHits = pdf_test::TestFolder() + "/with";
    const std::string without = pdf_test::TestFolder() + "/without";
    const double dpi = 50;
    const json report = OpenJson({pdf, hits, "--png", withHits, "--dpi", "50", "--press", "next"});
    const json bare = OpenJson({pdf, none, "--png", without, "--dpi", "50"});
    ASSERT_FALSE(report.is_discarded() || bare.is_discarded());
    ASSERT_EQ(report["pictures"].size(), 2u) << "the start and one press";
    ASSERT_EQ(bare["pictures"].size(), 1u);

    // The start shows page 0 with "search hits" (words 2 and 3) in blue.
    const pdf_test::Picture start = pdf_test::ReadPng(report["pictures"][0]);
    ASSERT_EQ(start.width, 425);
    const orvhost::PageLayout& page = document->page(0);
    const double scale = dpi / 72.0 / kFixedOne;
    auto pixel = [&](const FixedRect& box, bool right) {
        const int x = static_cast<int>((right ? box.x1 : box.x0) * scale) + (right ? -1 : 1);
        const int y = static_cast<int>((page.height - (box.y0 + box.y1) / 2) * scale);
        return start.at(x, y);
    };
    const pdf_test::Pixel inFirst = pixel(page.words[2].chars.front(), false);
    const pdf_test::Pixel inLast = pixel(page.words[3].chars.back(), true);
    for (const pdf_test::Pixel& p : {inFirst, inLast}) {
        EXPECT_GT(p.blue, p.red);
        EXPECT_EQ(p.red, p.green);
    }
    EXPECT_FALSE(pdf_test::Tinted(pixel(page.words[0].chars.front(), false))) << "\"Lumiver\" is no hit";
    EXPECT_FALSE(pdf_test::Tinted(start.at(5, 5)));
    // After Next the page with the second hit is shown, tinted there.
    const pdf_test::Picture next = pdf_test::ReadPng(report["pictures"][1]);
    EXPECT_TRUE(std::any_of(next.pixels.begin(), next.pixels.end(), pdf_test::Tinted));
    // A file that sets no highlights: a page without tint.
    const pdf_test::Picture plain = pdf_test::ReadPng(bare["pictures"][0]);
    ASSERT_GT(plain.width, 0);
    EXPECT_FALSE(std::any_of(plain.pixels.begin(), plain.pixels.end(), pdf_test::Tinted));
}

TEST(OpenCommand, RefusesWhatItCannotUseAndSurvivesAnyHighlightFile) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    const std::string whole = pdf_test::ReadFile(pdf);
    const std::string good = pdf_test::WriteFile("good.xml", "<XML> <Body> <highlights> <loc pg=0 pos=0 len=1 /> "
                                                             "</highlights> </Body>");
    const std::string encrypted = pdf_test::OnePagePdf(
        300, 200, {{60, 50, "Hello"}}, "",
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" +
            std::string(64, 'A') + "> /P -4 >> /ID [<00112233445566778899AABBCCDDEEFF> "
                                   "<00112233445566778899AABBCCDDEEFF>]");
    const std::string missingDocument = pdf_test::TestFolder() + "/missing.pdf";
    const std::string missingHighlights = pdf_test::TestFolder() + "/missing.xml";
    const std::string folder = pdf_test::TestFolder();
    const std::string empty = pdf_test::WriteFile("empty.pdf", "");
    const std::string text = pdf_test::WriteFile("notes.txt", "notes\n");
    const std::string cut = pdf_test::WriteFile("cut.pdf", whole.substr(0, whole.size() / 2));
    const std::string locked = pdf_test::WriteFile("locked.pdf", encrypted);
    const struct {
        const char* name;
        std::string document, highlights;
        std::string refused;  // the path the message names
        const char* message;
    } refused[] = {
        {"missing document", missingDocument, good, missingDocument, "no such file"},
        {"folder", folder, good, folder, "a folder, not a PDF file"},
        {"empty document", empty, good, empty, "an empty file, not a PDF file"},
        {"text document", text, good, text, "not a PDF file (no %PDF- header)"},
        {"truncated", cut, good, cut, "a damaged PDF file that cannot be read"},
        {"encrypted", locked, good, locked, "an encrypted PDF file that needs a password"},
        {"missing highlights", pdf, missingHighlights, missingHighlights, "no such file"},
        {"highlights folder", pdf, folder, folder, "a folder, not a highlight file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const pdf_test::Run run = RunView({"open", c.document, c.highlights});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumiver-view: " + c.refused + ": " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }

    // Highlight files the plug-in must survive: garbage, and a file of tens
    // of megabytes whose only hit stands at its end.
    std::string garbage;
    for (int i = 0; i < 1 << 16; ++i) garbage += static_cast<char>((i * 7919 + (i >> 3)) & 0xFF);
    std::string huge = "<XML> <Body Units=characters> <highlights> ";
    while (huge.size() < (24u << 20)) huge += "<!-- filler words that the reader skips --> ";
    huge += "<loc pg=2 pos=4 len=6 /> </highlights> </Body>";
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } survived[] = {{"garbage", garbage, false}, {"huge", huge, true}, {"empty", "", false}};
    for (const auto& c : survived) {
        SCOPED_TRACE(c.name);
        const std::string file = pdf_test::WriteFile("survive.xml", c.bytes);
        const json report = OpenJson({pdf, file});
        ASSERT_FALSE(report.is_discarded());
        EXPECT_EQ(report["read"], c.read);
        if (c.read) {
            EXPECT_EQ(report["pages"][0]["hits"][0]["text"], "search");
        }
        // The same bytes on standard input.
        const pdf_test::Run piped = RunView({"open", pdf, "-", "--json"}, file);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(json::parse(piped.out, nullptr, false)["read"], c.read);
    }
}

}  // namespace
