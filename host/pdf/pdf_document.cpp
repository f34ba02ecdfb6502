/*
 * Opening goes from cheap tests of the file to loading it with poppler, then makes every page
 * object and reads every label at once. Sizes and text wait until a page is asked for, and are
 * then kept in a cache that const methods fill and empty. Pages, layouts and, when there are any,
 * labels share one index, the page number from 0.
 */
#include "host/pdf/pdf_document.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "host/model/utf16.h"

namespace orvhost {
namespace {

// Poppler reports what it repairs or cannot read on standard error; a damaged
// file is reported by Open in one line instead.
void QuietPoppler() {
    // A static's initialiser runs once, so the silent error function is installed on the first
    // call and later calls do nothing.
    static const bool quiet = [] {
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
}

// Values beyond the range of Fixed are held at its ends before the cast, which would be undefined
// for them; half a point becomes 32768.
Fixed ToFixed(double points) {
    const double scaled = std::round(points * kFixedOne);
    constexpr double kLow = std::numeric_limits<Fixed>::min();
    constexpr double kHigh = std::numeric_limits<Fixed>::max();
    return static_cast<Fixed>(std::clamp(scaled, kLow, kHigh));
}

// A box of poppler's (top left origin, y down, points) in page space.
FixedRect ToPageSpace(const poppler::rectf& box, double pageHeight) {
    const double left = std::min(box.left(), box.right());
    const double right = std::max(box.left(), box.right());
    const double top = std::min(box.top(), box.bottom());
    const double bottom = std::max(box.top(), box.bottom());
    // Flipping y swaps the roles of the edges: on a page 792 points high, a box from 72 to 84
    // below the top gets y0 = 708 and y1 = 720.
    return {ToFixed(left), ToFixed(pageHeight - bottom), ToFixed(right), ToFixed(pageHeight - top)};
}

int Rotation(poppler::page::orientation_enum orientation) {
    switch (orientation) {
        case poppler::page::landscape:
            return 90;
        case poppler::page::upside_down:
            return 180;
        case poppler::page::seascape:
            return 270;
        default:
            return 0;
    }
}

// Why the file at `path` cannot be a PDF document, or nothing when it may be.
std::optional<std::string> RefuseBeforeReading(const std::string& path) {
    // Passing an error code keeps status from throwing on a path it cannot examine.
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a PDF file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    // A PDF file starts with its header, which readers look for within the
    // first kilobyte.
    std::string start(1024, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the buffer ends the read early; cutting to the count read drops the zero
    // padding, so an empty file shows as an empty string.
    start.resize(static_cast<std::size_t>(in.gcount()));
    if (start.empty()) return "an empty file, not a PDF file";
    if (start.find("%PDF-") == std::string::npos) return "not a PDF file (no %PDF- header)";
    return std::nullopt;
}

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::Open(const std::string& path, std::string* error) {
    QuietPoppler();
    // Returns a null pointer, so each refusal can be a single return statement; callers may pass
    // no place for the reason.
    auto refuse = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (std::optional<std::string> why = RefuseBeforeReading(path)) return refuse(*why);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) return refuse("a damaged PDF file that cannot be read");
    if (document->is_locked()) return refuse("an encrypted PDF file that needs a password");
    if (document->pages() <= 0) return refuse("a PDF file without pages");
    auto opened = std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
    // The constructor keeps a page poppler could not make as null. Refusing the document here is
    // what lets popplerPage dereference its entry without a test.
    for (const auto& page : opened->pages_) {
        if (!page) return refuse("a damaged PDF file: a page cannot be read");
    }
    return opened;
}

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document)
    : document_(std::move(document)) {
    const int count = document_->pages();
    for (int i = 0; i < count; ++i) pages_.emplace_back(document_->create_page(i));
    layouts_.resize(pages_.size());
    // Poppler answers a page's number from 1 where the document labels
    // nothing; labels count only when one of them says something else.
    bool labelled = false;
    for (int i = 0; i < count; ++i) {
        std::string label;
        if (pages_[static_cast<std::size_t>(i)]) {
            const poppler::byte_array utf8 = pages_[static_cast<std::size_t>(i)]->label().to_utf8();
            label.assign(utf8.begin(), utf8.end());
        }
        // One differing label keeps them all: "i", "ii", "3" stay, while "1", "2", "3" are cleared
        // below. A page with an empty label counts as differing too.
        labelled |= label != std::to_string(i + 1);
        labels_.push_back(std::move(label));
    }
    if (!labelled) labels_.clear();
}

std::string PdfDocument::pageLabel(std::int32_t number) const {
    if (labels_.empty() || number < 0 || static_cast<std::size_t>(number) >= labels_.size()) return "";
    return labels_[static_cast<std::size_t>(number)];
}

PdfDocument::~PdfDocument() = default;

std::int32_t PdfDocument::pageCount() const { return static_cast<std::int32_t>(pages_.size()); }

// A number outside the document throws std::out_of_range; a negative one becomes a huge index and
// does the same.
const poppler::page& PdfDocument::popplerPage(std::int32_t number) const {
    return *pages_.at(static_cast<std::size_t>(number));
}

// Ends the life of the layout that page() returned a reference to; the next page() call reads the
// text again.
void PdfDocument::forgetPage(std::int32_t number) const { layouts_.at(static_cast<std::size_t>(number)).reset(); }

// The reference points into the cache and holds until forgetPage for that page. Reading other
// pages does not move it, as the vector keeps the size the constructor gave it.
const PageLayout& PdfDocument::page(std::int32_t number) const {
    std::optional<PageLayout>& cached = layouts_.at(static_cast<std::size_t>(number));
    if (cached) return *cached;

    const poppler::page& source = popplerPage(number);
    const poppler::rectf crop = source.page_rect(poppler::crop_box);
    const int rotation = Rotation(source.orientation());
    const bool turned = rotation == 90 || rotation == 270;
    // The crop box is measured before rotation: a 612 by 792 page turned 90 degrees is laid out
    // 792 wide and 612 high.
    const double width = turned ? crop.height() : crop.width();
    const double height = turned ? crop.width() : crop.height();

    PageLayout layout;
    layout.width = ToFixed(width);
    layout.height = ToFixed(height);
    layout.rotation = rotation;
    for (const poppler::text_box& box : source.text_list()) {
        const poppler::ustring text = box.text();
        if (text.empty()) continue;
        WordLayout word;
        const std::u16string units(text.begin(), text.end());
        word.text = Utf8FromUtf16(units);
        // Poppler gives one box per code point; a code point written as a
        // surrogate pair is two characters of the page with the same box.
        std::size_t glyph = 0;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const poppler::rectf glyphBox = box.char_bbox(glyph);
            // A glyph without extent takes the whole word's box, so the character still has a
            // place on the page.
            const bool empty = glyphBox.width() <= 0 && glyphBox.height() <= 0;
            word.chars.push_back(ToPageSpace(empty ? box.bbox() : glyphBox, height));
            const bool pairLead = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
            // Units and glyphs advance separately: a letter, a surrogate pair and a letter are
            // four units but three glyphs, and the pair's box is stored twice. This keeps one box
            // per UTF-16 unit, in order.
            if (pairLead) word.chars.push_back(word.chars.back()), ++i;
            ++glyph;
        }
        layout.words.push_back(std::move(word));
    }
    // Stored only when complete, so an exception while reading leaves the cache empty instead of
    // half filled.
    cached = std::move(layout);
    return *cached;
}

}  // namespace orvhost
