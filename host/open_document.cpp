/*
 * Copies a string value into a heap block when needed, opens a view, then looks the key up by its
 * atom and calls the handler found. The view is opened before the lookup, so the result carries it
 * whether or not a handler exists.
 */
#include "host/open_document.h"

#include <cstring>
#include <memory>
#include <utility>

#include "host/model/open_params.h"
#include "host/model/views.h"

namespace orvhost {

ParameterOpen OpenWithParameter(Host& host, Document document, const std::string& key,
                                const std::string& value) {
    std::unique_ptr<char[]> bytes(new char[value.size()]);
    std::memcpy(bytes.get(), value.data(), value.size());
    return OpenWithParameter(host, document, key, std::move(bytes), value.size());
}

ParameterOpen OpenWithParameter(Host& host, Document document, const std::string& key,
                                std::unique_ptr<char[]> bytes, std::size_t size) {
    ParameterOpen opened;
    opened.view = host.views().open(document);
    const Atom atom = host.kernel().atom(key);
    const OpenParamRegistration* registration = host.openParams().find(atom);
    if (registration == nullptr) return opened;
    auto handler = reinterpret_cast<OpenParamHandlerProc>(registration->record->handler);
    // An unwrapped handler is noted as a violation but still called.
    if (!host.kernel().wrapperOf(registration->record->handler)) {
        host.violations().note("open-parameter handler for \"" + key +
                               "\" reached the viewer unwrapped");
    }
    opened.handlerCalled = true;
    // `bytes` is owned here and freed on return, so the handler can read the value only during the
    // call.
    opened.result = CallPlugin(host.kernel(), handler, atom, static_cast<const char*>(bytes.get()),
                               static_cast<std::uint32_t>(size), opened.view);
    return opened;
}

}  // namespace orvhost
