// The position a client reads after Prev, in the modes other than by hit:
// `open` reads it through the plug-in's table once the viewer has handled
// the events the press caused, so after the page-view procedure ran for the
// page Prev went to. Prev goes to the previous entry's last hit; the page
// then shown is the current entry's, and out of the by-hit mode it goes back
// to its first hit. (By hit the hit stays: open_test.cpp steps through a
// page by hit.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "pdf_support.h"

namespace {

using nlohmann::json;
using pdf_test::RunView;

json Current(std::uint32_t entry, std::uint32_t hit, std::uint32_t hitCount, std::int32_t page) {
    return {{"entry", entry}, {"hit", hit}, {"hitCount", hitCount}, {"page", page}};
}

TEST(OpenStepModes, PrevOutOfTheByHitModeEndsAtThePreviousPagesFirstHit) {
    // Page 0 with three hits far enough apart that each needs scrolling,
    // page 1 with one.
    std::string first = "mark first";
    for (int line = 1; line < 36; ++line) {
        first += "\nline " + std::to_string(line);
        if (line == 22) first += " mark";
    }
    first += " mark";
    const std::string pdf = pdf_test::WriteTextPdf("step-modes.pdf", {first, "mark on the next page"});
    const pdf_test::Run found = RunView({"find", pdf, "mark", "--units", "words"});
    ASSERT_EQ(found.status, 0) << found.err;
    const std::string file = pdf_test::WriteFile("step-modes.xml", found.out);

    for (const char* mode : {"page", "page-only"}) {
        SCOPED_TRACE(mode);
        const pdf_test::Run run =
            RunView({"open", pdf, file, "--step-mode", mode, "--press", "next", "--press", "prev", "--json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const json report = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << run.out;
        ASSERT_EQ(report["presses"].size(), 2u);
        EXPECT_EQ(report["presses"][0]["current"], Current(1, 0, 1, 1));
        EXPECT_EQ(report["presses"][1]["current"], Current(0, 0, 3, 0));
    }
}

}  // namespace
