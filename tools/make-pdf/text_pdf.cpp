/*
 * Lays out plain text as PDF pages through cairo. WriteTextPdf splits each page's text into lines
 * of words, measures each word and places it at a running x and baseline y, wrapping at the right
 * margin. The measuring relies on the font set on the cairo context, so the font must be chosen
 * before anything is measured. Letter-spaced pages take the same path, but with each word cut into
 * characters that are placed one by one.
 */
#include "text_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <sstream>

namespace lumiver_tools {
namespace {

// Splits a page's text into lines (at line breaks) of words (at other white
// space).
std::vector<std::vector<std::string>> LinesOfWords(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream byLine(text);
    std::string line;
    // A blank line yields an empty word list, which still takes up a line on the page; a line
    // break at the very end of the text adds no line.
    while (std::getline(byLine, line)) {
        std::istringstream byWord(line);
        std::vector<std::string> words;
        std::string word;
        while (byWord >> word) words.push_back(word);
        lines.push_back(std::move(words));
    }
    return lines;
}

// A word's code points, each as its UTF-8 bytes.
std::vector<std::string> Characters(const std::string& word) {
    std::vector<std::string> out;
    for (char c : word) {
        // Bytes of the form 10xxxxxx continue a character and the rest start one: for C3 A9, C3
        // opens an entry and A9 joins it. The empty test keeps back() valid if the word begins
        // with a continuation byte.
        if (out.empty() || (static_cast<unsigned char>(c) & 0xC0) != 0x80) out.emplace_back();
        out.back() += c;
    }
    return out;
}

// The distance to the next drawing position, which, unlike the ink width, includes the blank room
// at the sides of the text.
double Advance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

}  // namespace

bool WriteTextPdf(const TextPdf& d, const std::string& path, std::string* error) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), d.pageWidth, d.pageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, d.fontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, d.fontSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t space;
    cairo_text_extents(cr, " ", &space);
    const double lineHeight = font.height * 1.25;
    const double right = d.pageWidth - d.margin;

    for (std::size_t number = 0; number < d.pages.size(); ++number) {
        const double spacing = number < d.letterSpacing.size() ? d.letterSpacing[number] : 0;
        // cairo places text by its baseline, so the ascent is added to keep the tops of the first
        // line's letters below the margin.
        double y = d.margin + font.ascent;
        for (const std::vector<std::string>& words : LinesOfWords(d.pages[number])) {
            double x = d.margin;
            for (const std::string& word : words) {
                // Without spacing the word stays one piece and is shown in a single call.
                const std::vector<std::string> glyphs = spacing > 0 ? Characters(word) : std::vector{word};
                double width = 0;
                for (const std::string& glyph : glyphs) width += Advance(cr, glyph) + spacing;
                // With the default page, right is 612 - 72 = 540: a word 50 wide at x = 500 would
                // end at 550, so it wraps. A word at the line start is never wrapped, even if too
                // wide, as that would only leave an empty line above it.
                if (x > d.margin && x + width > right) {
                    x = d.margin;
                    y += lineHeight;
                }
                // Each word is shown on its own, so the gap between two words
                // is a real gap on the page, not a space glyph a reader might
                // take for part of a word.
                for (const std::string& glyph : glyphs) {
                    cairo_move_to(cr, x, y);
                    cairo_show_text(cr, glyph.c_str());
                    x += Advance(cr, glyph) + spacing;
                }
                x += space.x_advance;
            }
            y += lineHeight;
        }
        // Ends the page even when nothing was drawn, so an empty text gives a blank page.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is read after it to catch late
    // write errors, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error != nullptr) *error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

std::vector<std::string> ExampleText() {
    return {
        "Lumiver shows search hits in PDF documents.\n"
        "A search engine finds the words a user asked for and writes a highlight file:\n"
        "the page, position and length of the search hits it found, counted in words\n"
        "or in characters, with a colour and whether to scroll to the first of them.\n"
        "The viewer opens the document with that file, and the plug-in draws the\n"
        "search hits of a page in the highlight colour over its text.",
        "Stepping through search hits\n"
        "Two toolbar buttons, Prev and Next, move from one highlight to the next,\n"
        "page by page or hit by hit. Whenever the viewer shows a page with hits,\n"
        "those hits become current and are drawn in the highlight colour.",
        "Serving other plug-ins\n"
        "Other plug-ins build lists of search hits of their own and show them through\n"
        "the table the plug-in publishes. They read and set the current highlight,\n"
        "the colour and the stepping mode, and hear about every step through the\n"
        "search hits they showed.",
    };
}

}  // namespace lumiver_tools
