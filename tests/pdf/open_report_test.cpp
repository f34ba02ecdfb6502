// lumiver-view open, its text report against its JSON: the text report
// keeps every hit until it prints them, each in a few bytes (a short text in
// place, a long one apart, the box in hundredths of a point), and must give
// each as the JSON, which keeps none, gives it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>

#include "pdf_support.h"

namespace {

using nlohmann::json;
using pdf_test::RunView;

std::string Box(const json& box) {
    if (box.is_null()) return "none (not in the document)";
    char text[96];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f, %.2f", box[0].get<double>(), box[1].get<double>(),
                  box[2].get<double>(), box[3].get<double>());
    return text;
}

TEST(OpenReport, TheTextReportGivesEachHitAsTheJsonDoes) {
    const std::string pdf = pdf_test::WriteTextPdf(
        "report.pdf", {"a short text and a rather longer run of words", "élan über façade naïve"});
    const struct {
        const char* units;
        const char* hits;
    } cases[] = {
        // One word, fifteen bytes and more, a whole page, a position past
        // the text, a page the document lacks.
        {"words", "<loc pg=0 pos=1 len=1 /> <loc pg=0 pos=5 len=3 /> <loc pg=0 pos=0 len=10 /> "
                  "<loc pg=0 pos=40 len=1 /> <loc pg=5 pos=0 len=1 /> <loc pg=1 pos=0 len=4 />"},
        {"characters", "<loc pg=0 pos=0 len=1 /> <loc pg=0 pos=3 len=16 /> <loc pg=0 pos=20 len=18 /> "
                       "<loc pg=1 pos=2 len=9 />"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        const std::string file = pdf_test::WriteFile(
            "hits.xml", std::string("<XML> <Body Units=") + c.units + "> <highlights> " + c.hits + " </highlights> </Body>");
        const pdf_test::Run plain = RunView({"open", pdf, file});
        const pdf_test::Run asJson = RunView({"open", pdf, file, "--json"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(asJson.status, 0) << asJson.err;
        const json report = json::parse(asJson.out);
        std::string expected;
        std::size_t longTexts = 0;
        for (const json& page : report["pages"]) {
            expected += "page " + std::to_string(page["page"].get<int>()) + ":\n";
            for (const json& hit : page["hits"]) {
                std::string text;
                if (hit.value("pageMissing", false)) {
                    text = "(the document has no such page)";
                } else if (hit["text"].is_null()) {
                    text = "(text not known: the plug-in selected nothing)";
                } else {
                    text = "\"" + hit["text"].get<std::string>() + "\"";
                    longTexts += hit["text"].get<std::string>().size() > 15 ? 1 : 0;
                }
                expected += "  position " + std::to_string(hit["position"].get<int>()) + ", length " +
                            std::to_string(hit["length"].get<int>()) + ": " + text + ", box " + Box(hit["box"]) + "\n";
            }
        }
        EXPECT_GE(longTexts, 2u) << asJson.out;
        EXPECT_NE(plain.out.find(expected), std::string::npos) << plain.out << "\nexpected:\n" << expected;
    }
}

}  // namespace
