// Reading the highlight file's format: the words of the working copy, the
// tags and their attributes, the marks a name leaves waiting for its value,
// and the hit list they make. What the reading settles (units, colour,
// scrolling, version) is left in the reading's record for the end
// (reader.cpp) to act on.
//
// This file is the grammar: the word-by-word reading, which reads every form
// of the format. The faster readings of the forms search engines write
// (fast_readings.h) are tried first where they may apply; each reads what
// this reading reads, or nothing.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "hits/highlight_list.h"
#include "hlfile/fast_readings.h"
#include "hlfile/format_words.h"
#include "hlfile/reading.h"
#include "hlfile/text.h"
#include "hlfile/tokenizer.h"
#include "hlfile/vocabulary.h"

namespace lumiver {

namespace {

using namespace hlformat;

// ---- Tags and marks -------------------------------------------------------------

// Whether a word is the name of a hit's value or its alias, apart from case.
bool IsHitName(Word word, HitValue value) {
    return Is(word, kHitTagNames[value].name) || Is(word, kHitTagNames[value].alias);
}

// The text of from, at most `most` bytes of it, into to, NUL-terminated.
void CopyTextCut(char* to, const char* from, std::size_t most) {
    std::size_t n = 0;
    while (n < most && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The reading comes in two forms made from one source: without a trace
// (Traced false), the form the plug-in runs, in which no report is made and
// nothing is tested for one, and with one, which reports each decision.
template <bool Traced>
inline void Noted(const FileReading* r, ReaderStep step, const char* word = nullptr, std::size_t length = 0,
                  std::int32_t value = 0, ReaderName name = ReaderName::kUnits) {
    if constexpr (Traced) NoteToTrace(r, step, word, length, value, name);
}

template <bool Traced>
inline TagPlace PlaceOf(const FileReading* r, Word word) {
    if constexpr (Traced) return {WordPlace(r, word.text), word.length};
    return {0, 0};
}

template <bool Traced>
inline void NotedAt(const FileReading* r, ReaderStep step, TagPlace tag, std::int32_t value) {
    if constexpr (Traced) NoteToTraceAt(r, step, tag.place, tag.length, value);
}

template <bool Traced>
void TakeBodyWord(FileReading* r, Word word) {
    if (Is(word, kBodyTagNames[kBodyUnits])) {
        r->unitsMark = true;
    } else if (r->unitsMark) {
        CopyTextCut(r->unitsText, word.text, kUnitsTextLength);
        r->unitsMark = false;
        Noted<Traced>(r, ReaderStep::kBodyValue, word.text, word.length, 0, ReaderName::kUnits);
    } else if (Is(word, kBodyTagNames[kBodyColor])) {
        r->colorMark = true;
    } else if (r->colorMark) {
        const char* digits = word.text[0] == '#' ? word.text + 1 : word.text;
        r->colorValid = ColorParseHex(digits, &r->red, &r->green, &r->blue) != 0;
        r->colorMark = false;
        Noted<Traced>(r, ReaderStep::kBodyValue, word.text, word.length, r->colorValid ? 1 : 0, ReaderName::kColor);
    } else if (Is(word, kBodyTagNames[kBodyMode])) {
        r->modeMark = true;
    } else if (r->modeMark) {
        const bool active = Is(word, kModeActive);
        if (active) r->scroll = true;
        r->modeMark = false;
        Noted<Traced>(r, ReaderStep::kBodyValue, word.text, word.length, active ? 1 : 0, ReaderName::kMode);
    } else if (Is(word, kBodyTagNames[kBodyVersion])) {
        r->versionMark = true;
    } else if (r->versionMark) {
        CopyTextCut(r->versionText, word.text, kVersionTextLength);
        r->versionMark = false;
        Noted<Traced>(r, ReaderStep::kBodyValue, word.text, word.length, 0, ReaderName::kVersion);
    } else {
        Noted<Traced>(r, ReaderStep::kWordPassed, word.text, word.length, 0);
    }
}

template <bool Traced>
void TakeHitWord(FileReading* r, Word word) {
    if (IsHitName(word, kHitPage)) {
        r->pageMark = true;
    } else if (r->pageMark) {
        r->hitPage = DecimalValue(word.text);
        r->pageMark = false;
        Noted<Traced>(r, ReaderStep::kHitValue, word.text, word.length, r->hitPage, ReaderName::kPage);
    } else if (IsHitName(word, kHitPosition)) {
        r->positionMark = true;
    } else if (r->positionMark) {
        r->hitPosition = DecimalValue(word.text);
        r->positionMark = false;
        Noted<Traced>(r, ReaderStep::kHitValue, word.text, word.length, r->hitPosition, ReaderName::kPosition);
    } else if (IsHitName(word, kHitLength)) {
        r->lengthMark = true;
    } else if (r->lengthMark) {
        r->hitLength = DecimalValue(word.text);
        r->lengthMark = false;
        Noted<Traced>(r, ReaderStep::kHitValue, word.text, word.length, r->hitLength, ReaderName::kLength);
    } else {
        Noted<Traced>(r, ReaderStep::kWordPassed, word.text, word.length, 1);
    }
}

// The words of a tag after its own word, up to and including the first that
// ends in ">" (that ">" cut off), or to the end of the text. A tag word that
// ends in ">" has no attributes. A tag end that is only ">" or "/>" is no
// word of the tag: a name still waiting for its value keeps waiting, instead
// of taking the bracket as its value (a position of 0, say).
template <bool Traced, void (*Take)(FileReading*, Word)>
void ReadTag(FileReading* r, Word tagWord) {
    bool closed = tagWord.text[tagWord.length - 1] == '>';
    while (!closed) {
        Word word = NextWordOf<Traced>(r);
        if (word.text == nullptr) return;
        if (word.text[word.length - 1] == '>') {
            closed = true;
            word.text[--word.length] = '\0';
            if (word.length == 0 || (word.length == 1 && word.text[0] == '/')) return;
        }
        Take(r, word);
    }
}

bool HitValuesFit(const FileReading* r) {
    return r->hitPage != kNoPage && r->hitPosition >= 0 && r->hitPosition <= kLastPosition && r->hitLength >= 0 &&
           r->hitLength <= kLastLength;
}

Bool16 AddHitToList(FileReading* r) {
    return HighlightListAddHit(r->list, r->hitPage, static_cast<std::uint16_t>(r->hitPosition),
                               static_cast<std::uint16_t>(r->hitLength));
}

// The names of a tag still waiting for their values, as bits of ReaderName.
std::int32_t MarksWaiting(const FileReading* r) {
    const bool marks[] = {r->unitsMark, r->colorMark,    r->modeMark,  r->versionMark,
                          r->pageMark,  r->positionMark, r->lengthMark};
    std::int32_t bits = 0;
    for (std::size_t i = 0; i < sizeof marks / sizeof marks[0]; ++i) {
        if (marks[i]) bits |= 1 << i;
    }
    return bits;
}

// AddHit with a trace: the same, and what became of the tag reported.
void AddHitAndNote(FileReading* r, TagPlace tag) {
    ReaderHitOutcome outcome = ReaderHitOutcome::kAdded;
    if (r->hitPage == kNoPage) {
        outcome = ReaderHitOutcome::kNoPage;
    } else if (r->hitPosition == -1) {
        outcome = ReaderHitOutcome::kNoPosition;
    } else if (!HitValuesFit(r)) {
        outcome = ReaderHitOutcome::kOutOfRange;
    } else {
        const std::uint32_t before = HighlightListGetTotalHits(r->list);
        if (AddHitToList(r) == 0) {
            outcome = ReaderHitOutcome::kNotStored;
        } else if (HighlightListGetTotalHits(r->list) == before) {
            outcome = ReaderHitOutcome::kAlreadyThere;
        }
    }
    NoteHitEnd(r, tag, outcome);
}

// Adds the hit of the tag just read, when its values make one.
template <bool Traced>
void AddHit(FileReading* r, TagPlace tag) {
    if constexpr (Traced) {
        AddHitAndNote(r, tag);
        return;
    }
    if (!HitValuesFit(r)) return;
    // A hit that cannot be stored is missing from the list; reading goes on.
    static_cast<void>(AddHitToList(r));
}

// A hit tag, and the plain hit tags that follow it straight away: runs of
// standard lines read as such, other lines in the common form as such, the
// rest by the plain reading.
template <bool Traced>
void ReadHitTag(FileReading* r, Word tagWord) {
    for (;;) {
        if (!ReadStandardHitRun<Traced>(r, tagWord)) {
            r->hitPage = kNoPage;
            r->hitPosition = -1;
            r->hitLength = 0;
            // Taken before the tag's words: a quoted one among them may
            // overwrite the buffer a piece of a quoted word lies in.
            const TagPlace tag = PlaceOf<Traced>(r, tagWord);
            const bool plain = ReadCommonHitLine(r, tagWord) || ReadPlainHitTag<Traced>(r, tagWord);
            if (!plain) ReadTag<Traced, &TakeHitWord<Traced>>(r, tagWord);
            AddHit<Traced>(r, tag);
            if (!plain) return;
        }
        if (!NextCommonHitTagWord(r, &tagWord) && !NextPlainHitTagWord(r, &tagWord)) return;
    }
}

template <bool Traced>
bool ReadWords(FileReading* r) {
    for (Word word = NextWordOf<Traced>(r); word.text != nullptr; word = NextWordOf<Traced>(r)) {
        const Keyword keyword = KeywordOf(word);
        if (r->headerExpected) {
            if (keyword != Keyword::kHeader) {
                Noted<Traced>(r, ReaderStep::kNoHeader, word.text, word.length);
                return false;
            }
            r->headerExpected = false;
            Noted<Traced>(r, ReaderStep::kHeader, word.text, word.length);
            continue;
        }
        switch (keyword) {
        case Keyword::kBodyTag: {
            Noted<Traced>(r, ReaderStep::kBodyTag, word.text, word.length);
            const TagPlace tag = PlaceOf<Traced>(r, word);
            ReadTag<Traced, &TakeBodyWord<Traced>>(r, word);
            if (Traced && MarksWaiting(r) != 0) NotedAt<Traced>(r, ReaderStep::kMarksWaiting, tag, MarksWaiting(r));
            break;
        }
        case Keyword::kSectionOpen: {
            const bool made = r->list == nullptr;
            if (made) r->list = HighlightListCreate(reinterpret_cast<std::uintptr_t>(r->view));
            Noted<Traced>(r, ReaderStep::kSectionOpen, word.text, word.length, r->list == nullptr ? -1 : made ? 1 : 0);
            if (r->list == nullptr) return false;
            r->inSection = true;
            break;
        }
        case Keyword::kSectionClose:
            Noted<Traced>(r, ReaderStep::kSectionClose, word.text, word.length, r->list != nullptr ? 1 : 0);
            if (r->list != nullptr) r->inSection = false;
            break;
        case Keyword::kHitTag:
            if (r->list != nullptr && r->inSection) {
                ReadHitTag<Traced>(r, word);
            } else {
                Noted<Traced>(r, ReaderStep::kHitTagOutside, word.text, word.length);
            }
            break;
        case Keyword::kBodyEnd:
            // Before the first hit it is ignored.
            if (r->list != nullptr && HighlightListGetTotalHits(r->list) != 0) {
                Noted<Traced>(r, ReaderStep::kBodyEnd, word.text, word.length);
                return true;
            }
            Noted<Traced>(r, ReaderStep::kBodyEndIgnored, word.text, word.length);
            break;
        case Keyword::kFileEnd:
            Noted<Traced>(r, ReaderStep::kFileEnd, word.text, word.length,
                 r->list != nullptr ? static_cast<std::int32_t>(HighlightListGetTotalHits(r->list)) : 0);
            return false;
        case Keyword::kHeader:
        case Keyword::kNone:
            if (word.text[0] == '<') Noted<Traced>(r, ReaderStep::kOtherTag, word.text, word.length);
            break;
        }
    }
    Noted<Traced>(r, ReaderStep::kTextEnd, nullptr, 0,
         r->list != nullptr ? static_cast<std::int32_t>(HighlightListGetTotalHits(r->list)) : 0);
    return false;
}

}  // namespace

void hlformat::NoteHitEnd(const FileReading* r, TagPlace tag, ReaderHitOutcome outcome) {
    constexpr bool Traced = true;
    if (const std::int32_t waiting = MarksWaiting(r)) NotedAt<Traced>(r, ReaderStep::kMarksWaiting, tag, waiting);
    NotedAt<Traced>(r, ReaderStep::kHitEnd, tag, static_cast<std::int32_t>(outcome));
}

void FillWorkingCopy(WordSource* source, char* from, std::size_t ahead) {
    if (source->filled == source->end) return;
    char* const upTo = static_cast<std::size_t>(source->end - from) <= ahead ? source->end : from + ahead;
    if (upTo <= source->filled) return;
    char* const start = from > source->filled ? from : source->filled;
    std::memcpy(start, source->value + (start - source->copy), static_cast<std::size_t>(upTo - start));
    *upTo = '\0';
    source->filled = upTo;
}

bool ReadHighlightFormat(FileReading* r) {
    return gReaderTrace != nullptr ? ReadWords<true>(r) : ReadWords<false>(r);
}

void NoteWordsNotRead(FileReading* r) {
    for (Word word = NextWordOf<true>(r); word.text != nullptr; word = NextWordOf<true>(r)) {
        if (KeywordOf(word) != Keyword::kNone || word.text[0] == '<') {
            Note(r, ReaderStep::kNotRead, word.text, word.length);
        }
    }
}

}  // namespace lumiver
