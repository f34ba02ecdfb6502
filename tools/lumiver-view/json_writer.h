// JSON written as it goes, laid out as nlohmann::json's dump(2) lays out a
// whole document (two spaces a level, "[]" and "{}" for empty ones, UTF-8
// kept, bytes that are not UTF-8 replaced), so that a report streamed this
// way is byte for byte the one a document built in memory would print,
// without the document. What it writes goes out through a sink in pieces
// of about 64 KiB, the last at finish().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumiver_view {

class JsonWriter {
public:
    // Takes the text's next piece; false when it could not be written, after
    // which nothing more is handed to it.
    using Sink = bool (*)(std::string_view piece);
    explicit JsonWriter(Sink sink) : sink_(sink) {}

    // Containers: as the value of the key just written, as an element of
    // the array around, or as the whole text.
    void beginObject() { begin('{'); }
    void endObject() { end('}'); }
    void beginArray() { begin('['); }
    void endArray() { end(']'); }
    // The key of the object's next member; its value follows.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(bool truth);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(std::int32_t number) { value(std::int64_t{number}); }
    void value(std::uint32_t number) { value(std::uint64_t{number}); }
    void value(std::uint16_t number) { value(std::uint64_t{number}); }
    void null();
    template <typename T>
    void value(const std::optional<T>& known) {
        if (known) {
            value(*known);
        } else {
            null();
        }
    }
    // Any value given whole, nested ones laid out at this depth.
    void value(const nlohmann::ordered_json& whole);

    template <typename T>
    void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }
    void nullMember(std::string_view name) {
        key(name);
        null();
    }

    // The line break after the whole text, and what is left handed on.
    // False when any piece could not be written.
    bool finish();

private:
    void begin(char bracket);
    void end(char bracket);
    // Before a value: the comma and line break of an element, or nothing
    // after a key.
    void place();
    void write(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kPiece) handOn();
    }
    void handOn();
    // A text in quotes, escaped as the dump escapes it.
    void text(std::string_view text);
    void indent(std::size_t depth);

    static constexpr std::size_t kPiece = 1 << 16;
    Sink sink_;
    std::string buffer_;
    bool failed_ = false;
    std::vector<std::size_t> counts_;  // elements or members so far, by open container
    bool afterKey_ = false;
};

}  // namespace lumiver_view
