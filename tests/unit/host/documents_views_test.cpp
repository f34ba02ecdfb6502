// The reference viewer's document model and views, as the display relies on
// them: layout, page counting, selections clipped to the page, bounds, and
// the page view's matrix, scrolling, brackets and records.
#include <vector>

#include "host/model/documents.h"
#include "host/model/views.h"
#include "lumiver_test.h"

namespace {

using namespace orvanne;
using namespace orvhost::entries;
using lumiver_test::HostTest;
using orvhost::kErrorNoSuchPage;
using orvhost::kErrorNoWordFinder;

// Page coordinates are compared in Fixed, so P(72) is 72 times kFixedOne. Scroll positions and
// DeviceRect edges below are plain integers and must not go through it.
constexpr Fixed P(int points) { return points * kFixedOne; }

// Transforms in place: the rectangle is both source and destination, so the caller's corners are
// gone afterwards.
void TransformRect(FixedRect& rect, const FixedMatrix& matrix) {
    UtilityTransformRect(&rect, &matrix, &rect);
}

// Each test starts with page 0 acquired once. Anything a test acquires beyond that it has to
// release itself, or the count in TearDown is not zero.
class Model : public HostTest {
protected:
    // Two lines on page 0 of a page 30 points wide inside the margins
    // (5 cells): "abc" and "de" do not fit one line, "de" and "fg" do.
    Document document = host.documents().open(orvhost::SyntheticDocument{
        .pages = {"abc de fg", "one two three"}, .pageWidth = 72 * 2 + 30});
    // Must stay declared after document: members are initialised in declaration order, and
    // AcquirePage reads document.
    Page page = AcquirePage(0);

    // Goes through CallPlugin so that a raised error comes back as an empty optional, turned into
    // null here, while the error code stays readable in escapedFailures(). It acquires from the
    // fixture's document only.
    Page AcquirePage(std::int32_t number) {
        std::optional<Page> acquired = orvhost::CallPlugin(host.kernel(), &DocModelAcquirePage, document, number);
        return acquired.value_or(nullptr);
    }
    // Releases whatever page holds at that moment, so a test that gives up the fixture's page must
    // leave another acquired one in its place. The count covers all open documents.
    void TearDown() override {
        DocModelReleasePage(page);
        EXPECT_EQ(host.documents().acquiredPages(), 0u);
        HostTest::TearDown();
    }
};

// With 5 cells to a line, "abc", a gap and "de" need 3 + 1 + 2 = 6 and wrap, while "de", a gap and
// "fg" need 2 + 1 + 2 = 5 and just fit.
TEST_F(Model, LaysWordsOutInCellsAndWrapsBeforeTheRightMargin) {
    const orvhost::PageLayout& layout = host.documents().get(document).source().page(0);
    ASSERT_EQ(layout.words.size(), 3u);
    EXPECT_EQ(layout.height, P(792));
    // Cells of 6 x 10 points from (72, 720) down; lines 12 points apart.
    const FixedRect a = layout.words[0].chars[0];
    EXPECT_EQ(a.x0, P(72));
    // Page space has y growing upwards, so y0 is the bottom of the box and y1 its top.
    EXPECT_EQ(a.y0, P(710));
    EXPECT_EQ(a.x1, P(78));
    EXPECT_EQ(a.y1, P(720));
    const FixedRect d = layout.words[1].chars[0];
    EXPECT_EQ(d.x0, P(72)) << "\"de\" wrapped";
    // One line down from the first: 720 - 12 = 708.
    EXPECT_EQ(d.y1, P(708));
    const FixedRect f = layout.words[2].chars[0];
    // Two cells for "de" and one for the gap, 3 * 6 = 18 points from the margin.
    EXPECT_EQ(f.x0, P(72 + 18)) << "\"fg\" one empty cell after \"de\"";
    EXPECT_EQ(f.y1, P(708));
}

TEST_F(Model, CountsAcquiredPagesAndRaisesForPagesItDoesNotHave) {
    Page again = AcquirePage(0);
    EXPECT_EQ(again, page);
    // One count is the fixture's, the other is from this test; both acquisitions share one handle.
    EXPECT_EQ(host.documents().get(document).acquiredCount(0), 2u);
    DocModelReleasePage(again);
    EXPECT_EQ(host.documents().acquiredPages(), 1u);

    // The nearest numbers outside the two pages, 0 and 1. Failures pile up from one round to the
    // next, hence back() below.
    for (std::int32_t number : {-1, 2}) {
        EXPECT_EQ(AcquirePage(number), nullptr) << number;
        ASSERT_FALSE(host.kernel().escapedFailures().empty());
        EXPECT_EQ(host.kernel().escapedFailures().back(), kErrorNoSuchPage);
    }
    EXPECT_TRUE(host.violations().empty()) << "a missing page is a failure, not a misuse";

    // Page 1 is held by nobody else, so its second release has no count left to take. Page 0 would
    // not do here, as the fixture still holds it.
    Page other = AcquirePage(1);
    DocModelReleasePage(other);
    DocModelReleasePage(other);
    EXPECT_EQ(host.violations().lines().size(), 1u) << "released once too often";
    host.violations().clear();
}

TEST_F(Model, SelectsRangesClippedToThePage) {
    // Ranges are {position, length}, counted in words or in characters depending on the flag.
    // Characters skip the separators, so "abc de fg" has indices 0 to 6 and {2, 3} covers c, d and
    // e. Text comes out in page order even when the range for word 2 is given before the one for
    // words 0 and 1.
    const struct {
        const char* what;
        bool words;
        std::vector<HitRange> ranges;
        const char* text;  // null: no selection
    } cases[] = {
        {"one word", true, {{1, 1}}, "de"},
        {"two ranges, one overlapping, out of order", true, {{2, 1}, {0, 2}}, "abc de fg"},
        {"a range running past the last word", true, {{1, 40}}, "de fg"},
        {"a range starting past the last word", true, {{3, 1}}, nullptr},
        {"lengths of zero", true, {{0, 0}, {1, 0}}, nullptr},
        {"no ranges", true, {}, nullptr},
        {"characters across words, without separators", false, {{2, 3}}, "cde"},
        {"characters past the last one", false, {{6, 9}}, "g"},
        {"characters starting past the last one", false, {{7, 1}}, nullptr},
    };
    for (const auto& c : cases) {
        // Makes the empty case pass a null pointer with a count of 0, whatever data() returns for
        // an empty vector.
        const HitRange* ranges = c.ranges.empty() ? nullptr : c.ranges.data();
        auto count = static_cast<std::uint32_t>(c.ranges.size());
        TextSelection made = c.words ? DocModelCreateWordSelection(page, ranges, count, 2)
                                     : DocModelCreateCharSelection(page, ranges, count);
        if (c.text == nullptr) {
            EXPECT_EQ(made, nullptr) << c.what;
            continue;
        }
        const orvhost::Selection* selection = host.documents().findSelection(made);
        ASSERT_NE(selection, nullptr) << c.what;
        EXPECT_EQ(selection->text(), c.text) << c.what;
        EXPECT_EQ(selection->page, 0) << c.what;
        // Only word selections carry the version they were made with; character selections report
        // 0.
        EXPECT_EQ(selection->wordFinderVersion, c.words ? 2 : 0) << c.what;
        // The ranges are kept as they were passed, in the same order and unclipped: {1, 40} still
        // has length 40, although the text stops at the last word.
        ASSERT_EQ(selection->ranges.size(), c.ranges.size()) << c.what;
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ(selection->ranges[i].position, c.ranges[i].position) << c.what;
            EXPECT_EQ(selection->ranges[i].length, c.ranges[i].length) << c.what;
        }
    }
}

// The code units are numbered c 0, a 1, f 2, é 3, the pair 4 and 5, x 6. So {2, 5} runs from f to
// x, and {4, 1} takes the first half of the pair, which reads back as the replacement character
// U+FFFD.
TEST_F(Model, CountsCharactersInUtf16CodeUnits) {
    // "é" is one code unit and two bytes; the magnifier beyond the BMP is a
    // pair of code units, so it takes two cells.
    Document text = host.documents().open(
        orvhost::SyntheticDocument{.pages = {"caf\xC3\xA9 \xF0\x9F\x94\x8Dx"}});
    // Acquired directly because AcquirePage would take the page from the fixture's document. The
    // release at the end of the test keeps the count in TearDown right.
    std::optional<Page> acquired = orvhost::CallPlugin(host.kernel(), &DocModelAcquirePage, text, 0);
    ASSERT_TRUE(acquired.has_value());
    const orvhost::PageLayout& layout = host.documents().get(text).source().page(0);
    EXPECT_EQ(layout.words[0].chars.size(), 4u);
    EXPECT_EQ(layout.words[1].chars.size(), 3u);
    const struct {
        HitRange range;
        const char* text;
    } cases[] = {
        {{3, 1}, "\xC3\xA9"},
        {{2, 5}, "f\xC3\xA9\xF0\x9F\x94\x8Dx"},
        // Half a pair selected is no character of its own.
        {{4, 1}, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        TextSelection made = DocModelCreateCharSelection(*acquired, &c.range, 1);
        const orvhost::Selection* selection = host.documents().findSelection(made);
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->text(), c.text) << c.range.position;
    }
    DocModelReleasePage(*acquired);
}

TEST_F(Model, BoundsAreLeftBottomRightTopOfTheSelectedBoxes) {
    // "abc" on the first line, "de" below it.
    const HitRange ranges[] = {{0, 2}};
    TextSelection selection = DocModelCreateWordSelection(page, ranges, 1, 1);
    FixedRect bounds{};
    DocModelSelectionGetBounds(selection, &bounds);
    // The union of two boxes: "abc" spans x 72 to 90 and y 710 to 720, "de" x 72 to 84 and y 698
    // to 708. The right edge therefore comes from the first line and the bottom from the second.
    EXPECT_EQ(bounds.x0, P(72));
    EXPECT_EQ(bounds.y0, P(698));
    EXPECT_EQ(bounds.x1, P(90));
    EXPECT_EQ(bounds.y1, P(720));
    EXPECT_EQ(DocModelSelectionGetPage(selection), 0);
}

// Version 7 raises, where the other tests get selections with versions 1 and 2. The raise leaves
// the optional empty, which differs from the null selection returned when nothing is selected.
TEST_F(Model, WordRangesNeedAWordFinderTheDocumentCanMake) {
    const HitRange ranges[] = {{0, 1}};
    std::optional<TextSelection> made =
        orvhost::CallPlugin(host.kernel(), &DocModelCreateWordSelection, page, &ranges[0], 1u, std::uint16_t{7});
    EXPECT_FALSE(made.has_value());
    EXPECT_EQ(host.kernel().escapedFailures(), std::vector<ErrorCode>{kErrorNoWordFinder});
}

TEST_F(Model, SelectionsGoWithTheirDocument) {
    const HitRange ranges[] = {{0, 1}};
    TextSelection selection = DocModelCreateCharSelection(page, ranges, 1);
    ASSERT_NE(host.documents().findSelection(selection), nullptr);
    // The page is released before its document closes, and the pointer is then cleared because it
    // no longer names a page.
    DocModelReleasePage(page);
    host.documents().close(document);
    page = nullptr;
    EXPECT_EQ(host.documents().findSelection(selection), nullptr);
    // Looking up a stale selection on the host gives null quietly, but using it through a plug-in
    // entry is recorded as a violation.
    EXPECT_FALSE(orvhost::CallPlugin(host.kernel(), &DocModelSelectionGetPage, selection).has_value());
    EXPECT_EQ(host.violations().lines().size(), 1u);
    host.violations().clear();
    // TearDown releases page unconditionally, so it needs a live document and an acquired page
    // again.
    document = host.documents().open(orvhost::SyntheticDocument{.pages = {"x"}});
    page = AcquirePage(0);
}

// The members build on each other in declaration order: document, view, page view, record. Tests
// act through pageView as the plug-in does and read the outcome from record, a reference into the
// host's views rather than a copy.
class Views : public HostTest {
protected:
    Document document =
        host.documents().open(orvhost::SyntheticDocument{.pages = {"alpha beta", "gamma"}});
    DocView view = host.views().open(document);
    PageView pageView = ViewerGetPageView(view);
    orvhost::PageViewRecord& record = host.views().pageView(view);
};

TEST_F(Views, MapPageSpaceToDeviceWithZoomAndScroll) {
    EXPECT_EQ(ViewerDocViewGetDocument(view), document);
    EXPECT_EQ(ViewerPageViewGetDocView(pageView), view);
    record.setZoom(2 * kFixedOne);
    FixedMatrix m{};
    ViewerPageViewGetPageToDeviceMatrix(pageView, &m);
    // The page's top left corner at the aperture's top left, y down.
    FixedRect corners{0, P(792), P(10), P(782)};
    TransformRect(corners, m);
    EXPECT_EQ(corners.x0, 0);
    EXPECT_EQ(corners.y0, 0);
    EXPECT_EQ(corners.x1, P(20));
    EXPECT_EQ(corners.y1, P(20));

    // What lies at (300, 700) now comes to the aperture's top left.
    ViewerPageViewScrollTo(pageView, 300, 700);
    ViewerPageViewGetPageToDeviceMatrix(pageView, &m);
    // A rectangle of no size stands for a point. Scrolling is in device units, so at zoom 2 the
    // position (300, 700) is 150 points right and 350 points down from the page top at 792.
    FixedRect point{P(150), P(792 - 350), P(150), P(792 - 350)};
    TransformRect(point, m);
    EXPECT_EQ(point.x0, 0);
    EXPECT_EQ(point.y0, 0);
}

TEST_F(Views, AnotherPageIsShownFromItsTopTheSamePageKeepsItsScroll) {
    ViewerPageViewScrollTo(pageView, 0, 100);
    ViewerPageViewGoToPage(pageView, 0);
    // The origin is the scroll position negated, so scrolling down by 100 gives -100, and going to
    // the page already shown leaves it alone.
    EXPECT_EQ(record.origin().second, -100);
    ViewerPageViewGoToPage(pageView, 1);
    EXPECT_EQ(ViewerPageViewGetPageNumber(pageView), 1);
    EXPECT_EQ(record.origin().second, 0);
    EXPECT_FALSE(orvhost::CallPluginVoid(host.kernel(), &ViewerPageViewGoToPage, pageView, 2));
    EXPECT_EQ(host.kernel().escapedFailures(), std::vector<ErrorCode>{kErrorNoSuchPage});
    // The failed request for page 2 leaves no entry.
    EXPECT_EQ(record.pagesShown(), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(Views, RecordWhatWasDrawnInWhichColourAndWhatInvalidated) {
    Page page = DocModelAcquirePage(document, 0);
    const HitRange ranges[] = {{1, 1}};
    TextSelection beta = DocModelCreateWordSelection(page, ranges, 1, 2);
    // The selection stays usable for drawing and invalidating after the page it was made from is
    // released.
    DocModelReleasePage(page);

    const ViewerColor red{1, 0, {kFixedOne, 0, 0, 0}};
    ViewerColor saved{};
    ViewerPageViewGetColor(pageView, &saved);
    ViewerPageViewSetColor(pageView, &red);
    ViewerPageViewDrawSelection(pageView, beta);
    ViewerPageViewSetColor(pageView, &saved);
    ViewerPageViewInvalidateSelection(pageView, beta);
    ViewerPageViewInvalidateArea(pageView, nullptr);

    ASSERT_EQ(record.drawn().size(), 1u);
    // The drawing keeps the colour in force when it was made; by now the view's own colour has
    // been put back.
    EXPECT_EQ(record.drawn()[0].color.values[0], kFixedOne);
    EXPECT_EQ(record.color().values[0], orvhost::kDefaultPageViewColor.values[0]);
    ASSERT_EQ(record.invalidated().size(), 2u);
    // "beta" is the second word: cells 6 to 9 of the first line.
    const DeviceRect area = record.invalidated()[0].area;
    // "alpha" and the gap fill 6 cells, so "beta" starts at 6 * 6 = 36 and ends at 10 * 6 = 60
    // past the margin. Vertically, 792 - 720 = 72 and 792 - 710 = 82.
    EXPECT_EQ(area.left, 72 + 36);
    EXPECT_EQ(area.top, 72);
    EXPECT_EQ(area.right, 72 + 60);
    EXPECT_EQ(area.bottom, 82);
    // A null area invalidates the whole view.
    EXPECT_TRUE(record.invalidated()[1].wholeView);
}

TEST_F(Views, UpdateBracketsMustBalance) {
    ViewerPageViewBeginUpdate(pageView);
    // A null page view opens no bracket and is no misuse: the count stays at 1, and the matching
    // end below changes nothing either.
    ViewerPageViewBeginUpdate(nullptr);
    EXPECT_EQ(host.views().openBrackets(), 1);
    ViewerPageViewEndUpdate(nullptr);
    ViewerPageViewEndUpdate(pageView);
    EXPECT_EQ(host.views().openBrackets(), 0);
    EXPECT_TRUE(host.violations().empty());
    ViewerPageViewEndUpdate(pageView);
    EXPECT_EQ(host.violations().lines().size(), 1u);
    host.violations().clear();
}

TEST_F(Views, AViewWithoutAPageViewHasNone) {
    DocView bare = host.views().open(document, false);
    // Null is the ordinary answer for a view opened without a page view, whereas an unknown view
    // yields no value and a violation.
    EXPECT_EQ(ViewerGetPageView(bare), nullptr);
    EXPECT_FALSE(orvhost::CallPlugin(host.kernel(), &ViewerGetPageView, DocView{}).has_value())
        << "a view the viewer did not make";
    EXPECT_EQ(host.violations().lines().size(), 1u);
    host.violations().clear();
}

}  // namespace
