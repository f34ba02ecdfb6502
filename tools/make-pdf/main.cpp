// lumiver-make-pdf: writes a PDF of known text, the main job's example
// document by default.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "text_pdf.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes a PDF of known text: the main job's example document, or pages given here."};
    std::string output;
    std::vector<std::string> pages;
    int pageCount = 0;
    double letterSpacing = 0;
    app.add_option("output", output, "the PDF file to write")->required();
    app.add_option("--page", pages,
                   "the text of one page (repeat for more pages); a line break starts a new line. "
                   "Without it, the example document");
    app.add_option("--pages", pageCount, "write this many pages, taking the texts given in turn")
        ->check(CLI::Range(1, 100000));
    app.add_option("--letter-spacing", letterSpacing,
                   "extra room after each character of a word, in points, on every page")
        ->check(CLI::Range(0.0, 100.0));
    // Returns from main on --help or a rejected option, so nothing below runs and no file is
    // written.
    CLI11_PARSE(app, argc, argv);

    lumiver_tools::TextPdf document;
    document.pages = pages.empty() ? lumiver_tools::ExampleText() : pages;
    // Zero means --pages was not given, since the range check starts at 1.
    if (pageCount > 0) {
        std::vector<std::string> cycled;
        // With texts A and B, --pages 5 gives A B A B A, and --pages 1 keeps only A. The divisor
        // is never zero, because an empty list was replaced by the example pages above.
        for (int i = 0; i < pageCount; ++i) cycled.push_back(document.pages[i % document.pages.size()]);
        document.pages = std::move(cycled);
    }
    // Comes after the cycling, so that the list has one entry for each page finally written.
    document.letterSpacing.assign(document.pages.size(), letterSpacing);
    std::string error;
    if (!lumiver_tools::WriteTextPdf(document, output, &error)) {
        std::fprintf(stderr, "lumiver-make-pdf: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
