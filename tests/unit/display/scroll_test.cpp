// Scrolling a selection into view: the decision and the point scrolled to,
// on device boxes directly and through the reference viewer's page view,
// and, over many documents, zooms and positions, that a selection that fits
// ends up inside the aperture.
#include <cstdint>
#include <limits>

#include "display_support.h"

namespace lumiver::test {
namespace {

constexpr DeviceRect kAperture = {0, 0, 500, 400};

// A device box written (left, top, right, bottom), as the viewer's page view
// would give it: x0 the left, y1 the top.
FixedRect Box(double left, double top, double right, double bottom) {
    auto fixed = [](double v) { return static_cast<Fixed>(v * 65536.0); };
    return {fixed(left), fixed(bottom), fixed(right), fixed(top)};
}

struct ScrollCase {
    const char* what;
    FixedRect box;
    bool scrolls;
    std::int16_t x, y;
};

TEST(ScrollTarget, CentresWhatFitsAndPlacesWhatDoesNotTenUnitsIn) {
    const ScrollCase cases[] = {
        {"inside", Box(100, 50, 200, 70), false, 0, 0},
        {"below: centred", Box(100, 450, 200, 470), true, 100 - 200, 450 - 190},
        {"wider than the aperture", Box(-50, 50, 550, 70), true, -50 - 10, 50 - 190},
        {"top on the aperture's top", Box(100, 0, 200, 20), true, 100 - 200, 0 - 190},
        {"left on the aperture's left", Box(0, 50, 100, 70), true, 0 - 200, 50 - 190},
        {"right on the aperture's right", Box(400, 50, 500, 70), true, 400 - 200, 50 - 190},
        {"bottom on the aperture's bottom", Box(100, 380, 200, 400), true, 100 - 200, 380 - 190},
        {"taller than the aperture", Box(100, 100, 200, 600), true, 100 - 200, 100 - 10},
        // Left and top round down, right and bottom up; halving truncates:
        // width 101 (from -1 to 100) leaves 399 / 2 = 199 on the left.
        {"fractions", Box(-0.5, 50.25, 99.5, 69.75), true, -1 - 199, 50 - 190},
        // Beyond what 16-bit differences hold: 40000 wide does not fit.
        {"wider than 16 bits", Box(-20000, 50, 20000, 70), true, -20010, -140},
        // The point scrolled to lies below -32768: held there, not wrapped.
        {"a target below the 16-bit range", Box(-32760, 50, -32660, 70), true,
         std::numeric_limits<std::int16_t>::min(), -140},
    };
    for (const ScrollCase& c : cases) {
        std::int16_t x = 1234;
        std::int16_t y = 1234;
        EXPECT_EQ(HighlightsScrollTarget(kAperture, c.box, &x, &y), c.scrolls ? 1 : 0) << c.what;
        if (!c.scrolls) continue;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

TEST(ScrollTarget, ARightEdgeAtTheTopOfTheFixedRangeRoundsWithoutOverflow) {
    FixedRect box = Box(32000, 50, 0, 70);
    box.x1 = std::numeric_limits<Fixed>::max();
    std::int16_t x = 0;
    std::int16_t y = 0;
    ASSERT_EQ(HighlightsScrollTarget(kAperture, box, &x, &y), 1);
    EXPECT_EQ(x, 32000 - 10) << "767 wide: more than the aperture";
    EXPECT_EQ(y, -140);
}

class Scroll : public DisplayTest {
protected:
    // The selection of `words` on `page` of `document`, the page released.
    TextSelection Select(Document of, std::int32_t page, std::vector<HitRange> ranges) {
        Page acquired = orvhost::entries::DocModelAcquirePage(of, page);
        TextSelection selection = orvhost::entries::DocModelCreateWordSelection(
            acquired, ranges.data(), static_cast<std::uint32_t>(ranges.size()), 2);
        orvhost::entries::DocModelReleasePage(acquired);
        return selection;
    }
};

TEST_F(Scroll, ThroughThePageViewTheBoxesScrollAsTheirDeviceBoxesSay) {
    // A ten-character word on page 0 and a sixty-character one on page 1,
    // each at device (100, 100) on a page seen at zoom 1 from its top left.
    orvhost::SyntheticDocument d;
    d.pages = {"aaaaaaaaaa", std::string(60, 'b')};
    d.pageWidth = 900;
    d.margin = 100;
    d.charWidth = 10;
    d.charHeight = 20;
    Document wide = host.documents().open(d);
    DocView on = host.views().open(wide);
    orvhost::PageViewRecord& record = host.views().pageView(on);
    const TextSelection narrow = Select(wide, 0, {{0, 1}});
    const TextSelection broad = Select(wide, 1, {{0, 1}});

    const struct {
        const char* what;
        TextSelection selection;
        std::int32_t originX, originY;  // where the page's top left is put
        bool scrolls;
        std::int16_t x, y;
    } cases[] = {
        {"(100, 50, 200, 70)", narrow, 0, -50, false, 0, 0},
        {"(100, 450, 200, 470)", narrow, 0, 350, true, -100, 260},
        {"(-50, 50, 550, 70)", broad, -150, -50, true, -60, -140},
        {"(100, 0, 200, 20)", narrow, 0, -100, true, -100, -190},
    };
    for (const auto& c : cases) {
        const std::int32_t page = c.selection == narrow ? 0 : 1;
        ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &orvhost::entries::ViewerPageViewGoToPage, record.handle(), page));
        record.setOrigin(c.originX, c.originY);
        record.clearRecord();
        ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &HighlightsScrollIntoView, record.handle(), c.selection))
            << c.what;
        EXPECT_EQ(record.bracketsOpened(), 1u) << c.what;
        if (!c.scrolls) {
            EXPECT_TRUE(record.scrolls().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(record.scrolls().size(), 1u) << c.what;
        EXPECT_EQ(record.scrolls()[0], std::make_pair(c.x, c.y)) << c.what;
    }
}

TEST_F(Scroll, TheSelectionsPageIsShownBeforeItsPlaceIsRead) {
    // Word 401, below the aperture of a page shown from its top.
    const TextSelection selection = Select(document, 6, {{400, 1}});
    const std::int32_t top = 792 - Made(selection)->bounds.y1 / kFixedOne;
    pageView.setOrigin(0, -5000);  // far from anything, on page 0
    ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &HighlightsScrollIntoView, pageView.handle(), selection));
    EXPECT_EQ(pageView.page(), 6);
    // Centred from where the new page puts it, 10 units high.
    ASSERT_EQ(pageView.scrolls().size(), 1u);
    EXPECT_EQ(pageView.scrolls()[0].second, top - (400 - 10) / 2);
}

// A small generator of its own, so that every build sees the same cases.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

TEST_F(Scroll, ASelectionThatFitsLiesInsideTheApertureAfterTheScroll) {
    Lcg random{20240611u};
    int fitted = 0;
    int scrolled = 0;
    for (int round = 0; round < 400; ++round) {
        const std::int32_t left = static_cast<std::int32_t>(random.next(200)) - 100;
        const std::int32_t top = static_cast<std::int32_t>(random.next(200)) - 100;
        const DeviceRect aperture{left, top, left + 100 + static_cast<std::int32_t>(random.next(800)),
                                  top + 100 + static_cast<std::int32_t>(random.next(800))};
        pageView.setAperture(aperture);
        pageView.setZoom(static_cast<Fixed>(kFixedOne / 4 + random.next(4 * kFixedOne)));
        pageView.setOrigin(aperture.left - static_cast<std::int32_t>(random.next(1500)),
                           aperture.top - static_cast<std::int32_t>(random.next(2500)));
        const std::uint16_t first = static_cast<std::uint16_t>(random.next(600));
        const std::uint16_t count = static_cast<std::uint16_t>(1 + random.next(30));
        const TextSelection selection = Select(document, 0, {{first, count}});
        ASSERT_NE(selection, nullptr);
        const FixedRect bounds = Made(selection)->bounds;
        const DeviceRect before = pageView.toDevice(bounds);

        pageView.clearRecord();
        ASSERT_TRUE(orvhost::CallPluginVoid(host.kernel(), &HighlightsScrollIntoView, pageView.handle(), selection));
        const DeviceRect after = pageView.toDevice(bounds);
        scrolled += !pageView.scrolls().empty();

        const bool fits = after.right - after.left < aperture.right - aperture.left &&
                          after.bottom - after.top < aperture.bottom - aperture.top;
        const bool wasInside = before.left > aperture.left && before.right < aperture.right &&
                               before.top > aperture.top && before.bottom < aperture.bottom;
        if (wasInside) {
            EXPECT_TRUE(pageView.scrolls().empty()) << "round " << round << ": already visible";
        }
        if (!fits) continue;
        ++fitted;
        EXPECT_GE(after.left, aperture.left) << "round " << round;
        EXPECT_LE(after.right, aperture.right) << "round " << round;
        EXPECT_GE(after.top, aperture.top) << "round " << round;
        EXPECT_LE(after.bottom, aperture.bottom) << "round " << round;
    }
    // The cases reach both sides of the property.
    EXPECT_GT(fitted, 100);
    EXPECT_GT(scrolled, 100);
    EXPECT_LT(scrolled, 400);
}

}  // namespace
}  // namespace lumiver::test
