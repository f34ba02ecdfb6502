// Text as the server puts it into its pages and addresses: HTML-escaped,
// percent-encoded, checked for UTF-8, and hashed for a Content-Security-Policy.
#pragma once

#include <string>
#include <string_view>

namespace lumiver_serve {

// `text` as HTML text or an attribute's value: & < > " ' escaped, and every
// byte that does not belong to a UTF-8 character replaced by U+FFFD, so that
// a document's own bytes can neither open a tag nor break the page's UTF-8.
std::string Html(std::string_view text);

// Every byte other than A-Z a-z 0-9 - . _ ~ as %XX: for a query's value in an
// address, and an open parameter's value after the address's #.
std::string PercentEncoded(std::string_view text);

// Whether `text` is UTF-8 throughout (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsUtf8(std::string_view text);

// The SHA-256 digest of `bytes` in base64, as a policy's 'sha256-...' source
// names an inline script.
std::string Sha256Base64(std::string_view bytes);

}  // namespace lumiver_serve
