// PDF files as documents of the reference viewer: pages, words and
// characters as poppler reads them, selections on them as on any document,
// and the files that are not documents.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/pdf/pdf_document.h"
#include "host/model/utf16.h"
#include "lumiver_test.h"
#include "pdf_support.h"
#include "raw_pdf.h"

namespace {

using namespace orvanne;
using orvhost::PdfDocument;
using orvhost::Selection;

// EXPECT is used because ASSERT needs a function that returns void. A failed open is therefore
// recorded, but null still comes back, so callers check it before going on.
std::unique_ptr<PdfDocument> OpenOrFail(const std::string& path) {
    std::string error;
    std::unique_ptr<PdfDocument> document = PdfDocument::Open(path, &error);
    EXPECT_NE(document, nullptr) << error;
    return document;
}

std::vector<std::string> WordsOf(const orvhost::PageLayout& page) {
    std::vector<std::string> words;
    for (const orvhost::WordLayout& word : page.words) words.push_back(word.text);
    return words;
}

// Touching an edge counts as inside and a box without width or height passes, but swapped corners
// fail. Box and page size are both in fixed-point units, so no scaling is needed.
bool Inside(const FixedRect& box, const orvhost::PageLayout& page) {
    return box.x0 >= 0 && box.y0 >= 0 && box.x0 <= box.x1 && box.y0 <= box.y1 && box.x1 <= page.width &&
           box.y1 <= page.height;
}

TEST(PdfDocument, ReadsEveryPagesWordsInOrderWithABoxPerCharacter) {
    // One entry per page, in page order. The third page has no text and must still be there as a
    // page with no words.
    const std::vector<std::vector<std::string>> expected = {
        {"Search", "hits", "are", "shown", "in", "the", "colour", "of", "the", "file."},
        {"one", "two", "three", "four"},
        {},
        {"café", "naïve", "déjà-vu"},
    };
    std::unique_ptr<PdfDocument> document = OpenOrFail(pdf_test::WriteTextPdf(
        "known.pdf", {"Search hits are shown\nin the colour of the file.", "one two\nthree four", "",
                      "café naïve déjà-vu"}));
    ASSERT_NE(document, nullptr);
    // Stops here on a wrong count, as the loop below indexes the four entries of `expected` by
    // page number.
    ASSERT_EQ(document->pageCount(), 4);
    for (std::int32_t number = 0; number < document->pageCount(); ++number) {
        const orvhost::PageLayout& page = document->page(number);
        SCOPED_TRACE("page " + std::to_string(number));
        EXPECT_EQ(page.width, 612 * kFixedOne);
        EXPECT_EQ(page.height, 792 * kFixedOne);
        EXPECT_EQ(page.rotation, 0);
        EXPECT_EQ(WordsOf(page), expected[static_cast<std::size_t>(number)]);
        for (const orvhost::WordLayout& word : page.words) {
            // Boxes are counted per UTF-16 unit, not per byte: "café" takes five bytes in UTF-8
            // but needs four boxes.
            EXPECT_EQ(word.chars.size(), orvhost::Utf16FromUtf8(word.text).size()) << word.text;
            for (const FixedRect& box : word.chars) EXPECT_TRUE(Inside(box, page)) << word.text;
        }
    }
    // Reading order: the second line lies below the first, left to right on each.
    const orvhost::PageLayout& first = document->page(0);
    EXPECT_LT(first.words[0].chars[0].x0, first.words[1].chars[0].x0);
    // y grows upwards, so the bottom edge of "shown" (word 3) must lie above the top edge of "in"
    // (word 4).
    EXPECT_GT(first.words[3].chars[0].y0, first.words[4].chars[0].y1) << "\"in\" starts the second line";
}

TEST(PdfDocument, GivesTurnedAndCroppedPagesTheirSizeAsShown) {
    // Text at (60, 50) and (100, 150) of a page 300 wide and 200 high.
    const struct {
        // Extra entries for the page's dictionary. The crop box runs from 50 to 200 across and 20
        // to 100 up, which gives 150 by 80; "World" at height 150 falls outside it.
        const char* pageExtra;
        // Size in points after cropping and turning, so a quarter turn swaps 300 and 200. The
        // rotation is expected within 0 to 270, which makes -90 come out as 270.
        int width, height, rotation;
        // The order matters and is not simply top to bottom as shown: turned by 180, "Hello"
        // stands higher, yet "World" comes first.
        std::vector<std::string> words;
    } cases[] = {
        {"", 300, 200, 0, {"World", "Hello"}},
        {"/Rotate 90", 200, 300, 90, {"Hello", "World"}},
        {"/Rotate 180", 300, 200, 180, {"World", "Hello"}},
        {"/Rotate 270", 200, 300, 270, {"Hello", "World"}},
        {"/Rotate -90", 200, 300, 270, {"Hello", "World"}},
        // Only what lies in the crop box is on the page.
        {"/CropBox [50 20 200 100]", 150, 80, 0, {"Hello"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageExtra);
        std::unique_ptr<PdfDocument> document = OpenOrFail(pdf_test::WriteFile(
            "page.pdf", pdf_test::OnePagePdf(300, 200, {{60, 50, "Hello"}, {100, 150, "World"}}, c.pageExtra)));
        ASSERT_NE(document, nullptr);
        const orvhost::PageLayout& page = document->page(0);
        EXPECT_EQ(page.width, c.width * kFixedOne);
        EXPECT_EQ(page.height, c.height * kFixedOne);
        EXPECT_EQ(page.rotation, c.rotation);
        EXPECT_EQ(WordsOf(page), c.words);
        for (const orvhost::WordLayout& word : page.words) {
            for (const FixedRect& box : word.chars) EXPECT_TRUE(Inside(box, page)) << word.text;
        }
    }
}

TEST(PdfDocument, PlacesTextWhereThePageShowsIt) {
    // "Hello" at (60, 50): in page space its baseline is 50 up from the
    // bottom and it starts 60 from the left; shown turned a quarter
    // clockwise, it runs down the page from 60 below the top.
    std::unique_ptr<PdfDocument> upright =
        OpenOrFail(pdf_test::WriteFile("upright.pdf", pdf_test::OnePagePdf(300, 200, {{60, 50, "Hello"}})));
    std::unique_ptr<PdfDocument> turned = OpenOrFail(
        pdf_test::WriteFile("turned.pdf", pdf_test::OnePagePdf(300, 200, {{60, 50, "Hello"}}, "/Rotate 90")));
    ASSERT_TRUE(upright && turned);
    const FixedRect h = upright->page(0).words.at(0).chars.at(0);
    EXPECT_EQ(h.x0, 60 * kFixedOne);
    // The box spans the height around the baseline, so it reaches both below and above 50.
    EXPECT_LT(h.y0, 50 * kFixedOne);
    EXPECT_GT(h.y1, 50 * kFixedOne);
    const FixedRect turnedH = turned->page(0).words.at(0).chars.at(0);
    // y counts from the bottom, so 60 below the top of a page now 300 high is 240.
    EXPECT_EQ(turnedH.y1, (300 - 60) * kFixedOne);
    // The baseline now runs down the page at x = 50, and the box has to lie across it sideways.
    EXPECT_LT(turnedH.x0, 50 * kFixedOne);
    EXPECT_GT(turnedH.x1, 50 * kFixedOne);
}

// Puts a PDF into the host's documents and selects on its first page through the host's calls.
// Open has to come before Select, which works on the page acquired there.
class PdfSelections : public lumiver_test::HostTest {
protected:
    Document document = nullptr;
    // Stays null until a page is acquired, which tells TearDown whether there is one to release.
    Page page = nullptr;

    // A failed ASSERT leaves only this function, not the test that called it.
    void Open(const std::vector<std::string>& pages) {
        std::unique_ptr<PdfDocument> pdf = OpenOrFail(pdf_test::WriteTextPdf("selections.pdf", pages));
        ASSERT_NE(pdf, nullptr);
        document = host.documents().open(std::move(pdf), {1, 2});
        ASSERT_EQ(host.documents().acquire(document, 0, &page), 0);
    }
    // Failure to select is recorded without stopping, so the result may be null and tests check it
    // before reading from it.
    Selection* Select(Selection::Unit unit, std::vector<HitRange> ranges) {
        TextSelection selection = nullptr;
        EXPECT_EQ(host.documents().select(page, unit, ranges.data(), static_cast<std::uint32_t>(ranges.size()),
                                          2, &selection),
                  0);
        return host.documents().findSelection(selection);
    }
    void TearDown() override {
        // The release goes through the host, so it comes before the base class's teardown.
        if (page != nullptr) host.documents().release(page);
        HostTest::TearDown();
    }
};

TEST_F(PdfSelections, AWordSelectionAndACharacterSelectionOfTheSameTextHaveTheSameBounds) {
    Open({"alpha beta gamma\ndelta epsilon"});
    // "beta gamma delta": words 1 to 3, characters 5 to 18, across a line break.
    Selection* words = Select(Selection::Unit::kWords, {{1, 3}});
    // A range is a start and a count. Spaces and line breaks are not counted: "alpha" takes
    // characters 0 to 4, and "beta", "gamma" and "delta" add 4 + 5 + 5 = 14 from 5 on.
    Selection* chars = Select(Selection::Unit::kCharacters, {{5, 14}});
    ASSERT_TRUE(words && chars);
    // Words are joined by one space, also across the line break, while characters are joined with
    // nothing between them.
    EXPECT_EQ(words->text(), "beta gamma delta");
    EXPECT_EQ(chars->text(), "betagammadelta");
    EXPECT_EQ(words->bounds.x0, chars->bounds.x0);
    EXPECT_EQ(words->bounds.y0, chars->bounds.y0);
    EXPECT_EQ(words->bounds.x1, chars->bounds.x1);
    EXPECT_EQ(words->bounds.y1, chars->bounds.y1);
    // One box per character, even when selecting by words; the spaces in the text get none.
    EXPECT_EQ(words->boxes.size(), 14u);
    // A range past the page's end selects what there is of it.
    Selection* tail = Select(Selection::Unit::kCharacters, {{21, 100}});
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->text(), "silon");
}

TEST(PdfFiles, ThatAreNotDocumentsAreRefusedWithTheReason) {
    // Read back whole so that half of it can serve as the truncated case: that half keeps the
    // %PDF- header and so gets past the header check, but loses the end of the file.
    const std::string text = pdf_test::ReadFile(pdf_test::WriteTextPdf("whole.pdf", {"some text"}));
    // The 64 hex digits give /O and /U their 32 bytes. They are filler that comes from no
    // password, so the file cannot be opened without one.
    const std::string encrypted = pdf_test::OnePagePdf(
        300, 200, {{60, 50, "Hello"}}, "",
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" +
            std::string(64, 'A') + "> /P -4 >> /ID [<00112233445566778899AABBCCDDEEFF> "
                                   "<00112233445566778899AABBCCDDEEFF>]");
    // The structure is sound but the page tree is empty, which must be reported differently from
    // damage.
    const std::string noPages = pdf_test::RawPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    const struct {
        const char* name;
        std::string path;
        // Compared as a whole, so a change of wording in the messages has to be made here too.
        const char* reason;
    } cases[] = {
        {"missing", pdf_test::TestFolder() + "/missing.pdf", "no such file"},
        {"folder", pdf_test::TestFolder(), "a folder, not a PDF file"},
        {"empty", pdf_test::WriteFile("empty.pdf", ""), "an empty file, not a PDF file"},
        {"text", pdf_test::WriteFile("notes.txt", "just some notes\n"), "not a PDF file (no %PDF- header)"},
        {"truncated", pdf_test::WriteFile("truncated.pdf", text.substr(0, text.size() / 2)),
         "a damaged PDF file that cannot be read"},
        {"header only", pdf_test::WriteFile("header.pdf", "%PDF-1.4\n%%EOF\n"),
         "a damaged PDF file that cannot be read"},
        {"encrypted", pdf_test::WriteFile("encrypted.pdf", encrypted), "an encrypted PDF file that needs a password"},
        {"no pages", pdf_test::WriteFile("nopages.pdf", noPages), "a PDF file without pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a reason left by the previous one cannot satisfy the check.
        std::string error;
        EXPECT_EQ(PdfDocument::Open(c.path, &error), nullptr);
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
