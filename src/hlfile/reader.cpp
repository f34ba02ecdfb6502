#include "hlfile/reader.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "boundary/atoms.h"
#include "boundary/empty_proc.h"
#include "boundary/guarded.h"
#include "boundary/state.h"
#include "display/highlights.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "hlfile/char_classes.h"
#include "hlfile/tokenizer.h"
#include "locale/language.h"

namespace lumiver {

namespace {

// ---- Words ---------------------------------------------------------------------

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// AsciiLower of every byte, looked up rather than decided for each byte of
// each keyword test.
constexpr std::array<unsigned char, 256> BuildLowerCase() {
    std::array<unsigned char, 256> lower{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        lower[byte] = static_cast<unsigned char>(AsciiLower(static_cast<char>(byte)));
    }
    return lower;
}
constexpr std::array<unsigned char, 256> kLowerCase = BuildLowerCase();

// The words of the working copy, one after another, where they stand in it.
// A word in which a ">" is followed by a "<" is handed out in pieces split
// between the two, so that tags written together ("<XML><Body", "/></loc>",
// "</Body></XML>") are read as the separate words they are.
struct WordSource {
    TokenizerState tokenizer;
    char* cursor;
    // The rest of the last word, not handed out yet: its first byte, a "<",
    // stands overwritten by the NUL that ends the piece before it. Null when
    // the last word is used up.
    char* nextPiece;
    // The end of the last word, where its NUL stands.
    char* wordEnd;
};

// A word or piece: NUL-terminated, changeable in place until the next word
// is taken; text is null once the text is used up.
struct Word {
    char* text;
    std::size_t length;
};

// The first ">" of the length bytes at text that a "<" follows, or null.
// Words are short: a plain look at each byte is quicker than a call.
char* FindJoinedTags(char* text, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == '>' && text[i + 1] == '<') return text + i;
    }
    return nullptr;
}

// Inlined into the reader's three loops, whatever the compiler would judge:
// it runs for every word, and the call costs about what its own work does.
[[gnu::always_inline]] inline Word NextWord(WordSource* source) {
    char* word = source->nextPiece;
    if (word != nullptr) {
        *word = '<';
        source->nextPiece = nullptr;
    } else {
        std::int32_t length = 0;
        word = TokenizerNextWordInPlace(&source->tokenizer, &source->cursor, &length);
        if (word == nullptr) return {nullptr, 0};
        source->wordEnd = word + length;
    }
    if (char* split = FindJoinedTags(word, static_cast<std::size_t>(source->wordEnd - word))) {
        source->nextPiece = split + 1;
        *source->nextPiece = '\0';
        return {word, static_cast<std::size_t>(source->nextPiece - word)};
    }
    return {word, static_cast<std::size_t>(source->wordEnd - word)};
}

// Whether the length bytes of word are keyword, apart from the case of the
// ASCII letters: what TextCompareNoCase finds equal, decided by the lengths
// for nearly every word.
bool Is(const char* word, std::size_t length, std::string_view keyword) {
    if (length != keyword.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (kLowerCase[static_cast<unsigned char>(word[i])] !=
            kLowerCase[static_cast<unsigned char>(keyword[i])]) {
            return false;
        }
    }
    return true;
}

bool Is(Word word, std::string_view keyword) { return Is(word.text, word.length, keyword); }

// What a word outside a tag is to the reader.
enum class Keyword { kNone, kHeader, kBodyTag, kSectionOpen, kSectionClose, kHitTag, kBodyEnd, kFileEnd };

struct KeywordText {
    std::string_view text;
    Keyword keyword;
};

// Every keyword, apart from the case of its letters; no two are alike, so
// the order only decides how soon a word is found: the hit tags, of which a
// file holds the most, come first.
constexpr KeywordText kKeywords[] = {
    {"<loc", Keyword::kHitTag},
    {"<location", Keyword::kHitTag},
    {"<loc>", Keyword::kHitTag},
    {"<location>", Keyword::kHitTag},
    {"<XML>", Keyword::kHeader},
    {"<?XML", Keyword::kHeader},
    {"<Body>", Keyword::kBodyTag},
    {"<Body", Keyword::kBodyTag},
    {"<highlights>", Keyword::kSectionOpen},
    {"<highlight>", Keyword::kSectionOpen},
    {"</highlights>", Keyword::kSectionClose},
    {"</highlight>", Keyword::kSectionClose},
    {"</Body>", Keyword::kBodyEnd},
    {"</XML>", Keyword::kFileEnd},
};

// Which keyword a word is. Keywords all start with "<": any other word is
// told at its first byte, and most of the rest by their lengths.
Keyword KeywordOf(Word word) {
    if (word.text[0] != '<') return Keyword::kNone;
    for (const KeywordText& keyword : kKeywords) {
        if (Is(word, keyword.text)) return keyword.keyword;
    }
    return Keyword::kNone;
}

// How much of a "Units" and a "version" value counts.
constexpr std::size_t kUnitsTextLength = 14;
constexpr std::size_t kVersionTextLength = 9;

constexpr std::int32_t kNoPage = -1;
// A position or length that does not fit its 16-bit field adds no hit: cut to
// its low 16 bits it would highlight other text. 65535 is no position.
constexpr std::int32_t kLastPosition = 65534;
constexpr std::int32_t kLastLength = 65535;
constexpr std::int32_t kDefaultWordFinderVersion = 2;
constexpr std::uint32_t kWordFinderFlags = 8;

// ---- The reading -----------------------------------------------------------------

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
};

void CopyCut(char* to, const char* from, std::size_t most) {
    std::size_t n = 0;
    while (n < most && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The C library's conversion of decimal text (leading white space, a sign,
// the digits up to the first other character; 0 without digits), held at
// the ends of the 32-bit range instead of wrapping. Written out rather than
// asked of strtoll, whose calls cost about a tenth of reading a hit line.
std::int32_t DecimalValue(const char* word) {
    const auto* at = reinterpret_cast<const unsigned char*>(word);
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    // Once past the 32-bit range the digits no longer count: the value is
    // held at its end. Below that bound the sum fits 64 bits with room.
    std::int64_t magnitude = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*at - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

void TakeBodyWord(FileReading* r, Word word) {
    if (Is(word, "Units")) {
        r->unitsMark = true;
    } else if (r->unitsMark) {
        CopyCut(r->unitsText, word.text, kUnitsTextLength);
        r->unitsMark = false;
    } else if (Is(word, "color")) {
        r->colorMark = true;
    } else if (r->colorMark) {
        const char* digits = word.text[0] == '#' ? word.text + 1 : word.text;
        r->colorValid = ColorParseHex(digits, &r->red, &r->green, &r->blue) != 0;
        r->colorMark = false;
    } else if (Is(word, "mode")) {
        r->modeMark = true;
    } else if (r->modeMark) {
        if (Is(word, "active")) r->scroll = true;
        r->modeMark = false;
    } else if (Is(word, "version")) {
        r->versionMark = true;
    } else if (r->versionMark) {
        CopyCut(r->versionText, word.text, kVersionTextLength);
        r->versionMark = false;
    }
}

void TakeHitWord(FileReading* r, Word word) {
    if (Is(word, "page") || Is(word, "pg")) {
        r->pageMark = true;
    } else if (r->pageMark) {
        r->hitPage = DecimalValue(word.text);
        r->pageMark = false;
    } else if (Is(word, "position") || Is(word, "pos")) {
        r->positionMark = true;
    } else if (r->positionMark) {
        r->hitPosition = DecimalValue(word.text);
        r->positionMark = false;
    } else if (Is(word, "length") || Is(word, "len")) {
        r->lengthMark = true;
    } else if (r->lengthMark) {
        r->hitLength = DecimalValue(word.text);
        r->lengthMark = false;
    }
}

// The words of a tag after its own word, up to and including the first that
// ends in ">" (that ">" cut off), or to the end of the text. A tag word that
// ends in ">" has no attributes. A tag end that is only ">" or "/>" is no
// word of the tag: a name still waiting for its value keeps waiting, instead
// of taking the bracket as its value (a position of 0, say).
template <void (*Take)(FileReading*, Word)>
void ReadTag(FileReading* r, Word tagWord) {
    bool closed = tagWord.text[tagWord.length - 1] == '>';
    while (!closed) {
        Word word = NextWord(&r->words);
        if (word.text == nullptr) return;
        if (word.text[word.length - 1] == '>') {
            closed = true;
            word.text[--word.length] = '\0';
            if (word.length == 0 || (word.length == 1 && word.text[0] == '/')) return;
        }
        Take(r, word);
    }
}

// Between two words of a plain tag: white space and other characters, but
// not the "!" that opens a sentence end, and not the end of the text.
constexpr bool IsPlainSeparator(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & (ClassSpace | ClassSymbol)) != 0;
}

// A word character that goes on a word of a plain tag: not the ">" that may
// end the tag.
constexpr bool ContinuesPlainWord(std::int32_t c) {
    return (kCharClasses[static_cast<std::size_t>(c)] & (ClassWord | ClassTagEnd)) == ClassWord;
}

// The hit's three values, as a plain tag's names pick them.
enum HitValue { kHitPage, kHitPosition, kHitLength, kNoHitValue };

// The length bytes at text as a number, the first byte lowest, each ASCII
// letter in lower case; other bytes change too, so a match tells letters
// only: every attribute name is letters alone.
template <std::size_t Length>
std::uint64_t LowerCaseBytes(const char* text) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, Length);
    constexpr std::uint64_t kCaseBits = 0x2020202020202020u >> (64 - 8 * Length);
    return bytes | kCaseBits;
}

template <std::size_t Length>
constexpr std::uint64_t NameBytes(const char (&name)[Length + 1]) {
    std::uint64_t bytes = 0;
    for (std::size_t i = Length; i-- > 0;) bytes = bytes << 8 | static_cast<unsigned char>(name[i]);
    return bytes;
}

// Which of the hit's values an attribute name stands for. A name matches
// whatever the case of its letters, as the word-by-word reading has it; the
// word holds word characters alone, and of those only the letters match a
// name's letters apart from case.
HitValue HitValueNamed(const char* word, std::size_t length) {
    switch (length) {
    case 2: return LowerCaseBytes<2>(word) == NameBytes<2>("pg") ? kHitPage : kNoHitValue;
    case 3: {
        const std::uint64_t bytes = LowerCaseBytes<3>(word);
        if (bytes == NameBytes<3>("pos")) return kHitPosition;
        return bytes == NameBytes<3>("len") ? kHitLength : kNoHitValue;
    }
    case 4: return LowerCaseBytes<4>(word) == NameBytes<4>("page") ? kHitPage : kNoHitValue;
    case 6: return LowerCaseBytes<6>(word) == NameBytes<6>("length") ? kHitLength : kNoHitValue;
    case 8: return LowerCaseBytes<8>(word) == NameBytes<8>("position") ? kHitPosition : kNoHitValue;
    default: return kNoHitValue;
    }
}

// The rest of a hit tag written the plain way search engines write it
// (` pg="3" pos="120" len="2"/>`), read in one pass over its bytes instead
// of word by word: every attribute name is followed by its value, digits
// alone, and the tag ends with a ">" or "/>" standing alone. What it gives
// is what the word-by-word reading gives for such a tag: the same values,
// the same marks (none left waiting) and the words source where that
// reading leaves it, except that no NUL is written into the text, which no
// later word reads.
//
// Anything else is left to the word-by-word reading: a mark left waiting
// by an earlier tag, a name whose value is not digits or that the tag
// ends before, a value of ten digits or more (it may need holding at the
// end of the 32-bit range), a word with a ">" that is not a bare tag end
// (tags written together among them), a sentence end, a quoted word, a
// word of the longest length, the end of the text. Then nothing has been
// changed and false is returned.
bool ReadPlainHitTag(FileReading* r, Word tagWord) {
    WordSource& source = r->words;
    if (tagWord.text[tagWord.length - 1] == '>' || r->pageMark || r->positionMark || r->lengthMark ||
        source.nextPiece != nullptr || source.tokenizer.pending == TokenSpace) {
        return false;
    }
    // The character in hand, that ended the tag's own word, and the cursor
    // just past it, as the tokenizer holds them.
    std::int32_t c = source.tokenizer.pending;
    // A tag word cut at the longest length goes on in the next word, which
    // starts at the character in hand; the word-by-word reading sees to it.
    if (IsWordChar(c)) return false;
    const char* at = source.cursor;
    std::int32_t values[] = {kNoPage, -1, 0};  // page, position, length
    HitValue waiting = kNoHitValue;            // the value the last name waits for
    for (;;) {
        while (IsPlainSeparator(c)) c = static_cast<unsigned char>(*at++);
        const char* const word = at - 1;
        if (waiting != kNoHitValue) {
            // The value: digits up to the end of the word, nine at the most.
            std::uint32_t value = static_cast<std::uint32_t>(c) - unsigned{'0'};
            if (value > 9) return false;
            for (std::uint32_t digit; (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9; ++at) {
                value = value * 10 + digit;
            }
            if (at - word > 9 || ContinuesPlainWord(static_cast<unsigned char>(*at)) || *at == '>') return false;
            values[waiting] = static_cast<std::int32_t>(value);
            waiting = kNoHitValue;
        } else if (c == '>' || c == '/') {
            // A bare tag end, which nothing of a word may follow.
            if (c == '/' && *at++ != '>') return false;
            if (IsWordChar(static_cast<unsigned char>(*at))) return false;
            break;
        } else {
            // A name, or a word the reading passes over. The scan is not
            // held at the longest length: the NUL ends it, and a word that
            // long is read again, once, word by word.
            if (!IsWordChar(c) || c == '\'' || c == '(') return false;
            while (ContinuesPlainWord(static_cast<unsigned char>(*at))) ++at;
            if (*at == '>' || at - word >= kTokenMaxLength - 1) return false;
            waiting = HitValueNamed(word, static_cast<std::size_t>(at - word));
        }
        c = static_cast<unsigned char>(*at++);
        // The text's NUL ends the word and the tag before it is closed.
        if (c == 0) return false;
    }
    // The character after the tag end, read as the tokenizer reads it: the
    // cursor does not pass the text's NUL.
    c = static_cast<unsigned char>(*at);
    if (c != 0) ++at;
    source.tokenizer.pending = c;
    source.tokenizer.pendingAfter = 0;
    source.cursor = const_cast<char*>(at);
    r->hitPage = values[kHitPage];
    r->hitPosition = values[kHitPosition];
    r->hitLength = values[kHitLength];
    return true;
}

// After a plain hit tag: the next word, when it is a hit tag's own word
// ("<loc" or "<location", any case) standing after a plain run of
// separators, taken as NextWord would take it (a NUL after it, the
// character after it in hand), so that a run of plain hit tags is read
// without a trip through the reader's loop for each. Anything else is left
// untouched for the loop to read.
bool NextPlainHitTagWord(FileReading* r, Word* tagWord) {
    WordSource& source = r->words;
    std::int32_t c = source.tokenizer.pending;
    char* at = source.cursor;
    while (IsPlainSeparator(c)) c = static_cast<unsigned char>(*at++);
    if (c != '<') return false;
    char* const word = at - 1;
    while (ContinuesPlainWord(static_cast<unsigned char>(*at))) ++at;
    const std::size_t length = static_cast<std::size_t>(at - word);
    // The scan stops before a ">", so of the hit tags' words only "<loc"
    // and "<location" can be found here.
    if (*at == '>' || *at == '\0' || KeywordOf({word, length}) != Keyword::kHitTag) return false;
    source.tokenizer.pending = static_cast<unsigned char>(*at);
    source.tokenizer.pendingAfter = 0;
    *at++ = '\0';
    source.cursor = at;
    source.wordEnd = word + length;
    *tagWord = {word, length};
    return true;
}

// Adds the hit of the tag just read, when its values make one.
void AddHit(FileReading* r) {
    if (r->hitPage == kNoPage || r->hitPosition < 0 || r->hitPosition > kLastPosition ||
        r->hitLength < 0 || r->hitLength > kLastLength) {
        return;
    }
    // A hit that cannot be stored is missing from the list; reading goes on.
    static_cast<void>(HighlightListAddHit(r->list, r->hitPage,
                                          static_cast<std::uint16_t>(r->hitPosition),
                                          static_cast<std::uint16_t>(r->hitLength)));
}

// A hit tag, and the plain hit tags that follow it straight away.
void ReadHitTag(FileReading* r, Word tagWord) {
    for (;;) {
        r->hitPage = kNoPage;
        r->hitPosition = -1;
        r->hitLength = 0;
        const bool plain = ReadPlainHitTag(r, tagWord);
        if (!plain) ReadTag<&TakeHitWord>(r, tagWord);
        AddHit(r);
        if (!plain || !NextPlainHitTagWord(r, &tagWord)) return;
    }
}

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
    ResourceStringLoad(kStringYes, yes, sizeof yes);
    ResourceStringLoad(kStringNo, no, sizeof no);
    ResourceStringLoad(kStringVersionQuestion, message, sizeof message);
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
    std::int32_t version = kDefaultWordFinderVersion;
    if (r->versionText[0] != '\0') version = DecimalValue(r->versionText);
    if (!characters && !WordFinderAvailable(r, version)) {
        if (!UserWantsHighlightsAnyway()) return;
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
}

// The words of the working copy, up to "</Body>" with hits (which shows
// them), "</XML>", the end of the text, or a first word that is no header.
void ReadWords(FileReading* r) {
    for (Word word = NextWord(&r->words); word.text != nullptr; word = NextWord(&r->words)) {
        const Keyword keyword = KeywordOf(word);
        if (r->headerExpected) {
            if (keyword != Keyword::kHeader) return;
            r->headerExpected = false;
            continue;
        }
        switch (keyword) {
        case Keyword::kBodyTag: ReadTag<&TakeBodyWord>(r, word); break;
        case Keyword::kSectionOpen:
            if (r->list == nullptr) {
                r->list = HighlightListCreate(reinterpret_cast<std::uintptr_t>(r->view));
                if (r->list == nullptr) return;
            }
            r->inSection = true;
            break;
        case Keyword::kSectionClose:
            if (r->list != nullptr) r->inSection = false;
            break;
        case Keyword::kHitTag:
            if (r->list != nullptr && r->inSection) ReadHitTag(r, word);
            break;
        case Keyword::kBodyEnd:
            // Before the first hit it is ignored.
            if (r->list != nullptr && HighlightListGetTotalHits(r->list) != 0) {
                ShowHits(r);
                return;
            }
            break;
        case Keyword::kFileEnd: return;
        case Keyword::kHeader:
        case Keyword::kNone: break;
        }
    }
}

void ReadFileWork(void* context) {
    auto* r = static_cast<FileReading*>(context);
    r->copy = static_cast<char*>(UtilityAlloc(r->length + 1));
    if (r->copy == nullptr) return;
    std::memcpy(r->copy, r->text, r->length);
    r->copy[r->length] = '\0';
    TokenizerInit(&r->words.tokenizer);
    r->words.cursor = r->copy;
    ReadWords(r);
    if (r->result != 0) ViewerToolbarUpdateButtons(ViewerGetToolbar());
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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

std::int16_t TextCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int difference =
            static_cast<unsigned char>(AsciiLower(*a)) - static_cast<unsigned char>(AsciiLower(*b));
        if (difference != 0 || *a == '\0') return static_cast<std::int16_t>(difference);
    }
}

Bool16 ColorParseHex(const char* text, std::int16_t* red, std::int16_t* green, std::int16_t* blue) {
    std::size_t digits = 0;
    for (; text[digits] != '\0'; ++digits) {
        if (HexDigitValue(text[digits]) < 0) return kFalse;
    }
    // Fewer than six digits leave components with nothing to come from.
    if (digits < 6) return kFalse;
    std::int16_t* const components[] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        std::uint16_t value = 0;
        HexDigitsToNumber(pair, &value);
        *components[i] = static_cast<std::int16_t>(value);
    }
    return kTrue;
}

Bool16 HexDigitsToNumber(const char* text, std::uint16_t* value) {
    std::uint16_t number = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) break;
        number = static_cast<std::uint16_t>(number * 16 + digit);
    }
    *value = number;
    return kTrue;
}

}  // namespace lumiver
