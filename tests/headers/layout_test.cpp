// The public headers give C and C++ the same records: every size and offset,
// the entry records' members and the constants generated from the lists, as
// a C translation unit and a C++ one measured them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "layout.h"

namespace {

std::map<std::string, unsigned long> Figures(const LayoutFigure* figures) {
    std::map<std::string, unsigned long> out;
    for (const LayoutFigure* figure = figures; figure->name != nullptr; ++figure) {
        EXPECT_TRUE(out.emplace(figure->name, figure->value).second) << "twice: " << figure->name;
    }
    return out;
}

TEST(HeaderLayout, CAndCxxAgreeOnEveryRecordAndConstant) {
    const std::map<std::string, unsigned long> c = Figures(kLayoutOfC);
    const std::map<std::string, unsigned long> cxx = Figures(kLayoutOfCxx);
    EXPECT_EQ(c, cxx);
    // What the 32-bit viewer relies on, read from the C side.
    EXPECT_EQ(c.at("HitRange"), 4u);
    EXPECT_EQ(c.at("ViewerColor"), 20u);
    EXPECT_EQ(c.at("ServiceEntries.HighlightsShowWords"), 21 * sizeof(void (*)()));
    EXPECT_EQ(c.at("ViewerEntries"), 37 * sizeof(void (*)()));
#if ORVANNE_LAYOUT_32
    EXPECT_EQ(c.at("HandshakeRecord"), 24u);
    EXPECT_EQ(c.at("HandshakeRecord.unloadPhase"), 20u);
    EXPECT_EQ(c.at("IconBundle.secondIcon"), 16u);
#endif
}

}  // namespace
