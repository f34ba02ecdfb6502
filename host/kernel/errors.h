// The codes the reference viewer raises of its own accord (the document
// model adds its own in host/model/documents.h).
#pragma once

#include "orvanne/base.h"

namespace orvhost {

// Raised by an entry whose behaviour the reference viewer does not have yet.
inline constexpr orvanne::ErrorCode kErrorNotProvided = 0x4E50;
// Raised when a plug-in misuses the viewer (an unknown object, say).
inline constexpr orvanne::ErrorCode kErrorBadArgument = 0x4241;

}  // namespace orvhost
