/*
 * Turns a decision of the reading into a ReaderNote for the installed trace, the word's address
 * first changed into its offset in the text.
 */
#include "hlfile/reader_trace.h"

#include <cstdint>

#include "hlfile/reading.h"
#include "test_control.h"

namespace lumiver {

const ReaderTrace* gReaderTrace = nullptr;
std::size_t gCopyFillStep = kCopyFillStep;

// Only the pointer is kept, so the trace must outlive its use here; null turns the notes off.
void SetReaderTrace(const ReaderTrace* trace) { gReaderTrace = trace; }
void SetCopyFillStep(std::size_t step) { gCopyFillStep = step; }

std::uint32_t WordPlace(const FileReading* r, const char* word) {
    // The copy and the tokenizer's buffer are separate blocks: the word is
    // told to lie in one or the other by its address alone.
    const auto at = reinterpret_cast<std::uintptr_t>(word);
    const auto copy = reinterpret_cast<std::uintptr_t>(r->copy);
    // The upper bound is included: a word at the copy's closing NUL gives r->length.
    if (at >= copy && at <= copy + r->length) return static_cast<std::uint32_t>(at - copy);
    const auto buffer = reinterpret_cast<std::uintptr_t>(r->words.tokenizer.tokenText);
    const auto gathered = reinterpret_cast<std::uintptr_t>(r->tokenTextAt) - copy;
    // For a quoted word gathered from offset 40, a piece 6 bytes into tokenText gives 46.
    return static_cast<std::uint32_t>(gathered + (at - buffer));
}

[[gnu::cold]] void NoteToTrace(const FileReading* r, ReaderStep step, const char* word, std::size_t length,
                               std::int32_t value, ReaderName name) {
    NoteToTraceAt(r, step, word != nullptr ? WordPlace(r, word) : 0, word != nullptr ? length : 0, value, name);
}

[[gnu::cold]] void NoteToTraceAt(const FileReading* r, ReaderStep step, std::uint32_t place, std::size_t length,
                                 std::int32_t value, ReaderName name) {
    ReaderNote note{};
    note.step = step;
    note.name = name;
    note.offset = place;
    note.length = static_cast<std::uint32_t>(length);
    note.value = value;
    note.page = r->hitPage;
    note.position = r->hitPosition;
    note.hitLength = r->hitLength;
    // Called without a null test, so a trace must be installed. The note is a local: the callback
    // must copy what it keeps.
    gReaderTrace->note(gReaderTrace->context, note);
}

}  // namespace lumiver
