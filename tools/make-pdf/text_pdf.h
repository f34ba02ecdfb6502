// Writes PDF files of known text, for the main job's example document and for
// the tests of the PDF document source: each page's text is laid out in lines
// of words, left to right and top to bottom, with cairo's PDF surface and an
// embedded font, so that a PDF reader finds exactly these words in this order.
#pragma once

#include <string>
#include <vector>

namespace lumiver_tools {

struct TextPdf {
    // One entry per page; each page's words are its text split at white
    // space. A line break in the text starts a new line.
    std::vector<std::string> pages;
    double pageWidth = 612;  // points
    double pageHeight = 792;
    double margin = 72;
    double fontSize = 12;
    std::string fontFamily = "DejaVu Sans";
    // Extra room after each character of a word, in points, page by page (a
    // page beyond the list's end has none): letter-spaced text, as headings
    // are set, whose letters a PDF reader takes for words of their own once
    // the room is wide enough.
    std::vector<double> letterSpacing;
};

// Writes the document to `path`; on failure returns false with the reason in
// `error`.
bool WriteTextPdf(const TextPdf& document, const std::string& path, std::string* error);

// The text of the main job's example document: a few pages about the
// plug-in, in which the word "highlight" and the phrase "search hits" occur
// several times and on more than one page.
std::vector<std::string> ExampleText();

}  // namespace lumiver_tools
