// lumiver-view open, run as a user runs it: a PDF and a highlight file in,
// the plug-in's highlights out as a report, as JSON and as pictures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>

#include "find_traps.h"
#include "host/pdf/pdf_document.h"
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

json OpenJson(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"open"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("--json");
    const pdf_test::Run run = RunView(all);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The report is written as it goes, laid out exactly as the whole
    // document would be dumped, members in their order.
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(run.out, nullptr, false);
    EXPECT_EQ(run.out, report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    return json::parse(run.out, nullptr, false);
}

// The round trip a search engine's developer makes: find writes the
// highlight file, and what the plug-in then shows, as the document model
// selects it, is what each trap must find, in both units.
TEST(OpenCommand, ShowsExactlyTheOccurrencesFindWrote) {
    const std::string pdf = pdf_test::WriteTrapsPdf();
    for (const pdf_test::Trap& trap : pdf_test::Traps()) {
        std::string flags;
        for (const std::string& flag : trap.flags) flags += " " + flag;
        SCOPED_TRACE("\"" + trap.phrase + "\"" + (trap.substring ? " --substring" : "") + flags + " in " + trap.units);
        std::vector<std::string> arguments = {"find", pdf, "--units", trap.units};
        if (trap.substring) arguments.push_back("--substring");
        arguments.insert(arguments.end(), trap.flags.begin(), trap.flags.end());
        arguments.push_back("--");
        arguments.push_back(trap.phrase);
        const pdf_test::Run found = RunView(arguments);
        ASSERT_EQ(found.status, 0) << found.err;
        std::set<std::int32_t> pages;
        for (const pdf_test::TrapHit& hit : trap.hits) pages.insert(hit.page);
        // The count is the last line; lines before it tell of other forms.
        const std::size_t last = found.err.rfind('\n', found.err.size() >= 2 ? found.err.size() - 2 : 0);
        EXPECT_EQ(last == std::string::npos ? found.err : found.err.substr(last + 1), std::to_string(trap.hits.size()) + (trap.hits.size() == 1 ? " occurrence" : " occurrences") +
                                 " on " + std::to_string(pages.size()) + (pages.size() == 1 ? " page\n" : " pages\n"));
        if (trap.hits.empty()) continue;

        const json report = OpenJson({pdf, pdf_test::WriteFile("hits.xml", found.out)});
        ASSERT_FALSE(report.is_discarded());
        EXPECT_EQ(report["read"], true);
        EXPECT_EQ(report["units"], trap.units);
        std::vector<std::string> shown;
        for (const json& page : report["pages"]) {
            for (const json& hit : page["hits"]) {
                shown.push_back(std::to_string(page["page"].get<int>()) + ": " + hit["text"].get<std::string>());
            }
        }
        std::vector<std::string> expected;
        for (const pdf_test::TrapHit& hit : trap.hits) expected.push_back(std::to_string(hit.page) + ": " + hit.text);
        EXPECT_EQ(shown, expected);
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
    EXPECT_EQ(report["start"]["current"], json({{"entry", 0}, {"hit", 0}, {"hitCount", 1}, {"page", 0}}));
    EXPECT_EQ(report["start"]["buttons"], json({{"prev", false}, {"next", true}}));
    ASSERT_EQ(report["presses"].size(), 3u);
    EXPECT_EQ(report["presses"][0]["current"], json({{"entry", 1}, {"hit", 0}, {"hitCount", 2}, {"page", 2}}));
    EXPECT_EQ(report["presses"][0]["pageShown"], 2);
    EXPECT_EQ(report["presses"][2]["current"], json({{"entry", 0}, {"hit", 0}, {"hitCount", 1}, {"page", 0}}));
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

// A page whose three hits ("mark") lie far enough apart that every step
// between them scrolls, then a page with one.
std::vector<std::string> MarkedPages() {
    std::string page = "mark first";
    for (int line = 1; line < 36; ++line) {
        page += "\nline " + std::to_string(line);
        if (line == 22) page += " mark";
    }
    page += " mark";
    return {page, "mark on the next page"};
}

json Current(std::uint32_t entry, std::uint32_t hit, std::uint32_t hitCount, std::int32_t page) {
    return {{"entry", entry}, {"hit", hit}, {"hitCount", hitCount}, {"page", page}};
}

TEST(OpenCommand, StepsHitByHitThroughAPageWhoseHitsNeedScrolling) {
    const std::string pdf = pdf_test::WriteTextPdf("marked.pdf", MarkedPages());
    const pdf_test::Run found = RunView({"find", pdf, "mark", "--units", "words"});
    ASSERT_EQ(found.status, 0) << found.err;
    const std::string file = pdf_test::WriteFile("marks.xml", found.out);
    const std::vector<std::string> presses = {"--press", "next", "--press", "next", "--press", "next",
                                              "--press", "prev", "--press", "prev", "--press", "prev"};
    std::vector<std::string> arguments = {pdf, file, "--step-mode", "hit"};
    arguments.insert(arguments.end(), presses.begin(), presses.end());
    const json report = OpenJson(arguments);
    ASSERT_FALSE(report.is_discarded());
    ASSERT_EQ(report["pages"].size(), 2u);
    ASSERT_EQ(report["pages"][0]["hits"].size(), 3u);
    EXPECT_EQ(report["start"]["current"], Current(0, 0, 3, 0));
    const json expected[] = {Current(0, 1, 3, 0), Current(0, 2, 3, 0), Current(1, 0, 1, 1),
                             Current(0, 2, 3, 0), Current(0, 1, 3, 0), Current(0, 0, 3, 0)};
    ASSERT_EQ(report["presses"].size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(report["presses"][i]["pressed"], true) << i;
        EXPECT_EQ(report["presses"][i]["current"], expected[i]) << i;
    }

    // By page, the plug-in's own start, Next goes to the next page at once.
    const json byPage = OpenJson({pdf, file, "--press", "next"});
    EXPECT_EQ(byPage["presses"][0]["current"], Current(1, 0, 1, 1));
    EXPECT_EQ(OpenJson({pdf, file, "--step-mode", "page", "--press", "next"})["presses"], byPage["presses"]);

    // The text report says which hit of how many is current.
    const pdf_test::Run text = RunView({"open", pdf, file, "--step-mode", "hit", "--press", "next", "--press", "next"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("pressed next: showing page 0, current entry 0, hit 2 of 3 on page 0,"), std::string::npos)
        << text.out;

    const pdf_test::Run unknown = RunView({"open", pdf, file, "--step-mode", "word"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--step-mode"), std::string::npos) << unknown.err;
}

// A hit on a page the document does not have comes first: its selection
// cannot be made, and the page the view shows when it opens is drawn with
// its own hit all the same. The report says only what the plug-in used.
TEST(OpenCommand, AHitOnAMissingPageHidesNothingAndIsReportedWithoutText) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    std::string error;
    const std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(pdf, &error);
    ASSERT_NE(document, nullptr) << error;
    const std::string file = pdf_test::WriteFile(
        "missing.xml", "<XML>\n<Body Units=characters mode=active color=#0000FF>\n<highlights>\n"
                       "<loc pg=99 pos=0 len=4 />\n<loc pg=0 pos=7 len=5 />\n</highlights>\n</Body>\n</XML>\n");
    const std::string pictures = pdf_test::TestFolder() + "/missing";
    const json report = OpenJson({pdf, file, "--png", pictures, "--dpi", "50"});
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["read"], true);
    EXPECT_EQ(report["units"], "characters") << "from the selection drawn on page 0";
    EXPECT_EQ(report["wordFinderVersion"], nullptr);
    EXPECT_EQ(report["scroll"], nullptr) << "the first hits were never selected";
    ASSERT_EQ(report["pages"].size(), 2u);
    EXPECT_EQ(report["pages"][0]["page"], 99);
    EXPECT_EQ(report["pages"][0]["hits"][0],
              json({{"position", 0}, {"length", 4}, {"text", nullptr}, {"pageMissing", true}, {"box", nullptr}}));
    EXPECT_EQ(report["pages"][1]["hits"][0]["text"], "shows");
    EXPECT_TRUE(report["pages"][1]["hits"][0]["box"].is_array());
    EXPECT_EQ(report["start"]["current"], Current(1, 0, 1, 0));
    EXPECT_EQ(report["start"]["pageShown"], 0);

    // Page 0 is drawn with its hit, "shows" (word 1), at the start.
    ASSERT_EQ(report["pictures"].size(), 1u);
    const pdf_test::Picture start = pdf_test::ReadPng(report["pictures"][0]);
    const orvhost::PageLayout& page = document->page(0);
    const double scale = 50 / 72.0 / kFixedOne;
    const FixedRect& box = page.words[1].chars[2];
    const pdf_test::Pixel inHit = start.at(static_cast<int>((box.x0 + box.x1) / 2 * scale),
                                           static_cast<int>((page.height - (box.y0 + box.y1) / 2) * scale));
    EXPECT_TRUE(pdf_test::Tinted(inHit));
    EXPECT_GT(inHit.blue, inHit.red);

    const pdf_test::Run text = RunView({"open", pdf, file});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* line : {"units: characters\n", "scroll to the first hits: not shown\n",
                             "  position 0, length 4: (the document has no such page), box none",
                             "  position 7, length 5: \"shows\", box "}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;
    }

    // A file whose only hit is on a missing page: nothing was selected, so
    // the unit is not known either.
    const std::string only = pdf_test::WriteFile(
        "only.xml", "<XML> <Body Units=characters> <highlights> <loc pg=99 pos=0 len=4 /> </highlights> </Body>");
    const json none = OpenJson({pdf, only});
    EXPECT_EQ(none["read"], true);
    EXPECT_EQ(none["units"], nullptr);
    EXPECT_EQ(none["scroll"], nullptr);
    EXPECT_EQ(none["pages"][0]["hits"][0]["text"], nullptr);
    const pdf_test::Run noneText = RunView({"open", pdf, only});
    EXPECT_NE(noneText.out.find("units: not shown\n"), std::string::npos) << noneText.out;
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

namespace {

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The reason `explain` gives on its last line, "end: nothing shown (FATE): DETAIL".
std::string ExplainedEnd(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"explain"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const pdf_test::Run run = RunView(all);
    EXPECT_EQ(run.status, 0) << run.err;
    std::smatch end;
    const std::regex line("\nend: nothing shown \\(([^)]+)\\): ([^\n]*)\n$");
    if (!std::regex_search(run.out, end, line)) {
        ADD_FAILURE() << "explain did not say why nothing was shown:\n" << run.out;
        return "";
    }
    return end[1].str() + ": " + end[2].str();
}

}  // namespace

// The text, the JSON and the HTML report tell the same things: a press on
// a disabled button, and why nothing was shown, in the words `explain` ends
// its account with.
TEST(OpenCommand, ItsThreeFormsTellTheSamePressesAndWhyNothingWasShown) {
    const std::string pdf = pdf_test::WriteTextPdf("three.pdf", kPages);
    const struct {
        const char* name;
        std::string file;
        std::string answer;
        std::string fate;  // how the reason begins
    } cases[] = {
        {"no hits", "<XML> <Body> <highlights> </highlights> </Body> </XML>", "yes", "no-hits: "},
        {"no header", "<Body> <highlights> <loc pg=0 pos=1 len=1 /> </highlights> </Body>", "yes", "no-header: "},
        {"a word finder the viewer cannot make, and the answer no",
         "<XML> <Body version=7> <highlights> <loc pg=0 pos=1 len=1 /> </highlights> </Body>", "no",
         "version-asked: "},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = pdf_test::WriteFile("hits" + std::to_string(i) + ".xml", c.file);
        const std::string reason = ExplainedEnd({pdf, file, "--answer", c.answer});
        EXPECT_EQ(reason.rfind(c.fate, 0), 0u) << reason;
        const std::vector<std::string> arguments = {pdf, file, "--answer", c.answer, "--press", "next"};

        std::vector<std::string> textArguments = {"open"};
        textArguments.insert(textArguments.end(), arguments.begin(), arguments.end());
        const pdf_test::Run text = RunView(textArguments);
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find("\nhighlights: none set (open parameter \"xml\"): " + reason + "\n"), std::string::npos)
            << text.out;
        EXPECT_NE(text.out.find("\ncould not press (disabled) next: "), std::string::npos) << text.out;

        const json report = OpenJson(arguments);
        EXPECT_EQ(report["nothingShownBecause"], reason);
        EXPECT_EQ(report["presses"][0]["pressed"], false);

        const std::string folder = pdf_test::TestFolder() + "/html" + std::to_string(i);
        std::vector<std::string> htmlArguments = textArguments;
        htmlArguments.insert(htmlArguments.end(), {"--html", folder, "--dpi", "20"});
        const pdf_test::Run html = RunView(htmlArguments);
        ASSERT_EQ(html.status, 0) << html.err;
        const std::string page = pdf_test::ReadFile(folder + "/report.html");
        EXPECT_NE(page.find("<strong>No highlights shown</strong>: " + HtmlEscaped(reason) + "</p>"), std::string::npos);
        EXPECT_NE(page.find("next (disabled, not pressed)"), std::string::npos);
    }
    // A file the reader's trace may not be able to account for (a quoted
    // value): the run still ends well, its text and JSON with one reason.
    const std::string quoted =
        pdf_test::WriteFile("quoted.xml", "<XML>\n<Body color='#00FF00'>\n<highlights>\n</highlights>\n");
    const pdf_test::Run quotedText = RunView({"open", pdf, quoted});
    ASSERT_EQ(quotedText.status, 0) << quotedText.err;
    const json quotedJson = OpenJson({pdf, quoted});
    ASSERT_TRUE(quotedJson["nothingShownBecause"].is_string());
    EXPECT_NE(quotedJson["nothingShownBecause"], "");
    EXPECT_NE(quotedText.out.find("\nhighlights: none set (open parameter \"xml\"): " +
                                  quotedJson["nothingShownBecause"].get<std::string>() + "\n"),
              std::string::npos)
        << quotedText.out;

    // Shown, there is no reason in any form.
    const std::string shown = pdf_test::WriteFile("shown.xml", "<XML> <Body> <highlights> <loc pg=0 pos=1 len=1 /> "
                                                               "</highlights> </Body> </XML>");
    EXPECT_EQ(OpenJson({pdf, shown})["nothingShownBecause"], nullptr);
}
