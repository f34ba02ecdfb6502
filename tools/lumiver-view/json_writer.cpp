/*
 * Streams JSON text without holding the document. Values, keys and opening brackets first go
 * through place(), which works out comma, line break and indent from counts_ and afterKey_; the
 * text gathers in buffer_ until handOn() passes it to the sink. The caller keeps the nesting
 * right: each end matches its begin, and one value follows each key. finish() has to come last, or
 * the buffered rest never reaches the sink.
 */
#include "json_writer.h"

#include <charconv>

namespace lumiver_view {

namespace {

// Texts that need nothing escaped, as the dump writes them: printable ASCII
// without quote or backslash. Anything else is left to the library.
bool Plain(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void JsonWriter::indent(std::size_t depth) {
    static const std::string spaces(64, ' ');
    // Written in runs of at most 64 spaces: depth 40 needs 80, so 64 and then 16.
    for (std::size_t n = 2 * depth; n > 0;) {
        const std::size_t part = n < spaces.size() ? n : spaces.size();
        write(std::string_view(spaces.data(), part));
        n -= part;
    }
}

void JsonWriter::place() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (counts_.empty()) return;
    // The first element gets no comma, and counting here lets end() tell an empty container.
    if (counts_.back()++ != 0) write(",");
    write("\n");
    indent(counts_.size());
}

void JsonWriter::begin(char bracket) {
    place();
    write(std::string_view(&bracket, 1));
    counts_.push_back(0);
}

void JsonWriter::end(char bracket) {
    // Needs an open container. Popping before the indent puts the bracket at the outer depth.
    const std::size_t count = counts_.back();
    counts_.pop_back();
    if (count != 0) {
        write("\n");
        indent(counts_.size());
    }
    write(std::string_view(&bracket, 1));
}

void JsonWriter::key(std::string_view name) {
    place();
    text(name);
    write(": ");
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text) {
    place();
    this->text(text);
}

void JsonWriter::text(std::string_view text) {
    if (Plain(text)) {
        write("\"");
        write(text);
        write("\"");
        return;
    }
    // Texts come from the document; a byte that is not UTF-8 is replaced
    // rather than ending the report.
    write(nlohmann::ordered_json(std::string(text)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void JsonWriter::value(bool truth) {
    place();
    write(truth ? "true" : "false");
}

void JsonWriter::value(std::int64_t number) {
    place();
    // The longest 64-bit number takes 20 characters, so the conversion cannot run out of room.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    write(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

void JsonWriter::value(std::uint64_t number) {
    place();
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    write(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

void JsonWriter::null() {
    place();
    write("null");
}

void JsonWriter::value(const nlohmann::ordered_json& whole) {
    place();
    std::string text = whole.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The dump's lines after the first, moved to this depth.
    const std::string margin(2 * counts_.size(), ' ');
    // Line breaks inside strings are escaped by the dump, so each '\n' met here is layout.
    std::string placed;
    placed.reserve(text.size());
    for (const char c : text) {
        placed += c;
        if (c == '\n') placed += margin;
    }
    write(placed);
}

void JsonWriter::handOn() {
    // Once set, failed_ stays set; the buffer is still emptied, so it does not grow after a
    // failure.
    if (!failed_ && !buffer_.empty()) failed_ = !sink_(buffer_);
    buffer_.clear();
}

bool JsonWriter::finish() {
    write("\n");
    handOn();
    return !failed_;
}

}  // namespace lumiver_view
