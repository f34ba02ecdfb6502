#include "traced_reading.h"

#include <algorithm>

#include "module_file.h"

#include "boundary/state.h"
#include "boundary/viewer.h"
#include "host/host.h"
#include "host/kernel/frames.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/model/utf16.h"
#include "host/open_document.h"
#include "hlfile/reader.h"
#include "shell/handshake.h"
#include "shell/phases.h"
#include "test_control.h"

namespace lumiver_view {
namespace {

void Collect(void* context, const lumiver::ReaderNote& note) {
    static_cast<std::vector<lumiver::ReaderNote>*>(context)->push_back(note);
}

// The handler registered for both keys, as the initialization registers it.
void RegisterHandler(void*) {
    using namespace lumiver;
    gState.openParamHandler.size = kOpenParamHandlerRecordSize;
    gState.openParamHandler.handler = WrapProc(&HighlightParamHandler);
    for (const char* key : {kParamKeyOrvakiv, kParamKeyXml}) {
        ViewerRegisterOpenParamHandler(gState.extensionId, KernelAtomFromString(key), &gState.openParamHandler);
    }
}

}  // namespace

std::vector<PageCounts> CountPages(const orvhost::PdfDocument& document) {
    std::vector<PageCounts> pages;
    for (std::int32_t i = 0; i < document.pageCount(); ++i) {
        PageCounts counts;
        for (const orvhost::WordLayout& word : document.page(i).words) {
            ++counts.words;
            counts.characters += static_cast<std::uint32_t>(orvhost::Utf16FromUtf8(word.text).size());
        }
        pages.push_back(counts);
    }
    return pages;
}

bool ReadTracedInto(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                    std::unique_ptr<char[]> value, std::size_t size, const std::string& modulePath, bool answerYes,
                    const lumiver::ReaderTrace& trace, std::string* error) {
    using namespace orvanne;
    orvhost::Host host;
    orvhost::PluginModule* module = host.openModule(modulePath);
    if (module == nullptr) {
        *error = modulePath + ": cannot be loaded: " + LoaderReason(modulePath, host.loadError());
        return false;
    }
    lumiver::ResetPluginState();
    SetupRecord record{kHandshakeVersion, host.kernel().newExtensionId(), host.registry().builtinTable("Kernel", kHandshakeVersion),
                       nullptr};
    const std::optional<Bool16> bound = orvhost::CallPlugin(host.kernel(), &lumiver::PluginSetup, kHandshakeVersion, &record);
    // The question's texts come from the module's string table.
    lumiver::gState.moduleInstance = module->instance();
    lumiver::gState.languageModule = module->instance();
    lumiver::gState.languageChosen = kTrue;
    if (bound != std::optional<Bool16>(kTrue) || !orvhost::RunGuarded(host.kernel(), &RegisterHandler, nullptr)) {
        *error = "the reader cannot be bound to the reference viewer";
        lumiver::ResetPluginState();
        host.closeModule(module);
        return false;
    }

    const Document opened = host.documents().open(std::move(document), {1, 2});
    host.alerts().answerWith(answerYes ? 1 : 2);
    lumiver::SetReaderTrace(&trace);
    orvhost::OpenWithParameter(host, opened, key, std::move(value), size);
    lumiver::SetReaderTrace(nullptr);
    // What the reading left points into this viewer, which goes now.
    lumiver::ResetPluginState();
    host.closeModule(module);
    return true;
}

std::optional<TracedReading> ReadTraced(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
                                        const std::string& text, const std::string& modulePath, bool answerYes,
                                        std::string* error) {
    TracedReading out;
    out.pages = CountPages(*document);
    std::unique_ptr<char[]> value(new char[text.size()]);
    std::copy(text.begin(), text.end(), value.get());
    const lumiver::ReaderTrace trace{&Collect, &out.notes};
    if (!ReadTracedInto(std::move(document), key, std::move(value), text.size(), modulePath, answerYes, trace, error)) {
        return std::nullopt;
    }
    return out;
}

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
