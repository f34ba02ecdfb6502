// Pictures of PDF pages with the selections the plug-in drew painted over
// them in their colours.
#include <gtest/gtest.h>

#include "host/pdf/page_picture.h"
#include "picture_support.h"
#include "pdf_support.h"

namespace {

using namespace orvanne;
using orvhost::PaintedSelection;
using pdf_test::Picture;
using pdf_test::Tinted;

struct PixelBox {
    int left, top, right, bottom;
};

// The pixels a page-space box covers at `dpi` on a page `height` points high.
PixelBox ToPixels(const FixedRect& box, double dpi, double height) {
    const double scale = dpi / 72.0 / kFixedOne;
    return {static_cast<int>(box.x0 * scale), static_cast<int>((height * kFixedOne - box.y1) * scale),
            static_cast<int>(box.x1 * scale), static_cast<int>((height * kFixedOne - box.y0) * scale)};
}

TEST(PagePicture, PaintsSelectionsInTheirColourAndNothingElse) {
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document =
        orvhost::PdfDocument::Open(pdf_test::WriteTextPdf("page.pdf", {"marked plain words\nplain"}), &error);
    ASSERT_NE(document, nullptr) << error;
    const orvhost::PageLayout& page = document->page(0);
    ASSERT_EQ(page.words.size(), 4u);

    const double dpi = 72;
    PaintedSelection marked{page.words[0].chars, 255, 255, 0};
    const std::string painted = pdf_test::TestFolder() + "/painted.png";
    const std::string bare = pdf_test::TestFolder() + "/bare.png";
    ASSERT_TRUE(orvhost::WritePagePicture(*document, 0, dpi, {marked}, painted, &error)) << error;
    ASSERT_TRUE(orvhost::WritePagePicture(*document, 0, dpi, {}, bare, &error)) << error;

    const Picture withHits = pdf_test::ReadPng(painted);
    const Picture without = pdf_test::ReadPng(bare);
    ASSERT_EQ(withHits.width, 612);
    ASSERT_EQ(withHits.height, 792);
    // Inside the word's box every pixel is yellow over paper or text: red
    // and green above blue.
    const PixelBox word = ToPixels(page.words[0].chars.front(), dpi, 792);
    const PixelBox last = ToPixels(page.words[0].chars.back(), dpi, 792);
    int tinted = 0;
    for (int y = word.top + 1; y < word.bottom - 1; ++y) {
        for (int x = word.left + 1; x < last.right - 1; ++x) {
            const pdf_test::Pixel& p = withHits.at(x, y);
            EXPECT_GT(p.red, p.blue) << x << "," << y;
            EXPECT_EQ(p.red, p.green) << x << "," << y;
            tinted += Tinted(p);
        }
    }
    EXPECT_GT(tinted, 0);
    // The paper under the highlight: white under 40 % yellow.
    const pdf_test::Pixel& paper = withHits.at(word.left + 1, word.top + 1);
    EXPECT_EQ(paper.red, 255);
    EXPECT_NEAR(paper.blue, 153, 2);
    // The other words, and the picture without selections, are not tinted.
    const PixelBox plain = ToPixels(page.words[1].chars.front(), dpi, 792);
    for (int y = plain.top; y < plain.bottom; ++y) {
        for (int x = plain.left; x < plain.right; ++x) EXPECT_FALSE(Tinted(withHits.at(x, y))) << x << "," << y;
    }
    for (const pdf_test::Pixel& p : without.pixels) ASSERT_FALSE(Tinted(p));
}

TEST(PagePicture, TakesTheColourOfASelectionAsDrawn) {
    const struct {
        ViewerColor color;
        std::uint8_t red, green, blue;
    } cases[] = {
        {{1, 0, {kFixedOne, 0, 0, 0}}, 255, 0, 0},
        {{1, 0, {kFixedOne, kFixedOne / 2, 0, 0}}, 255, 128, 0},
        // Held at the ends of 0 to 1.0.
        {{1, 0, {255 * kFixedOne, -kFixedOne, 0, 0}}, 255, 0, 0},
    };
    for (const auto& c : cases) {
        std::uint8_t red = 1, green = 1, blue = 1;
        orvhost::PaintColorOf(c.color, &red, &green, &blue);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(green, c.green);
        EXPECT_EQ(blue, c.blue);
    }
}

}  // namespace
