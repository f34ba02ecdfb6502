/*
 * Turns the notes that the plug-in's reader left while reading a highlight file into rows, with a
 * fate and a detail for each, and into one reason when nothing was shown. Explain feeds the notes
 * in their order to a Reading, which keeps the open body tag, the values of the current hit tag
 * and the settings read so far. Hits the reader added are also checked against the page counts of
 * the document. The notes must come from the same text, because rows are cut out of it by offset.
 * finish() runs last, as the answer to a version question and the display's result can change a
 * row or the end reason already set.
 */
#include "explanation.h"

#include <algorithm>
#include <cctype>

#include "hlfile/reader.h"

namespace lumiver_view {
namespace {

using lumiver::ReaderHitOutcome;
using lumiver::ReaderName;
using lumiver::ReaderNote;
using lumiver::ReaderStep;

// How much of a tag a row shows.
constexpr std::size_t kTagWidth = 60;
// How much of a "Units" value the reader compares (its first 14 characters).
constexpr std::size_t kUnitsTextLength = 14;

// The names as details print them. The return after the switch covers a value outside the
// enumeration, and leaving out a default lets the compiler warn about an enumerator without a
// case.
const char* NameText(ReaderName name) {
    switch (name) {
    case ReaderName::kUnits: return "Units";
    case ReaderName::kColor: return "color";
    case ReaderName::kMode: return "mode";
    case ReaderName::kVersion: return "version";
    case ReaderName::kPage: return "page";
    case ReaderName::kPosition: return "position";
    case ReaderName::kLength: return "length";
    }
    return "?";
}

// Uses the reader library's own comparison, so that a value counts as equal here by the rule the
// library applies.
bool SameNoCase(const std::string& a, const char* b) { return lumiver::TextCompareNoCase(a.c_str(), b) == 0; }

// Whether a word says the number the decimal conversion made of it: an
// optional sign and digits, of a value inside the 32-bit range.
bool SaysItsValue(const std::string& word, std::int32_t value) {
    // The word is brought to the form std::to_string gives and compared as text, which needs no
    // conversion that could itself overflow. "+007" becomes "7" and matches 7; "12x" fails on its
    // letter; "4294967297" matches no 32-bit value, so a wrapped or clamped result shows up as a
    // difference.
    std::string digits = word;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    // The empty check also turns away a lone sign, and all_of by itself would accept an empty
    // string.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Drops leading zeros but keeps the last digit. For "000" the search finds nothing and returns
    // npos, so the minimum is 2 and "0" remains.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // "-0" must become "0", the way to_string writes zero.
    std::string said = negative && digits != "0" ? "-" + digits : digits;
    return said == std::to_string(value);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The bits of the body tag's names among a kMarksWaiting note's.
constexpr unsigned kBodyNames = 0xF;

// The state carried from note to note. It holds the text by reference, so the text must outlive
// it. Rows are remembered as indexes into out.tags, since the vector may move its elements when it
// grows.
struct Reading {
    const std::string& text;
    Explanation out;
    std::vector<std::size_t> lineStarts;  // offsets where lines begin

    // The current body and hit tags, as rows of out.tags.
    std::optional<std::size_t> body, hit;
    // The values the current hit tag took, and the names waiting at its end.
    std::vector<std::string> badValues;
    // One bit per name, 1 << ReaderName, with the body tag's names masked off. Set by a
    // kMarksWaiting note and used up by hitEnd.
    unsigned waiting = 0;
    bool pageGiven = false, positionGiven = false;
    // Where each page and position was first added, by row.
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> firstAt;
    // The settings as far as they were read.
    std::string unitsText;
    // Chooses between the two wordings for a hit tag outside a section: after its end, or before
    // its start.
    bool closedSection = false;
    // -1 means that no missing word finder was noted; finish() tests for a value of 0 or more.
    std::int32_t versionAsked = -1;
    bool answered = false, answeredYes = false;
    std::optional<bool> shownByDisplay;
    std::size_t bodyEndRow = 0;
    bool bodyEnded = false;

    // The first line starts at 0 and each later one just after a newline, so "ab\ncd" gives 0 and
    // 3. The list comes out sorted, as the binary search in row() requires.
    explicit Reading(const std::string& t) : text(t) {
        lineStarts.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') lineStarts.push_back(i + 1);
        }
    }

    std::size_t row(const ReaderNote& note, const char* fate, const std::string& detail) {
        ExplainedTag tag;
        tag.offset = note.offset;
        const auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), note.offset) - lineStarts.begin();
        tag.line = static_cast<std::uint32_t>(line);
        tag.column = static_cast<std::uint32_t>(note.offset - lineStarts[static_cast<std::size_t>(line) - 1] + 1);
        // The tag from its own word to its ">", on its line, cut.
        std::string shown;
        // Stays true when the loop stops because the row is full, and the text then gets "...".
        // Reaching a line end, a NUL, the closing ">" or the end of the text clears it.
        bool cut = true;
        for (std::size_t i = note.offset; i < text.size() && shown.size() < kTagWidth; ++i) {
            const char c = text[i];
            if (c == '\n' || c == '\r' || c == '\0') {
                cut = false;
                break;
            }
            // One character per byte, so a control byte cannot upset the table and a multi-byte
            // character may take several "?". The cast is needed because isprint is undefined for
            // negative char values.
            shown += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '?';
            // A ">" inside the note's own word does not end the tag. For a word of 5 bytes at
            // offset 10, the ">" must be at offset 14 or later.
            if (c == '>' && i + 1 >= note.offset + note.length) {
                cut = false;
                break;
            }
            if (i + 1 == text.size()) cut = false;
        }
        tag.text = cut ? shown + "..." : shown;
        tag.fate = fate;
        tag.detail = detail;
        out.tags.push_back(std::move(tag));
        return out.tags.size() - 1;
    }

    // substr throws when the offset lies beyond the text, so the note must belong to this text.
    std::string word(const ReaderNote& note) const { return text.substr(note.offset, note.length); }

    // A body tag's row takes the first problem it shows; later ones join
    // its detail.
    void bodyProblem(const char* fate, const std::string& detail) {
        // With no body tag open there is no row to mark, and the problem is dropped.
        if (!body) return;
        ExplainedTag& tag = out.tags[*body];
        if (IsFineFate(tag.fate)) {
            tag.fate = fate;
            tag.detail = detail;
        } else {
            tag.detail += "; also " + std::string(fate) + ": " + detail;
        }
    }

    void bodyValue(const ReaderNote& note) {
        const std::string value = word(note);
        switch (note.name) {
        case ReaderName::kUnits:
            // Kept beyond this tag: inDocument and finish() choose the unit from it. A later Units
            // value replaces it.
            unitsText = value.substr(0, kUnitsTextLength);
            if (!SameNoCase(unitsText, "characters") && !SameNoCase(value, "words")) {
                bodyProblem("units-unknown",
                            "Units=" + Quoted(value) + " is neither \"characters\" nor \"words\": counted in words");
            }
            break;
        case ReaderName::kColor:
            // The reader has already judged the value, and 0 is its refusal; the word is used here
            // just for the message. The same holds for the mode below.
            if (note.value == 0) {
                bodyProblem("color-invalid", "color=" + Quoted(value) +
                                                 " is not six hexadecimal digits: the default color is used");
            }
            break;
        case ReaderName::kMode:
            if (note.value == 0) {
                bodyProblem("mode-unknown", "mode=" + Quoted(value) + " is not \"active\": not scrolled into view");
            }
            break;
        default: break;
        }
    }

    // Gathers what hitEnd needs, because the hit tag has no row yet. Position "12x" taken as 12 is
    // kept as: position "12x" read as 12. The two flags later tell a name that was absent from one
    // whose value was refused.
    void hitValue(const ReaderNote& note) {
        const std::string value = word(note);
        if (note.name == ReaderName::kPage) pageGiven = true;
        if (note.name == ReaderName::kPosition) positionGiven = true;
        if (!SaysItsValue(value, note.value)) {
            badValues.push_back(std::string(NameText(note.name)) + " " + Quoted(value) + " read as " +
                                std::to_string(note.value));
        }
    }

    // The fate of an added hit in the document.
    std::pair<const char*, std::string> inDocument(const ReaderNote& note, const std::vector<PageCounts>& pages) {
        // Tests run from the coarsest to the finest: the page exists, the hit starts within its
        // text, the hit ends within it. With 3 pages, page 3 is "page-missing" and the detail says
        // 0 to 2.
        const auto count = static_cast<std::int32_t>(pages.size());
        if (note.page < 0 || note.page >= count) {
            return {"page-missing", "the document has " + std::to_string(count) + (count == 1 ? " page" : " pages") +
                                        (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : "")};
        }
        const PageCounts& page = pages[static_cast<std::size_t>(note.page)];
        // Any unit but "characters" counts in words, including none given.
        const bool characters = SameNoCase(unitsText, "characters");
        const std::int64_t has = characters ? page.characters : page.words;
        const char* unit = characters ? " characters" : " words";
        if (note.position >= has) {
            return {"past-page-text", "page " + std::to_string(note.page) + " has " + std::to_string(has) + unit};
        }
        // Added in 64 bits so the sum cannot overflow. On a page of 50 words, position 45 with
        // length 5 ends at 50 and fits, position 48 with length 5 reaches 53 and is clipped, and
        // position 50 was already past the text.
        if (std::int64_t{note.position} + note.hitLength > has) {
            return {"clipped", "page " + std::to_string(note.page) + " has " + std::to_string(has) + unit +
                                   ": the hit ends at the last"};
        }
        return {"hit", ""};
    }

    void hitEnd(const ReaderNote& note, const std::vector<PageCounts>& pages) {
        // Fills in the blank row that the kHitEnd step has just made.
        if (!hit) return;
        ExplainedTag& tag = out.tags[*hit];
        std::string fate, detail;
        const std::string values = "page " + std::to_string(note.page) + ", position " +
                                   std::to_string(note.position) + ", length " + std::to_string(note.hitLength);
        switch (static_cast<ReaderHitOutcome>(note.value)) {
        case ReaderHitOutcome::kAdded: {
            // Set for each hit the reader added, even one the document has no page for: the
            // command compares these with the hits the module kept, and the list is made without
            // regard to the document.
            tag.hit = ExplainedHit{note.page, note.position, note.hitLength};
            ++out.hitsAdded;
            firstAt.emplace(std::make_pair(note.page, note.position), *hit);
            auto [f, d] = inDocument(note, pages);
            fate = f;
            detail = d.empty() ? values : values + ": " + d;
            break;
        }
        case ReaderHitOutcome::kAlreadyThere: {
            fate = "duplicate";
            // Added hits alone are entered in firstAt, and emplace leaves an existing entry as it
            // is, so the line named is that of the tag whose length counts.
            auto first = firstAt.find({note.page, note.position});
            detail = values + ": the same page and position as line " +
                     (first != firstAt.end() ? std::to_string(out.tags[first->second].line) : std::string("?")) +
                     ", whose length stays";
            break;
        }
        case ReaderHitOutcome::kNotStored:
            fate = "not-stored";
            detail = values + ": the list could not store it (no memory, or the page is full)";
            break;
        case ReaderHitOutcome::kNoPage:
            fate = "no-page";
            // The reader reports the same outcome for both cases. If the tag did give a page, its
            // value was the -1 that stands for none.
            detail = pageGiven ? "page -1 reads as no page: no hit" : "the tag names no page: no hit";
            break;
        case ReaderHitOutcome::kNoPosition:
            if (positionGiven) {
                fate = "out-of-range";
                detail = values + ": a position must be 0 to 65534: no hit";
            } else {
                fate = "no-position";
                detail = "the tag names no position: no hit";
            }
            break;
        case ReaderHitOutcome::kOutOfRange:
            fate = "out-of-range";
            detail = values + ": a position must be 0 to 65534 and a length 0 to 65535: no hit";
            break;
        }
        // A name left waiting: for the page or position it explains the
        // missing hit; for any it takes a word of the next hit tag.
        std::string waitingNames;
        // Collects the names still without a value at the tag's end. A tag that leaves "page"
        // waiting and so adds no hit gets the fate "waiting", with "no-page" as what followed.
        for (ReaderName name : {ReaderName::kPage, ReaderName::kPosition, ReaderName::kLength}) {
            if ((waiting & (1u << static_cast<unsigned>(name))) != 0) {
                waitingNames += (waitingNames.empty() ? "" : ", ") + std::string(NameText(name));
            }
        }
        // One fate per row, by rank: a waiting name first, as it also affects the next hit tag,
        // then values that are not numbers, then the plain outcome. The outcome is kept in `then`
        // and in the detail when another fate stands before it. Bad values are not listed in a row
        // that is waiting.
        if (!waitingNames.empty()) {
            tag.fate = "waiting";
            tag.detail = waitingNames + " got no value in this tag and takes the next hit tag's first word; " +
                         fate + (detail.empty() ? "" : ": " + detail);
            tag.then = fate;
        } else if (!badValues.empty()) {
            tag.fate = "not-a-number";
            std::string said;
            for (const std::string& v : badValues) said += (said.empty() ? "" : ", ") + v;
            tag.detail = said + "; then " + fate + (detail.empty() ? "" : ": " + detail);
            tag.then = fate;
        } else {
            tag.fate = fate;
            tag.detail = detail;
        }
        // The next hit tag must start clean, or it would be blamed for this one's values. A
        // kMarksWaiting note therefore has to come before its tag's kHitEnd to count.
        hit.reset();
        badValues.clear();
        waiting = 0;
        pageGiven = positionGiven = false;
    }

    // Handles one note. Steps that leave the body tag reset `body`, so that a later problem is not
    // written to its row.
    void note(const ReaderNote& note, const std::vector<PageCounts>& pages) {
        switch (note.step) {
        case ReaderStep::kHeader: row(note, "read", "the header"); break;
        case ReaderStep::kNoHeader:
            row(note, "no-header", "the first word is " + Quoted(word(note)) + ", not <XML> or <?XML: nothing is read");
            out.endFate = "no-header";
            out.endDetail = "the file does not begin with the header <XML> or <?XML";
            break;
        case ReaderStep::kBodyTag:
            // A new body tag replaces the one before it as the row that takes problems.
            hit.reset();
            body = row(note, "read", "a body tag");
            break;
        case ReaderStep::kBodyValue: bodyValue(note); break;
        case ReaderStep::kSectionOpen:
            body.reset();
            // A negative value means the list could not be made, 1 that this tag made it; other
            // values open a section without making one.
            if (note.value < 0) {
                row(note, "no-memory", "the hit list cannot be made: reading ends");
                out.endFate = "no-memory";
                out.endDetail = "the viewer had no memory for the hit list";
            } else {
                row(note, "read", note.value == 1 ? "opens the hit section; the hit list is made" : "opens the hit section");
            }
            break;
        case ReaderStep::kSectionClose:
            body.reset();
            if (note.value == 1) {
                closedSection = true;
                row(note, "read", "closes the hit section");
            } else {
                row(note, "ignored", "no hit section was opened before it: ignored");
            }
            break;
        case ReaderStep::kHitTagOutside:
            body.reset();
            row(note, "outside-section",
                closedSection ? "after the hit section's end: not read" : "before any <highlights>: not read");
            break;
        case ReaderStep::kHitValue:
            // The tag's row is made at its end, where its own word is named.
            body.reset();
            hitValue(note);
            break;
        case ReaderStep::kMarksWaiting:
            // With a body tag open its own names matter, and the row is marked at once. Otherwise
            // the bits are kept for hitEnd, since the hit tag's row does not exist yet. A body tag
            // with none of its names waiting changes nothing.
            if (body && (note.value & kBodyNames) != 0) {
                std::string names;
                for (ReaderName name : {ReaderName::kUnits, ReaderName::kColor, ReaderName::kMode, ReaderName::kVersion}) {
                    if ((note.value & (1 << static_cast<int>(name))) != 0) {  // the body tag's own names
                        names += (names.empty() ? "" : ", ") + std::string(NameText(name));
                    }
                }
                bodyProblem("waiting", names + " got no value in this tag and takes the next body tag's first word");
            } else if (!body) {
                waiting = static_cast<unsigned>(note.value) & ~kBodyNames;
            }
            break;
        case ReaderStep::kHitEnd:
            body.reset();
            // Made blank for hitEnd to fill. The index must be in `hit` before the call, because
            // hitEnd returns without it.
            hit = row(note, "", "");
            hitEnd(note, pages);
            break;
        case ReaderStep::kBodyEndIgnored:
            body.reset();
            row(note, "ignored", "a </Body> before the list has hits: ignored");
            break;
        case ReaderStep::kBodyEnd:
            body.reset();
            // The fate is provisional: finish() rewrites this row when the viewer lacked the word
            // finder version.
            bodyEndRow = row(note, "shown", "ends the reading and shows the hits");
            bodyEnded = true;
            break;
        case ReaderStep::kFileEnd:
            body.reset();
            // The value is the number of hits in the list at that point. Above 0 they are lost for
            // want of a </Body>; at 0 there was nothing to show, so the row itself counts as fine.
            if (note.value > 0) {
                row(note, "no-end", "</XML> before a </Body> after the hits: " + std::to_string(note.value) +
                                        (note.value == 1 ? " hit" : " hits") + " dropped, nothing shown");
                out.endFate = "no-end";
                out.endDetail = "</XML> came before a </Body> after the hits";
            } else {
                row(note, "file-end", "ends the reading; the list has no hits");
                out.endFate = "no-hits";
                out.endDetail = "no tag added a hit before the reading ended";
            }
            break;
        case ReaderStep::kTextEnd:
            // A reason already set, such as a missing header or an </XML>, explains more than the
            // end of the text does and stands.
            if (!out.endFate.empty()) break;
            if (note.value > 0) {
                out.endFate = "no-end";
                out.endDetail = "the text ended before a </Body> after the hits: " + std::to_string(note.value) +
                                (note.value == 1 ? " hit" : " hits") + " dropped";
            } else {
                out.endFate = "no-hits";
                out.endDetail = "no tag added a hit before the text ended";
            }
            break;
        // The units the reader settled on. finish() works them out itself when no </Body> ended
        // the reading.
        case ReaderStep::kUnitsSettled: out.characters = note.value == 1; break;
        case ReaderStep::kColorSettled: break;
        case ReaderStep::kVersionSettled: break;
        case ReaderStep::kFinderMissing: versionAsked = note.value; break;
        case ReaderStep::kAnswer:
            answered = true;
            answeredYes = note.value == 1;
            break;
        case ReaderStep::kShown: shownByDisplay = note.value == 1; break;
        case ReaderStep::kNotRead: row(note, "not-read", "after the reading ended"); break;
        }
    }

    // Settles what depends on the whole run. The order matters: the answer and the display's
    // result set the end reason, success clears it, and the fallback and the NUL remark apply to
    // what is left.
    void finish() {
        if (bodyEnded && versionAsked >= 0) {
            ExplainedTag& tag = out.tags[bodyEndRow];
            tag.fate = "version-asked";
            tag.detail = "the viewer cannot make a word finder of version " + std::to_string(versionAsked) +
                         "; the user was asked and answered " +
                         (answeredYes ? std::string("Yes: shown counted by version 2") : std::string("No: nothing shown"));
            // After a Yes the row still carries "version-asked", but the end reason is left to the
            // display's result.
            if (answered && !answeredYes) {
                out.endFate = "version-asked";
                out.endDetail = "the viewer cannot make a word finder of version " + std::to_string(versionAsked) +
                                ", and the user chose not to show the highlights";
            }
        }
        // Without a kShown note the display was not reached, and that counts as not shown.
        out.shown = shownByDisplay.value_or(false);
        if (bodyEnded && shownByDisplay && !*shownByDisplay) {
            out.endFate = "not-set";
            out.endDetail = "the display could not set the highlights";
        }
        if (out.shown) {
            out.endFate.clear();
            out.endDetail.clear();
        }
        // Every failure must leave a reason for the "end" line, so an empty one gets a general
        // answer here.
        if (!out.shown && out.endFate.empty()) {
            out.endFate = "no-hits";
            out.endDetail = "nothing was read";
        }
        if (!bodyEnded) out.characters = SameNoCase(unitsText, "characters");
        // A NUL byte ends the text: a file in a 16-bit encoding ends at once.
        const std::size_t nul = text.find('\0');
        // In UTF-16 little-endian without a byte order mark, "<" is the bytes 3C 00, so the NUL is
        // at byte 1 and the reader sees one character. The remark is added to the reason found
        // above and does not replace it.
        if (!out.shown && nul != std::string::npos) {
            out.endDetail += "; a NUL byte at byte " + std::to_string(nul) +
                             " ends the text (is the file in a 16-bit encoding? it must be 8-bit)";
        }
        // Counted last, since row fates may change up to this point.
        for (const ExplainedTag& tag : out.tags) ++out.fates[tag.fate];
    }
};

}  // namespace

// The fates that are no fault. The empty one is a row not yet filled in. "clipped", "duplicate"
// and "version-asked" are not among them, so they count as faults even when the highlights were
// shown. bodyProblem also uses this to tell a row's first problem from later ones.
bool IsFineFate(const std::string& fate) {
    return fate == "hit" || fate == "read" || fate == "shown" || fate == "file-end" || fate.empty();
}

// Showing nothing is a fault in itself, even when each row is fine, as in a well-formed file
// without hits.
bool Explanation::faultFound() const {
    if (!shown) return true;
    return std::any_of(tags.begin(), tags.end(), [](const ExplainedTag& tag) { return !IsFineFate(tag.fate); });
}

// The notes must be in the order the reader made them, because each is read against the state the
// earlier ones left. The explicit move is needed: a returned member is otherwise copied.
Explanation Explain(const std::string& text, const std::vector<ReaderNote>& notes, const std::vector<PageCounts>& pages) {
    Reading reading(text);
    for (const ReaderNote& note : notes) reading.note(note, pages);
    reading.finish();
    return std::move(reading.out);
}

}  // namespace lumiver_view
