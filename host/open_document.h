// Opening a document with an open parameter, as the viewer does when a link
// names one: a new document view, then the handler registered for the key,
// called inside the viewer's own frame with the value's bytes and length.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"

namespace orvhost {

struct ParameterOpen {
    DocView view = nullptr;
    bool handlerCalled = false;    // a handler was registered for the key
    std::optional<Bool16> result;  // nothing when a failure escaped the handler
};

// The value goes to the handler in a block of exactly its size, with no
// terminator after it, so a handler that reads past its length is caught.
ParameterOpen OpenWithParameter(Host& host, Document document, const std::string& key,
                                const std::string& value);

// The same for a value already in such a block, of `size` bytes, which the
// handler reads where it stands: a large value is not held twice.
ParameterOpen OpenWithParameter(Host& host, Document document, const std::string& key,
                                std::unique_ptr<char[]> bytes, std::size_t size);

// The open parameter `key` = the `size` bytes of `bytes` handed to its
// handler for a view already open, as the viewer hands each parameter of a
// link that names several, in turn, to the one view it opened.
ParameterOpen PassParameter(Host& host, DocView view, const std::string& key, std::unique_ptr<char[]> bytes,
                            std::size_t size);

}  // namespace orvhost
