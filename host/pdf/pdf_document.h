// Real PDF files as a source of the reference viewer's document model (native
// builds only), read with poppler.
//
// Pages are numbered from 0. A page's size is its crop box as shown, that is
// with width and height exchanged for a page turned a quarter, and its
// rotation is the page's own (clockwise, as shown); its words are
// the page's text boxes in poppler's reading order, and every character (a
// UTF-16 code unit of a word's text) has the box poppler gives its glyph, in
// page space (16.16 points, y up, origin at the bottom left of the page as
// shown). A page's text is read the first time the model asks for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/model/documents.h"

namespace poppler {
class document;
class page;
}  // namespace poppler

namespace orvhost {

class PdfDocument final : public DocumentSource {
public:
    // Opens the file; null with a one-line reason in `error` when it is not
    // a PDF file that can be read: missing, a folder, empty, not PDF,
    // damaged, encrypted with a password, or without pages.
    static std::unique_ptr<PdfDocument> Open(const std::string& path, std::string* error);
    ~PdfDocument() override;

    std::int32_t pageCount() const override;
    const PageLayout& page(std::int32_t number) const override;
    void forgetPage(std::int32_t number) const override;

    // The page's label as the document gives it ("iv", "A-3"), or "" when
    // the document has no page labels (every page then is known by its
    // number from 1, which is what poppler answers for it).
    std::string pageLabel(std::int32_t number) const;

    // Poppler's page, for pictures of it; owned by the document.
    const poppler::page& popplerPage(std::int32_t number) const;

private:
    explicit PdfDocument(std::unique_ptr<poppler::document> document);

    std::unique_ptr<poppler::document> document_;
    std::vector<std::unique_ptr<poppler::page>> pages_;
    mutable std::vector<std::optional<PageLayout>> layouts_;
    std::vector<std::string> labels_;  // empty without page labels
};

}  // namespace orvhost
