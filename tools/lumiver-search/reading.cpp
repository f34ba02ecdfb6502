/*
 * Turns one task into an outcome: the file's bytes are read and hashed, and only when the hash
 * differs from the stored one is the PDF opened and its pages, labels, terms and title taken. The
 * failures it detects come back as text in the document's error. Path, size and time are copied
 * from the task first, so that an early return carries them too.
 */
#include "reading.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/pdf/document_title.h"
#include "host/pdf/pdf_document.h"
#include "terms.h"

namespace lumiver_search {
namespace {

namespace fs = std::filesystem;

std::string ContentHash(const std::string& bytes) {
    // FNV-1a, 64 bits: a change detector for files already known by path,
    // not a defence against someone who crafts a file to keep its hash.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        // Through unsigned char, since a negative char would be widened with its sign and flip the
        // high bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // Sixteen hex digits, leading zeros kept, and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}


}  // namespace

Outcome Read(const Task& task) {
    Outcome out;
    ReadDocument& document = out.document;
    document.path = task.path;
    document.size = task.size;
    document.modified = task.modified;
    std::string bytes;
    {
        std::ifstream in(task.path, std::ios::binary);
        std::ostringstream all;
        if (in) all << in.rdbuf();
        if (!in) {
            document.error = "cannot be read";
            return out;
        }
        bytes = all.str();
    }
    document.hash = ContentHash(bytes);
    if (!task.storedHash.empty() && task.storedHash == document.hash) {
        out.sameContent = true;
        return out;
    }
    try {
        std::string error;
        const std::unique_ptr<orvhost::PdfDocument> pdf = orvhost::PdfDocument::Open(task.path, &error);
        if (!pdf) {
            document.error = error;
            return out;
        }
        // 1048576 pages still pass; 1048577 are refused before a page is read.
        if (pdf->pageCount() > kMostPages) {
            document.error = "more than " + std::to_string(kMostPages) + " pages, more than an index holds";
            return out;
        }
        for (std::int32_t number = 0; number < pdf->pageCount(); ++number) {
            // The three lists grow together, so one index names the same page in each;
            // OutcomeAsBytes relies on it.
            document.pages.push_back(orvhost::StorePage(pdf->page(number)));
            document.labels.push_back(pdf->pageLabel(number));
            document.terms.push_back(PageTerms(document.pages.back()));
            pdf->forgetPage(number);
        }
        document.title = orvhost::PdfDocumentTitle(bytes);
        if (document.title.empty()) document.title = fs::path(task.path).filename().string();
    } catch (const std::exception& e) {
        // A throw halfway can leave lists of unequal length; once they are emptied, the error goes
        // out with the hash but no pages.
        document.pages.clear();
        document.labels.clear();
        document.terms.clear();
        document.error = std::string("cannot be read: ") + e.what();
    }
    return out;
}

}  // namespace lumiver_search
