/*
 * Turns arbitrary bytes into text fit for pages, addresses and policies. Html and IsUtf8 share one
 * strict decoder, CharacterLength, and differ in what they do with a bad byte: the first replaces
 * it, the second rejects the text. The functions keep no state.
 */
#include "web_text.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "common/html_text.h"

namespace lumiver_serve {
namespace {

// The length of the UTF-8 character that starts at `at`, or 0 when the bytes
// there are not one.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    // The caller must pass an `at` below text.size(), since the lead byte is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 are left out because they could only begin overlong forms, so two-byte characters
    // need no range check later.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms and values past the last code point: E0 80 AF decodes to 0x2F, below
    // 0x800, and F4 90 80 80 to 0x110000.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    return length;
}

}  // namespace

std::string Html(std::string_view text) {
    // Bytes that are no UTF-8 character become U+FFFD first, so that the page
    // is valid UTF-8 whatever a document's text or a query holds.
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            // Steps a single byte, so valid text after a broken sequence survives: E2 82 41
            // becomes two U+FFFD and an A.
            ++at;
        } else {
            valid.append(text.substr(at, length));
            at += length;
        }
    }
    return lumiver_tools::EscapeHtml(valid);
}

std::string PercentEncoded(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that b >> 4 stays within 0 to 15 as an index; the bytes C3 A9 become
        // %C3%A9.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string Sha256Base64(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    // For 32 digest bytes this is 4 * 11 + 1 = 45: 44 base64 characters and the null
    // EVP_EncodeBlock adds, which the returned length leaves out.
    unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

}  // namespace lumiver_serve
