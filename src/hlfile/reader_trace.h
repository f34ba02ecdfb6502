// What the highlight file reader decides, reported at each decision to a
// trace, for the tools that explain what became of a file's tags. The
// plug-in itself installs no trace. The format's reading (format.cpp) is
// made in two forms from one source, chosen once, as a reading starts: the
// module's form makes no report and tests for none; the end's few reports
// (reader.cpp) are one test of a null pointer each. Both forms take the
// same route through the format, and the reader's behaviour is the same
// with a trace as without one.
#pragma once

#include <cstdint>

#include "vocabulary.h"  // beside it: the tools reach this header through their entry

namespace lumiver {

// The reader's decisions, in the order it makes them.
enum class ReaderStep : std::uint8_t {
    kHeader,          // word: the header, accepted
    kNoHeader,        // word: the first word, not the header; nothing more is read
    kBodyTag,         // word: a body tag's own word
    kBodyValue,       // word: a value the body tag took; name: which (ReaderName)
    kSectionOpen,     // word; value: 1 the list was made now, 0 it was there, -1 it cannot be made
    kSectionClose,    // word; value: 1 the section closed, 0 ignored (no list yet)
    kHitTagOutside,   // word: a hit tag's own word outside a hit section; it is not read
    kHitValue,        // word: a value the hit tag took; name: which; value: the number used
    kMarksWaiting,    // word: the tag's own word; value: the bits (1 << ReaderName) of the names
                      // still waiting as that tag ends
    kHitEnd,          // word: the hit tag's own word; page, position, length; value: ReaderHitOutcome
    kBodyEndIgnored,  // word: "</Body>" before the list has hits
    kBodyEnd,         // word: "</Body>" after hits: the reading is finished
    kFileEnd,         // word: "</XML>"; value: the hits in the list, which are dropped
    kTextEnd,         // the text is used up; value: the hits in the list, which are dropped
    kUnitsSettled,    // value: 1 characters, 0 words
    kColorSettled,    // value: 1 the file's colour, 0 the default colour
    kVersionSettled,  // value: the word finder's version the file names (words only)
    kFinderMissing,   // value: that version, which the viewer cannot make; the user is asked
    kAnswer,          // value: 1 the first button (show anyway, with version 2), 0 the other
    kShown,           // value: what the display answered: 1 highlights set
    kNotRead,         // word: a keyword, or any other word that begins with "<", after the
                      // reading ended, which was not read
    kOtherTag,        // word: a word outside a tag that begins with "<" but is no tag the reader
                      // acts on there (a misspelt or unknown tag, a header after the header):
                      // nothing is done
    kWordPassed,      // word: a word of a tag that is no name the tag knows and no value a name
                      // waits for: passed over; value: 1 in a hit tag, 0 in a body tag
};

// The names of a tag's attributes: the body tag's, then the hit tag's, in
// the order of the vocabulary's lists.
#define LUMIVER_READER_BODY_NAME(id, name) k##id,
#define LUMIVER_READER_HIT_NAME(id, name, alias) k##id,
enum class ReaderName : std::uint8_t {
    LUMIVER_BODY_NAMES(LUMIVER_READER_BODY_NAME) LUMIVER_HIT_NAMES(LUMIVER_READER_HIT_NAME)
};
#undef LUMIVER_READER_BODY_NAME
#undef LUMIVER_READER_HIT_NAME

// What became of a hit tag's values.
enum class ReaderHitOutcome : std::int32_t {
    kAdded,         // a new hit in the list
    kAlreadyThere,  // the list had a hit at that page and position; its length stays
    kNotStored,     // the list could not store it (no memory, or the page is full)
    kNoPage,        // no page was read, or -1
    kNoPosition,    // no position was read
    kOutOfRange,    // a position outside 0 to 65534 or a length outside 0 to 65535
};

struct ReaderNote {
    ReaderStep step;
    ReaderName name;
    // The word the decision is about: where it starts in the text and how
    // long it is (0 and 0 for none), for every kind of word, a quoted one
    // that the tokenizer gathered apart from the text included. A word is
    // as the reader took it: a tag's last word without its ">".
    std::uint32_t offset;
    std::uint32_t length;
    std::int32_t value;
    std::int32_t page, position, hitLength;  // kHitEnd
};

struct ReaderTrace {
    void (*note)(void* context, const ReaderNote& note);
    void* context;
};

// A tool installs its trace with SetReaderTrace (test_control.h).

}  // namespace lumiver
