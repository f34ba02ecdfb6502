/*
 * Loads a PDF from memory and tidies its Title entry into one line.
 */
#include "host/pdf/document_title.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <climits>
#include <memory>

namespace orvhost {

std::string PdfDocumentTitle(const std::string& bytes) {
    // Poppler takes the length as an int, so larger input is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return "";
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return "";
    const poppler::byte_array utf8 = document->info_key("Title").to_utf8();
    std::string title;
    bool space = false;
    for (char c : utf8) {
        const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (white) {
            // A space is only remembered here and written before the next kept character, so
            // leading and trailing ones vanish: "  A \n B " gives "A B".
            space = !title.empty();
            continue;
        }
        if (c == '\0') continue;
        if (space) title += ' ';
        space = false;
        title += c;
    }
    return title;
}

}  // namespace orvhost
