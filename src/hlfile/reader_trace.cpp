/*
 * Packs one decision and the reading's current hit values into a note for the installed trace.
 */
#include "hlfile/reader_trace.h"

#include "hlfile/reading.h"

namespace lumiver {

const ReaderTrace* gReaderTrace = nullptr;

[[gnu::cold]] void NoteToTrace(const FileReading* r, ReaderStep step, const char* word, std::size_t length,
                               std::int32_t value, ReaderName name) {
    ReaderNote note{};
    note.step = step;
    note.name = name;
    if (word != nullptr) {
        // The word must point into the working copy: one at r->copy + 12 gives 12.
        note.offset = static_cast<std::uint32_t>(word - r->copy);
        note.length = static_cast<std::uint32_t>(length);
    }
    note.value = value;
    note.page = r->hitPage;
    note.position = r->hitPosition;
    note.hitLength = r->hitLength;
    // Callers test gReaderTrace for null first; the note lives only during this call.
    gReaderTrace->note(gReaderTrace->context, note);
}

}  // namespace lumiver
