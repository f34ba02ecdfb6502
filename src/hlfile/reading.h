// What the reader's two halves share: the record of one reading, which the
// format half (format.cpp: words, tags, marks, the hit list) fills and the
// end (reader.cpp: units, colour, the word finder, showing) acts on. Private
// to the reader; the rest of the plug-in sees hlfile/reader.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/viewer.h"
#include "hits/highlight_list.h"
#include "hlfile/reader_trace.h"
#include "hlfile/tokenizer.h"
#include "hlfile/vocabulary.h"
#include "test_control.h"  // the hooks the reading reads: the trace, the fill step

namespace lumiver {

// The words of the working copy, one after another, where they stand in it.
// A word in which a ">" is followed by a "<" is handed out in pieces split
// between the two, so that tags written together ("<XML><Body", "/></loc>",
// "</Body></XML>") are read as the separate words they are.
//
// The copy is filled as the reading reaches it (FillWorkingCopy, below):
// from the cursor on it holds the value's bytes up to `filled`, where a NUL
// stands, the text's own at its end. Bytes the reading passed over in the
// value itself (runs of standard hit lines) need never be copied.
struct WordSource {
    TokenizerState tokenizer;
    char* cursor;
    // The rest of the last word, not handed out yet: its first byte, a "<",
    // stands overwritten by the NUL that ends the piece before it. Null when
    // the last word is used up.
    char* nextPiece;
    // The end of the last word, where its NUL stands.
    char* wordEnd;
    const char* value;  // the text the copy is made of
    char* copy;         // the working copy
    char* end;          // the copy's end, where the text's NUL stands
    char* filled;       // the end of the filled part; `end` once all is copied
};

// How far ahead of the reading the working copy is filled (gCopyFillStep,
// test_control.h): a file's head up to its hits, and what follows a run of
// standard lines, fit in one step mostly.
inline constexpr std::size_t kCopyFillStep = 16 * 1024;

// Fills the working copy from `from` (in the copy, at or after the cursor)
// on, so that it holds the value at least `ahead` bytes past `from`, or to
// the end; what is filled already is not copied again.
void FillWorkingCopy(WordSource* source, char* from, std::size_t ahead);

// Everything one call of the reader works with. It lives in the caller's
// frame, so that what the guarded reading changes is still there, and can be
// freed, after a failure jumps out of it.
struct FileReading {
    DocView view;
    const char* text;
    std::uint32_t length;

    char* copy;  // the working copy, NUL-terminated
    HighlightList* list;
    Bool16 result;
    WordSource words;

    bool headerExpected;
    bool inSection;
    char unitsText[kUnitsTextLength + 1];
    char versionText[kVersionTextLength + 1];
    std::int16_t red, green, blue;
    bool colorValid;
    bool scroll;
    // A name read that waits for its value; kept from one tag to the next of
    // the same kind.
    bool unitsMark, colorMark, modeMark, versionMark;
    bool pageMark, positionMark, lengthMark;
    std::int32_t hitPage, hitPosition, hitLength;  // the current hit tag's values
    // The word finder made to test the file's version, until it is destroyed.
    std::uint32_t finderVersion;
    WordFinder finder;
    // Traced only: where in the copy the word the tokenizer gathered into
    // its own buffer (a quoted word) begins, so that a note about that word,
    // or a piece of it, names its place in the text.
    const char* tokenTextAt;
};

// Reads the words of r's working copy, from r->words on, into r: the list,
// the settings of the body tag. True when it stopped at a "</Body>" with
// hits in the list, which the end then shows; false when it stopped at
// "</XML>", at the end of the text, at a first word that is no header, or
// when the list could not be made.
bool ReadHighlightFormat(FileReading* r);

// After the reading ended: every keyword among the words left, reported to
// the trace as not read. Only with a trace installed.
void NoteWordsNotRead(FileReading* r);

// Where a word the reading holds begins in the text: in the working copy,
// or in the tokenizer's buffer for a quoted word. Only with a trace.
std::uint32_t WordPlace(const FileReading* r, const char* word);

// Reports a decision to the trace (reader_trace.h), about the length bytes
// of the working copy at word (null for none).
void NoteToTrace(const FileReading* r, ReaderStep step, const char* word, std::size_t length,
                 std::int32_t value, ReaderName name = ReaderName::kUnits);

// The same about the length bytes at `place` in the text, for a word whose
// place was taken before later words could overwrite the buffer it lies in.
void NoteToTraceAt(const FileReading* r, ReaderStep step, std::uint32_t place, std::size_t length,
                   std::int32_t value, ReaderName name = ReaderName::kUnits);

// The same, when a trace is installed: without one, one test.
inline void Note(const FileReading* r, ReaderStep step, const char* word = nullptr, std::size_t length = 0,
                 std::int32_t value = 0, ReaderName name = ReaderName::kUnits) {
    if (gReaderTrace != nullptr) [[unlikely]] {
        NoteToTrace(r, step, word, length, value, name);
    }
}

}  // namespace lumiver
