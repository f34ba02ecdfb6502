/*
 * Builds small PDF files as strings, noting the byte offset of each object as it is written.
 * OnePagePdf composes the five objects of a one-page document and RawPdf numbers them by their
 * place in the list. References such as 3 0 R are written by hand in the bodies, so moving an
 * object in the list breaks them.
 */
#include "raw_pdf.h"

#include <cstdio>

namespace pdf_test {

std::string RawPdf(const std::vector<std::string>& objects, const std::string& trailerExtra) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // Entry 0 heads the list of free objects, so the table has one entry more than there are
    // objects: five objects give "0 6".
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // An entry must be exactly 20 bytes, the space before the line feed included, because
        // readers find entries by multiplying.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string OnePagePdf(double width, double height, const std::vector<PlacedText>& texts,
                       const std::string& pageExtra, const std::string& trailerExtra) {
    std::string content;
    for (const PlacedText& t : texts) {
        // The text goes between the parentheses unescaped, so a caller must escape parentheses and
        // backslashes itself.
        content += "BT /F1 12 Tf " + std::to_string(t.x) + " " + std::to_string(t.y) + " Td (" + t.text +
                   ") Tj ET\n";
    }
    return RawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                       std::to_string(height) + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R " +
                       pageExtra + " >>",
                   "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
                  trailerExtra);
}

}  // namespace pdf_test
