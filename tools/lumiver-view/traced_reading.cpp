/*
 * Runs one reading of a highlight file in a viewer made just for it and collects the notes the
 * reader emits. ExplainFile opens the document, ReadTraced counts its pages and copies the text,
 * and ReadTracedInto starts the linked core and opens the document with the parameter. The notes
 * and page counts then go to Explain with the text.
 */
#include "traced_reading.h"

#include <algorithm>

#include "module_file.h"

#include "host/host.h"
#include "host/loader/load_sequence.h"
#include "host/loader/plugin_module.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/model/utf16.h"
#include "host/open_document.h"
#include "tool_entry.h"

namespace lumiver_view {
namespace {

// The context is the notes vector whose address ReadTraced puts in the trace; notes keep the order
// they arrive in.
void Collect(void* context, const lumiver::ReaderNote& note) {
    static_cast<std::vector<lumiver::ReaderNote>*>(context)->push_back(note);
}

}  // namespace

std::vector<PageCounts> CountPages(const orvhost::PdfDocument& document) {
    std::vector<PageCounts> pages;
    for (std::int32_t i = 0; i < document.pageCount(); ++i) {
        PageCounts counts;
        for (const orvhost::WordLayout& word : document.page(i).words) {
            ++counts.words;
            // Counted in UTF-16 code units, so a character beyond U+FFFF adds 2: "a" and one emoji
            // make 3.
            counts.characters += static_cast<std::uint32_t>(orvhost::Utf16FromUtf8(word.text).size());
        }
        pages.push_back(counts);
    }
    return pages;
}

bool ReadTracedInto(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                    std::unique_ptr<char[]> value, std::size_t size, const std::string& modulePath, bool answerYes,
                    const lumiver::ReaderTrace& trace, std::string* error) {
    // Declared before the module so that it is destroyed after it: the module is given this host's
    // kernel and registry.
    orvhost::Host host;
    std::string loadError;
    // The module's instance and resources, started by the core linked in
    // here, whose reader the trace is installed in.
    std::unique_ptr<orvhost::PluginModule> module = orvhost::PluginModule::openLinked(
        modulePath, lumiver::tool::LinkedPlugInMain(), host.kernel(), host.registry(), &loadError);
    if (!module) {
        *error = modulePath + ": cannot be loaded: " + LoaderReason(modulePath, loadError);
        return false;
    }
    lumiver::tool::ResetLinkedCore();
    if (!orvhost::LoadSequence(module.get()).run()) {
        *error = "the reader cannot be bound to the reference viewer";
        lumiver::tool::ResetLinkedCore();
        return false;
    }

    const orvanne::Document opened = host.documents().open(std::move(document), {1, 2});
    // Set before the opening, since the question may be put during it; 1 answers yes, 2 no.
    host.alerts().answerWith(answerYes ? 1 : 2);
    // Installed for the opening alone: the trace is a local of ReadTraced and must not stay set
    // once that returns.
    lumiver::SetReaderTrace(&trace);
    orvhost::OpenWithParameter(host, opened, key, std::move(value), size);
    lumiver::SetReaderTrace(nullptr);
    // What the reading left points into this viewer, which goes now.
    lumiver::tool::ResetLinkedCore();
    return true;
}

std::optional<TracedReading> ReadTraced(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                                        const std::string& text, const std::string& modulePath, bool answerYes,
                                        std::string* error) {
    TracedReading out;
    // Must come before the document is moved into the host, which leaves this pointer null.
    out.pages = CountPages(*document);
    // Holds exactly the text's bytes with no terminator, so the size travels beside it.
    std::unique_ptr<char[]> value(new char[text.size()]);
    std::copy(text.begin(), text.end(), value.get());
    const lumiver::ReaderTrace trace{&Collect, &out.notes};
    if (!ReadTracedInto(std::move(document), key, std::move(value), text.size(), modulePath, answerYes, trace, error)) {
        return std::nullopt;
    }
    return out;
}

// Nothing is returned both when the document does not open and when the reading fails; the error
// text is dropped.
std::optional<Explanation> ExplainFile(const std::string& documentPath, const std::string& key,
                                       const std::string& text, const std::string& modulePath, bool answerYes) {
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> document = orvhost::PdfDocument::Open(documentPath, &error);
    if (!document) return std::nullopt;
    std::optional<TracedReading> reading = ReadTraced(std::move(document), key, text, modulePath, answerYes, &error);
    if (!reading) return std::nullopt;
    return Explain(text, reading->notes, reading->pages);
}

}  // namespace lumiver_view
