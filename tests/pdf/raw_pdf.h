// Small PDF files written object by object, for what the text writer cannot
// make: turned pages, offset crop boxes, encryption, damage.
#pragma once

#include <string>
#include <vector>

namespace pdf_test {

// A file of the given objects (the bodies of objects 1, 2, ...), with a
// cross-reference table and a trailer whose root is object 1; `trailerExtra`
// goes into the trailer dictionary as it stands.
std::string RawPdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "");

// One page of text in the base font Helvetica: each (x, y, text) shown at
// that point of the page's user space. `pageExtra` goes into the page
// dictionary (a /Rotate or a /CropBox, say).
struct PlacedText {
    double x, y;
    std::string text;
};
std::string OnePagePdf(double width, double height, const std::vector<PlacedText>& texts,
                       const std::string& pageExtra = "", const std::string& trailerExtra = "");

}  // namespace pdf_test
