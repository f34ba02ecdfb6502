// The end of a reading, and the handler around it: the working copy made
// and freed, the units, colour and scrolling the file settled, the word
// finder's test and the question when it fails, the callbacks, the list
// handed to the display, and the toolbar brought up to date. The format
// itself is read in format.cpp.
#include "hlfile/reader.h"

#include <cstring>

#include "boundary/atoms.h"
#include "boundary/empty_proc.h"
#include "boundary/guarded.h"
#include "boundary/state.h"
#include "display/highlights.h"
#include "hits/highlight_list.h"
#include "hlfile/reading.h"
#include "hlfile/text.h"
#include "locale/language.h"
#include "resources/lumiver_resources.h"

namespace lumiver {

namespace {

constexpr std::int32_t kDefaultWordFinderVersion = 2;
constexpr std::uint32_t kWordFinderFlags = 8;

// ---- Showing the hits ------------------------------------------------------------

// 0 to 255 onto 0 to 1.0 in 16.16, rounded to the nearest (no value lies
// halfway), so that 255 is the 1.0 of the default colour.
Fixed ColorComponent(std::int16_t value) { return (Fixed{value} * kFixedOne + 127) / 255; }

void MakeFinderWork(void* context) {
    auto* r = static_cast<FileReading*>(context);
    Document document = ViewerDocViewGetDocument(r->view);
    r->finder = DocModelCreateWordFinder(document, 0, 0, 0, r->finderVersion, kWordFinderFlags, 0);
}

void DestroyFinderWork(void* context) {
    DocModelDestroyWordFinder(static_cast<FileReading*>(context)->finder);
}

// Whether the viewer can make a word finder of the version for the view's
// document: one is made and destroyed again. A failure while it is made means
// it cannot; one while it is destroyed is dropped. A version that does not
// fit the display's 16 bits is not asked for.
bool WordFinderAvailable(FileReading* r, std::int32_t version) {
    if (version < 0 || version > 0xFFFF) return false;
    r->finderVersion = static_cast<std::uint32_t>(version);
    // A failure as the frame is removed still leaves the finder made.
    static_cast<void>(GuardedCall(&MakeFinderWork, r));
    if (r->finder == nullptr) return false;
    // Until the destroying stretch has run the finder stays in the record,
    // so that a failure before it (its frame cannot be pushed) still has
    // the finder destroyed on the way out.
    static_cast<void>(GuardedCall(&DestroyFinderWork, r));
    r->finder = nullptr;
    return true;
}

// The question whether to show highlights that may be counted wrongly: true
// when the user chose the first button.
bool UserWantsHighlightsAnyway() {
    char yes[kButtonTextSize] = {};
    char no[kButtonTextSize] = {};
    char message[kQuestionTextSize] = {};
    ResourceStringLoad(LUMIVER_STRING_QUESTION_YES, yes, sizeof yes);
    ResourceStringLoad(LUMIVER_STRING_QUESTION_NO, no, sizeof no);
    ResourceStringLoad(LUMIVER_STRING_QUESTION, message, sizeof message);
    return ViewerShowAlert(kAlertQuestion, message, yes, no, nullptr, 0) == 1;
}

// At "</Body>" with hits: settles unit, colour and version and hands the
// list to the display.
void ShowHits(FileReading* r) {
    ViewerColor color{};
    const ViewerColor* colorShown = nullptr;
    if (r->colorValid) {
        color.space = 1;
        color.values[0] = ColorComponent(r->red);
        color.values[1] = ColorComponent(r->green);
        color.values[2] = ColorComponent(r->blue);
        colorShown = &color;
    }
    const bool characters = TextCompareNoCase(r->unitsText, "characters") == 0;
    Note(r, ReaderStep::kUnitsSettled, nullptr, 0, characters ? 1 : 0);
    Note(r, ReaderStep::kColorSettled, nullptr, 0, colorShown != nullptr ? 1 : 0);
    std::int32_t version = kDefaultWordFinderVersion;
    if (r->versionText[0] != '\0') version = DecimalValue(r->versionText);
    if (!characters) Note(r, ReaderStep::kVersionSettled, nullptr, 0, version);
    if (!characters && !WordFinderAvailable(r, version)) {
        Note(r, ReaderStep::kFinderMissing, nullptr, 0, version);
        const bool anyway = UserWantsHighlightsAnyway();
        Note(r, ReaderStep::kAnswer, nullptr, 0, anyway ? 1 : 0);
        if (!anyway) return;
        version = kDefaultWordFinderVersion;
    }

    // Made once and kept: each callback is a viewer object never released.
    if (gState.readerReleaseCallback == nullptr) {
        gState.readerReleaseCallback = WrapProc(&EmptyProc);
    }
    if (gState.readerNotifyCallback == nullptr) {
        gState.readerNotifyCallback = WrapProc(&EmptyProc);
    }
    const Bool16 scroll = r->scroll ? kTrue : kFalse;
    if (characters) {
        r->result =
            HighlightsShowInUnits(r->view, r->list, UnitsCharacters, gState.readerNotifyCallback,
                                  gState.readerReleaseCallback, scroll, colorShown);
    } else {
        r->result = HighlightsShowWords(r->view, r->list, gState.readerNotifyCallback,
                                        gState.readerReleaseCallback, scroll, colorShown,
                                        static_cast<std::uint16_t>(version));
    }
    Note(r, ReaderStep::kShown, nullptr, 0, r->result);
}

void ReadFileWork(void* context) {
    auto* r = static_cast<FileReading*>(context);
    r->copy = static_cast<char*>(UtilityAlloc(r->length + 1));
    if (r->copy == nullptr) return;
    r->copy[r->length] = '\0';
    WordSource& words = r->words;
    words.value = r->text;
    words.copy = r->copy;
    words.end = r->copy + r->length;
    words.filled = r->copy;
    // Traced, the copy is made whole at once: the traced reading takes every
    // word from the copy, its notes point into it, and the words it never
    // read are noted from it at the end. The plug-in's own reading fills it
    // a step ahead, and reads runs of standard lines in the value without
    // copying them.
    FillWorkingCopy(&words, r->copy, gReaderTrace != nullptr ? r->length : gCopyFillStep);
    TokenizerInit(&words.tokenizer);
    words.cursor = r->copy;
    if (ReadHighlightFormat(r)) ShowHits(r);
    if (gReaderTrace != nullptr) NoteWordsNotRead(r);
    if (r->result != 0) ViewerToolbarUpdateButtons(ViewerGetToolbar());
}

}  // namespace

Bool16 ORVANNE_CALL HighlightParamHandler(Atom key, const char* text, std::uint32_t length,
                                          DocView view) {
    if (key != AtomOnce(&gState.paramKeyOrvakivAtom, kParamKeyOrvakiv) &&
        key != AtomOnce(&gState.paramKeyXmlAtom, kParamKeyXml)) {
        return kFalse;
    }
    if (view == nullptr) return kFalse;
    if (text != nullptr && length != 0) static_cast<void>(HighlightFileRead(view, text, length));
    return kTrue;
}

Bool16 HighlightFileRead(DocView view, const char* text, std::uint32_t length) {
    // Nothing to read, or no room for the terminator in a 32-bit block size.
    if (view == nullptr || text == nullptr || length == 0 || length == 0xFFFFFFFFu) return kFalse;
    FileReading reading{};
    reading.view = view;
    reading.text = text;
    reading.length = length;
    reading.headerExpected = true;
    reading.red = reading.green = reading.blue = -1;

    const Bool16 finished = GuardedCall(&ReadFileWork, &reading);
    // A failure that came before the finder's own frame was pushed.
    if (reading.finder != nullptr) static_cast<void>(GuardedCall(&DestroyFinderWork, &reading));
    // The display keeps its own copy of the list.
    if (reading.list != nullptr) HighlightListFree(reading.list);
    if (reading.copy != nullptr) UtilityFree(reading.copy);
    // A failure that came through the reading goes on to the caller, with
    // nothing of the reader's left behind.
    if (finished == 0) KernelRaise(KernelGetErrorCode());
    return reading.result;
}

}  // namespace lumiver
