// A highlight file read by the plug-in's own reader, linked in, with the
// reader's trace installed: the decisions it made while the reference viewer
// opened the document with the file as its open parameter. The linked core
// is reached through its entry for tools alone (src/entry/tool_entry.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explanation.h"
#include "host/pdf/pdf_document.h"
#include "tool_entry.h"

namespace lumiver_view {

struct TracedReading {
    std::vector<lumiver::ReaderNote> notes;
    std::vector<PageCounts> pages;  // of the document
};

// Opens the document with the open parameter key = text in a reference
// viewer of its own, which starts the linked core by its load sequence as it
// starts a module, on the module at `modulePath` (whose resources give the
// question's texts), the user answering the viewer's question with its first
// button (answerYes) or the second. Nothing, with the reason in `error`, when
// the module cannot be loaded or the linked core does not start.
std::optional<TracedReading> ReadTraced(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                                        const std::string& text, const std::string& modulePath, bool answerYes,
                                        std::string* error);

// The same with the value in a block of its own, which the reader reads
// where it stands (so that a large file is not held twice), and each note
// handed to `trace` as the reader makes it. False, with the reason in
// `error`, when the module cannot be loaded or the linked core does not
// start.
bool ReadTracedInto(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                    std::unique_ptr<char[]> value, std::size_t size, const std::string& modulePath, bool answerYes,
                    const lumiver::ReaderTrace& trace, std::string* error);

// The pages of a document as highlight files count them.
std::vector<PageCounts> CountPages(const orvhost::PdfDocument& document);

// An explanation of the file for `open`: the document opened again and the
// file read traced. Nothing when that cannot be done.
std::optional<Explanation> ExplainFile(const std::string& documentPath, const std::string& key,
                                       const std::string& text, const std::string& modulePath, bool answerYes);

}  // namespace lumiver_view
