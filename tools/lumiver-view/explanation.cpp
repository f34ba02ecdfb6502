/*
 * Turns the notes a reader leaves while it goes through a highlight file into an account of what
 * became of its tags. ExplanationBuilder takes the notes in reading order and adds compact rows,
 * each with a fate; words of a hit tag are gathered first and judged when the tag ends. Its
 * finish() settles what is known only after the reading, such as the counting unit, the
 * duplicates' first tags and why nothing was shown. Rows keep byte offsets instead of text, so
 * Tell() must get the same text again to render lines, columns and details. A hit's final fate
 * depends on the unit and the page counts, so it is worked out on demand from the stored row.
 */
#include "explanation.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "tool_entry.h"

namespace lumiver_view {
namespace {

using lumiver::ReaderHitOutcome;
using lumiver::ReaderName;
using lumiver::ReaderNote;
using lumiver::ReaderStep;

// How much of a tag a row shows.
constexpr std::size_t kTagWidth = 60;
using lumiver::kLastLength;
using lumiver::kLastPosition;
using lumiver::kUnitsCharacters;
using lumiver::kUnitsTextLength;
using lumiver::kUnitsWords;

// The macros expand the reader's own name lists into one case for each name, so a name added to a
// list gets its text here without another edit.
const char* NameText(ReaderName name) {
    switch (name) {
#define LUMIVER_BODY_NAME_TEXT(id, text) \
    case ReaderName::k##id: return text;
        LUMIVER_BODY_NAMES(LUMIVER_BODY_NAME_TEXT)
#undef LUMIVER_BODY_NAME_TEXT
#define LUMIVER_HIT_NAME_TEXT(id, text, alias) \
    case ReaderName::k##id: return text;
        LUMIVER_HIT_NAMES(LUMIVER_HIT_NAME_TEXT)
#undef LUMIVER_HIT_NAME_TEXT
    }
    // Reached only when the value is none of the listed names.
    return "?";
}

// The hit tag's names with their aliases, as a message lists them: "page or
// pg, position or pos, ...".
std::string HitNamesListed() {
    std::string listed;
    for (const lumiver::HitTagName& name : lumiver::kHitTagNames) {
        // The separator depends on the list still being empty, so the first name gets none.
        listed += (listed.empty() ? "" : ", ") + std::string(name.name) + " or " + std::string(name.alias);
    }
    return listed;
}

// The body tag's names, as a message lists them: "Units, color, ...".
std::string BodyNamesListed() {
    std::string listed;
    for (std::string_view name : lumiver::kBodyTagNames) listed += (listed.empty() ? "" : ", ") + std::string(name);
    return listed;
}

// Whether a word is the header, apart from case.
bool IsHeader(std::string_view word);

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts to unsigned char are needed because std::tolower is undefined for a negative
// char.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a word says the number the decimal conversion made of it: an
// optional sign and digits, of a value inside the 32-bit range.
bool SaysItsValue(const std::string& word, std::int32_t value) {
    // The check works on text and not by converting again, so a number too large for 32 bits
    // cannot overflow here; its digits simply differ from those of the value.
    std::string digits = word;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    // A lone sign leaves no digits and fails here, and so does a word like 12x, whatever number
    // was made of it.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Leading zeros go, but the last digit stays: 007 becomes 7. For 000 the search finds nothing
    // and returns npos, so the minimum takes size - 1 = 2 and one 0 is left.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // The sign comes back only for a value other than zero, because std::to_string(0) has none: -0
    // is compared as 0, and +5 as 5.
    std::string said = negative && digits != "0" ? "-" + digits : digits;
    return said == std::to_string(value);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Only a count of exactly 1 takes the singular, so zero gives "0 hits".
std::string Plural(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The bits of the body tag's names among a kMarksWaiting note's.
constexpr unsigned kBodyNames = 0xF;

// The tags the reader knows, for a guess at what a misspelt one meant.
constexpr std::string_view kKnownTags[] = {"<XML>",  "<Body>",    "<Body",      "<highlights>", "</highlights>",
                                           "<loc",   "<location", "</Body>",    "</XML>"};

// Edits (a letter changed, added, dropped, or two swapped) between two
// words, apart from case.
bool IsHeader(std::string_view word) {
// The kind is turned into a string and compared, so that of the whole keyword list only the
// entries of kind Header are tried.
#define LUMIVER_HEADER_WORD(kind, text) \
    if (std::string_view(#kind) == "Header" && SameNoCase(word, text)) return true;
    LUMIVER_KEYWORDS(LUMIVER_HEADER_WORD)
#undef LUMIVER_HEADER_WORD
    return false;
}

// Counts the fewest edits that turn one word into the other, apart from case. Cell d[i][j] holds
// the answer for the first i characters of a and the first j of b, and is built from the shorter
// beginnings before it. Two neighbours swapped cost one edit: "<lco" is 1 away from "<loc", where
// two changed letters would cost 2. Time and memory grow with the product of both lengths.
std::size_t Edits(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty word the only way is to drop or add each character, so the edges of the
    // table count up from 0.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // The swap needs two characters on both sides, hence the bounds; it continues from the
            // cell before the pair.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Finds the known tag closest to a misspelt word, or returns an empty string when none is close
// enough. On a tie the tag earlier in kKnownTags stays, because only a smaller count replaces it.
std::string Guess(std::string_view word) {
    std::string_view best;
    // Starting at 3 with a strict comparison lets through two edits at most.
    std::size_t fewest = 3;
    for (std::string_view known : kKnownTags) {
        const std::size_t edits = Edits(word, known);
        // The second test keeps short words from matching by chance: "<lod" has 4 characters, so 1
        // edit to "<loc" passes (1 < 2), while 2 edits need a word of at least 6.
        if (edits < fewest && edits < word.size() / 2) {
            fewest = edits;
            best = known;
        }
    }
    return std::string(best);
}

// Where a row's word lies, held inside the text.
std::string_view WordAt(std::string_view text, std::uint32_t offset, std::uint32_t length) {
    // substr throws for a start past the end, so such an offset gives an empty word instead. An
    // offset equal to the size is allowed and also gives an empty word.
    if (offset > text.size()) return {};
    return text.substr(offset, std::min<std::size_t>(length, text.size() - offset));
}

// A row whose words had a problem carries that problem in fate and the hit's own outcome in then;
// otherwise then is kNone and fate is the outcome. With fate kWaiting and then kAdded, the inner
// fate is kAdded.
Fate InnerFate(const TagRow& row) { return row.then != Fate::kNone ? row.then : row.fate; }

// The builder stores kAdded for a hit that entered the list, and innerOf() later refines it into
// one of the other four. All five therefore mean that the list has the hit.
bool IsAdded(Fate fate) {
    return fate == Fate::kHit || fate == Fate::kPageMissing || fate == Fate::kPastPageText || fate == Fate::kClipped ||
           fate == Fate::kAdded;
}

}  // namespace

// These strings are keys in fates() and are compared in the string form of IsFineFate(), so a
// changed name must be changed there too. kAdded shares "hit" with kHit.
const char* FateName(Fate fate) {
    switch (fate) {
    case Fate::kNone: return "";
    case Fate::kHit: return "hit";
    case Fate::kDuplicate: return "duplicate";
    case Fate::kPageMissing: return "page-missing";
    case Fate::kPastPageText: return "past-page-text";
    case Fate::kClipped: return "clipped";
    case Fate::kOutOfRange: return "out-of-range";
    case Fate::kNotANumber: return "not-a-number";
    case Fate::kNoPage: return "no-page";
    case Fate::kNoPosition: return "no-position";
    case Fate::kWaiting: return "waiting";
    case Fate::kUnknownName: return "unknown-name";
    case Fate::kOutsideSection: return "outside-section";
    case Fate::kNotStored: return "not-stored";
    case Fate::kNotRead: return "not-read";
    case Fate::kRead: return "read";
    case Fate::kUnitsUnknown: return "units-unknown";
    case Fate::kColorInvalid: return "color-invalid";
    case Fate::kModeUnknown: return "mode-unknown";
    case Fate::kVersionAsked: return "version-asked";
    case Fate::kIgnored: return "ignored";
    case Fate::kShown: return "shown";
    case Fate::kNoHeader: return "no-header";
    case Fate::kNoEnd: return "no-end";
    case Fate::kFileEnd: return "file-end";
    case Fate::kNoMemory: return "no-memory";
    case Fate::kUnknownTag: return "unknown-tag";
    case Fate::kAdded: return "hit";
    }
    return "?";
}

// kAdded is not in this list: a hit's stored fate has to go through fateOf() first, which turns it
// into a settled one.
bool IsFineFate(Fate fate) {
    return fate == Fate::kHit || fate == Fate::kRead || fate == Fate::kShown || fate == Fate::kFileEnd ||
           fate == Fate::kNone;
}

// The same rule for fates already rendered as text; the empty string stands for kNone. Both forms
// must accept the same fates, or the two faultFound() methods would disagree.
bool IsFineFate(const std::string& fate) {
    return fate == "hit" || fate == "read" || fate == "shown" || fate == "file-end" || fate.empty();
}

// Takes over the other store's temporary file. The file already held here is closed before its
// pointer is overwritten, and the other's pointer is set to null so that its destructor does not
// close the file a second time. Assigning a store to itself must return early, or it would close
// its own file.
RowStore& RowStore::operator=(RowStore&& other) noexcept {
    if (this == &other) return *this;
    if (file_ != nullptr) std::fclose(file_);
    recent_ = std::move(other.recent_);
    file_ = other.file_;
    written_ = other.written_;
    ok_ = other.ok_;
    other.file_ = nullptr;
    other.written_ = 0;
    // A moved-from vector has unspecified contents, so it is cleared to match the zero count of
    // written rows.
    other.recent_.clear();
    return *this;
}

// A file made by std::tmpfile is removed when it is closed, so nothing is left on disk.
RowStore::~RowStore() {
    if (file_ != nullptr) std::fclose(file_);
}

// Keeps up to two blocks of rows in memory. When a row arrives and both are full, the older block
// goes to a temporary file, so at least the kBlock newest earlier rows stay changeable. After a
// failed write ok_ stays false and further rows gather in memory without a limit.
void RowStore::push_back(const TagRow& row) {
    if (recent_.size() == 2 * kBlock && ok_) {
        // The older block goes out; the newer stays, for the rows still
        // changed.
        if (file_ == nullptr) file_ = std::tmpfile();
        // Rows are written as raw bytes, so TagRow must stay trivially copyable, which is why
        // strings and wide values live in the extras. A short write counts as failure: the block
        // is then neither erased nor added to written_.
        if (file_ == nullptr || std::fwrite(recent_.data(), sizeof(TagRow), kBlock, file_) != kBlock) {
            ok_ = false;
        } else {
            recent_.erase(recent_.begin(), recent_.begin() + kBlock);
            written_ += kBlock;
        }
    }
    recent_.push_back(row);
}

// Gives a row that can still be changed, or null when its index is out of range or the row has
// gone to the file. The pointer holds only until the next push_back(), which may move the rows.
TagRow* RowStore::recent(std::size_t index) {
    if (index < written_ || index >= size()) return nullptr;
    return &recent_[index - written_];
}

namespace {

// Page in the high half and position in the low half: page 2, position 5 gives 0x0000000200000005.
// The casts to 32 bits unsigned keep a negative position from spilling its sign into the page's
// half. The length is left out, since hits of the same place count as duplicates whatever their
// lengths.
std::uint64_t PlaceKey(const ExplainedHit& hit) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(hit.page)) << 32 | static_cast<std::uint32_t>(hit.position);
}

}  // namespace

bool CompactExplanation::hasHit(const TagRow& row) const { return row.told == Told::kHitTag && IsAdded(InnerFate(row)); }

// The row has only 16 bits each for position and length. Values that do not fit lie in the extras
// under the row's index, which is why the index is needed beside the row.
ExplainedHit CompactExplanation::hitOf(std::size_t index, const TagRow& row) const {
    ExplainedHit hit{row.page, row.position, row.length};
    if (const auto extra = extras.find(static_cast<std::uint32_t>(index)); extra != extras.end() && extra->second.wide) {
        hit.position = extra->second.position;
        hit.length = extra->second.length;
    }
    return hit;
}

// Settles a hit that was stored as kAdded; other outcomes pass through unchanged. The answer
// depends on characters and pages, so it is final only once the builder's finish() has set the
// unit.
Fate CompactExplanation::innerOf(std::size_t index, const TagRow& row) const {
    const Fate inner = InnerFate(row);
    if (inner != Fate::kAdded) return inner;
    // Where the hit lies in the document, counted in the settled unit.
    const ExplainedHit hit = hitOf(index, row);
    const auto count = static_cast<std::int32_t>(pages.size());
    if (hit.page < 0 || hit.page >= count) return Fate::kPageMissing;
    const PageCounts& page = pages[static_cast<std::size_t>(hit.page)];
    const std::int64_t has = characters ? page.characters : page.words;
    if (hit.position >= has) return Fate::kPastPageText;
    // The sum is made in 64 bits so that it cannot overflow. On a page of 100 words, position 98
    // with length 2 ends at 100 and is a hit, length 5 reaches 103 and is clipped, and position
    // 100 was already past the text above.
    if (std::int64_t{hit.position} + hit.length > has) return Fate::kClipped;
    return Fate::kHit;
}

// The fate a row shows first. The row of the closing body tag was stored as shown before the
// question about the version was known, so that case is decided here. For a hit tag whose words
// had a problem, that problem comes before the hit's outcome.
Fate CompactExplanation::fateOf(std::size_t index, const TagRow& row) const {
    if (row.told == Told::kBodyEndShown && versionAsked) return Fate::kVersionAsked;
    return row.then != Fate::kNone ? row.fate : innerOf(index, row);
}

// Nothing shown is a fault in itself, even when each row's fate is fine.
bool CompactExplanation::faultFound() const {
    if (!shown) return true;
    for (std::size_t fate = 0; fate < kFateCount; ++fate) {
        if (fateCounts[fate] != 0 && !IsFineFate(static_cast<Fate>(fate))) return true;
    }
    return false;
}

std::map<std::string, std::size_t> CompactExplanation::fates() const {
    std::map<std::string, std::size_t> out;
    for (std::size_t fate = 0; fate < kFateCount; ++fate) {
        // Adds instead of assigning because two fates may share one name, as kHit and kAdded do.
        if (fateCounts[fate] != 0) out[FateName(static_cast<Fate>(fate))] += fateCounts[fate];
    }
    return out;
}

// CR LF is one line end, at its LF.
bool LineCounter::endsLine(std::size_t at) const {
    const char c = text_[at];
    // A lone CR ends a line, also as the last byte of the text. In CR LF the CR is passed over, so
    // the pair counts once.
    return c == '\n' || (c == '\r' && (at + 1 >= text_.size() || text_[at + 1] != '\n'));
}

std::pair<std::uint32_t, std::uint32_t> LineCounter::at(std::uint32_t offset) {
    // Only an offset before the current line needs the way back. One that lies behind scanned_ but
    // still in this line is answered by the code below, whose loop then does not run.
    if (offset < lineStart_) {
        auto checkpoint = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                                           [](std::uint32_t at, const Checkpoint& c) { return at < c.offset; });
        std::uint32_t line = 1, start = 0;
        if (checkpoint != checkpoints_.begin()) {
            --checkpoint;
            line = checkpoint->line;
            start = checkpoint->offset;
        }
        for (std::uint32_t i = start; i < offset; ++i) {
            if (endsLine(i)) {
                ++line;
                start = i + 1;
            }
        }
        return {line, offset - start + 1};
    }
    const std::size_t end = std::min<std::size_t>(offset, text_.size());
    for (; scanned_ < end; ++scanned_) {
        if (!endsLine(scanned_)) continue;
        ++line_;
        lineStart_ = scanned_ + 1;
        // The first line start found is a checkpoint; later ones are set at least kCheckpointStep
        // bytes apart, which bounds both their number and the rescan on the way back.
        if (checkpoints_.empty() || lineStart_ - checkpoints_.back().offset >= kCheckpointStep) {
            checkpoints_.push_back({lineStart_, line_});
        }
    }
    return {line_, offset - lineStart_ + 1};
}

// What has to be remembered between notes. The fields for a hit tag fill up from its word notes
// and are emptied in hitEnd(); the settings and the ending stay until finish() weighs them.
struct ExplanationBuilder::State {
    std::string_view text;
    CompactExplanation out;

    // The current body tag, as a row.
    std::optional<std::size_t> body;
    // What the current hit tag's words did, and the names waiting at its end.
    std::vector<std::string> badValues, passedNames;
    // One bit for each hit tag name left without a value, at the place of its ReaderName number.
    unsigned waiting = 0;
    bool pageGiven = false, positionGiven = false;
    // The settings as far as they were read.
    std::string unitsText;
    // Empty until the reader reports the unit it settled on; finish() then has to fall back on
    // unitsText.
    std::optional<bool> unitsSettled;
    bool closedSection = false;
    // A value of -1 means that no version was asked about.
    std::int32_t versionAsked = -1;
    bool answered = false, answeredYes = false;
    // Three states: empty when the display reported nothing, else whether it set the highlights.
    // finish() tells "not-set" only for a reported failure.
    std::optional<bool> shownByDisplay;
    bool bodyEnded = false;
    bool notReadSeen = false;
    bool anyDuplicate = false;
    std::optional<std::size_t> nul;

    std::string_view word(const ReaderNote& note) const { return WordAt(text, note.offset, note.length); }

    static TagRow rowOf(const ReaderNote& note, Fate fate, Told told) {
        TagRow tag;
        tag.offset = note.offset;
        // The row keeps the word's length in one byte, so a longer word is cut to its first 255
        // bytes when it is quoted later.
        tag.wordLength = static_cast<std::uint8_t>(std::min<std::uint32_t>(note.length, 255));
        tag.fate = fate;
        tag.told = told;
        return tag;
    }

    std::size_t row(const ReaderNote& note, Fate fate, Told told) {
        out.rows.push_back(rowOf(note, fate, told));
        return out.rows.size() - 1;
    }

    // Makes the record if the row has none yet, so call it only when there is something to store.
    RowExtra& extra(std::size_t row) { return out.extras[static_cast<std::uint32_t>(row)]; }

    // A body tag's row takes the first problem it shows; later ones join
    // its detail.
    void bodyProblem(Fate fate, const std::string& detail) {
        TagRow* tag = body ? out.rows.recent(*body) : nullptr;
        // With no current body tag, or one whose row has already gone to the file, there is
        // nothing left to change and the problem is not recorded.
        if (tag == nullptr) return;
        RowExtra& more = extra(*body);
        // The row starts as kRead, which is fine, so the first problem replaces it. After that the
        // fate stays and the text grows, with the fate's name before each later problem.
        if (IsFineFate(tag->fate)) {
            tag->fate = fate;
            more.detail = detail;
        } else {
            more.detail += "; also " + std::string(FateName(fate)) + ": " + detail;
        }
    }

    void bodyValue(const ReaderNote& note) {
        const std::string value(word(note));
        switch (note.name) {
        case ReaderName::kUnits:
            // Kept as a copy, because finish() may need it after the view of the text has been
            // dropped. The first test below sees this cut text, the second the full value.
            unitsText = value.substr(0, kUnitsTextLength);
            if (!SameNoCase(unitsText, kUnitsCharacters) && !SameNoCase(value, kUnitsWords)) {
                bodyProblem(Fate::kUnitsUnknown, std::string(NameText(ReaderName::kUnits)) + "=" + Quoted(value) +
                                                     " is neither " + Quoted(kUnitsCharacters) + " nor " +
                                                     Quoted(kUnitsWords) + ": counted in words");
            }
            break;
        case ReaderName::kColor:
            if (note.value == 0) {
                bodyProblem(Fate::kColorInvalid, "color=" + Quoted(value) +
                                                     " is not six hexadecimal digits: the default color is used");
            }
            break;
        case ReaderName::kMode:
            if (note.value == 0) {
                bodyProblem(Fate::kModeUnknown, "mode=" + Quoted(value) + " is not \"active\": not scrolled into view");
            }
            break;
        default: break;
        }
    }

    // The value as written: a tag's last word, cut off before its ">", keeps
    // the "/" of a "/>" written straight after it ("len=1/>"), which ends
    // the tag and is no part of the value.
    std::string valueText(const ReaderNote& note) const {
        std::string value(word(note));
        const std::size_t after = std::size_t{note.offset} + note.length;
        if (!value.empty() && value.back() == '/' && after < text.size() && text[after] == '>') value.pop_back();
        return value;
    }

    // Adds no row: problems are kept until hitEnd(), since the outcome of the tag is not known
    // yet. A name counts as given even when its value is bad. If the reader took 12 from the word
    // 12x, the text says that "12x" was read as 12.
    void hitValue(const ReaderNote& note) {
        const std::string value = valueText(note);
        if (note.name == ReaderName::kPage) pageGiven = true;
        if (note.name == ReaderName::kPosition) positionGiven = true;
        if (!SaysItsValue(value, note.value)) {
            badValues.push_back(std::string(NameText(note.name)) + " " + Quoted(value) + " read as " +
                                std::to_string(note.value));
        }
    }

    // Whether a word a tag passed over stands as a name: not the value of a
    // name before it ("foo=bar", "foo=\"bar\""), nor a bare "/".
    bool passedAsName(const ReaderNote& note) const {
        if (word(note) == "/") return false;
        // Looks back over one opening quote and then for "=". In foo="bar" the word bar starts
        // after the quote, the step back lands on the quote, and the character before that is "=",
        // so bar is a value.
        std::size_t before = note.offset;
        if (before > 0 && text[before - 1] == '"') --before;
        return !(before > 0 && text[before - 1] == '=');
    }

    void wordPassed(const ReaderNote& note) {
        if (!passedAsName(note)) return;
        // A value of 1 marks a word of a hit tag, which waits for hitEnd(); otherwise it belongs
        // to a body tag, whose row already exists and can take the problem at once.
        if (note.value == 1) {
            passedNames.push_back(Quoted(word(note)));
        } else if (body) {
            bodyProblem(Fate::kUnknownName, Quoted(word(note)) +
                                                " is no name of a body tag (" + BodyNamesListed() + "): passed over");
        }
    }

    // Builds the one row of a hit tag from the outcome and from what its words left behind. The
    // index is taken before the row is added, because the extras are stored under it first; the
    // row goes in last, complete, and is not changed afterwards.
    void hitEnd(const ReaderNote& note) {
        const std::size_t index = out.rows.size();
        TagRow tag = rowOf(note, Fate::kNone, Told::kHitTag);
        tag.page = note.page;
        // Both values must fit into 16 bits, or both go to the extras. A negative position is kept
        // there too, so that the message can show it.
        const bool fits = note.position >= 0 && note.position <= 0xFFFF && note.hitLength >= 0 && note.hitLength <= 0xFFFF;
        if (fits) {
            tag.position = static_cast<std::uint16_t>(note.position);
            tag.length = static_cast<std::uint16_t>(note.hitLength);
        } else {
            RowExtra& more = extra(index);
            more.wide = true;
            more.position = note.position;
            more.length = note.hitLength;
        }
        Fate inner = Fate::kNone;
        switch (static_cast<ReaderHitOutcome>(note.value)) {
        case ReaderHitOutcome::kAdded:
            // Only provisional: the unit may be settled later, so innerOf() decides whether the
            // hit lies inside its page.
            inner = Fate::kAdded;
            ++out.hitsAdded;
            break;
        case ReaderHitOutcome::kAlreadyThere:
            inner = Fate::kDuplicate;
            anyDuplicate = true;
            break;
        case ReaderHitOutcome::kNotStored: inner = Fate::kNotStored; break;
        case ReaderHitOutcome::kNoPage:
            inner = Fate::kNoPage;
            // Lets the message tell a page given as -1 from a tag that names no page.
            if (pageGiven) extra(index).pageGiven = true;
            break;
        case ReaderHitOutcome::kNoPosition:
            // A position of -1 given is out of range; none given is none.
            inner = positionGiven ? Fate::kOutOfRange : Fate::kNoPosition;
            break;
        case ReaderHitOutcome::kOutOfRange: inner = Fate::kOutOfRange; break;
        }
        // What the tag's words did beside the hit: a name left waiting takes
        // a word of the next hit tag; a value not read as written; a word
        // that is no name.
        std::vector<std::string> said;
        // A tag can have several problems but shows one: a waiting name comes first, then a bad
        // value, then an unknown name. The tests against inner keep a later kind from replacing an
        // earlier one, while said collects the text of all of them.
        Fate outer = inner;
        std::string waitingNames;
        for (ReaderName name : {ReaderName::kPage, ReaderName::kPosition, ReaderName::kLength}) {
            if ((waiting & (1u << static_cast<unsigned>(name))) != 0) {
                waitingNames += (waitingNames.empty() ? "" : ", ") + std::string(NameText(name));
            }
        }
        if (!waitingNames.empty()) {
            said.push_back(waitingNames + " got no value in this tag and takes the next hit tag's first word");
            outer = Fate::kWaiting;
        }
        if (!badValues.empty()) {
            std::string values;
            for (const std::string& v : badValues) values += (values.empty() ? "" : ", ") + v;
            said.push_back(values);
            if (outer == inner) outer = Fate::kNotANumber;
        }
        if (!passedNames.empty()) {
            std::string names;
            for (const std::string& n : passedNames) names += (names.empty() ? "" : ", ") + n;
            said.push_back(names + (passedNames.size() == 1 ? " is no name" : " are no names") +
                           " of a hit tag (" + HitNamesListed() + "): passed over");
            if (outer == inner) outer = Fate::kUnknownName;
        }
        // Only a problem with the words splits the row in two. A tag with a bad value whose hit
        // was still added gets fate kNotANumber and then kAdded; without the problem, then stays
        // kNone.
        if (outer != inner) {
            std::string prefix;
            for (const std::string& s : said) prefix += (prefix.empty() ? "" : "; ") + s;
            extra(index).prefix = std::move(prefix);
            tag.fate = outer;
            tag.then = inner;
        } else {
            tag.fate = inner;
        }
        out.rows.push_back(tag);
        // The next hit tag must start empty, or it would be blamed for this one's words.
        badValues.clear();
        passedNames.clear();
        waiting = 0;
        pageGiven = positionGiven = false;
    }

    // The builder's one entry for notes, which must come in the reader's order: the meaning of
    // several steps depends on earlier ones, such as an open body tag, a closed section or an
    // ended reading.
    void note(const ReaderNote& note) {
        // A body tag is the current one through the notes about its own
        // words and its end (a kMarksWaiting note tells whose it is).
        const bool ofBody = note.step == ReaderStep::kBodyValue || note.step == ReaderStep::kMarksWaiting ||
                            (note.step == ReaderStep::kWordPassed && note.value == 0);
        // Once another kind of note comes, a later word can no longer add a problem to the earlier
        // body tag.
        if (!ofBody) body.reset();
        switch (note.step) {
        case ReaderStep::kHeader: row(note, Fate::kRead, Told::kHeader); break;
        case ReaderStep::kNoHeader:
            row(note, Fate::kNoHeader, Told::kNoHeader);
            out.endFate = "no-header";
            out.endDetail = "the file does not begin with the header <XML> or <?XML";
            break;
        case ReaderStep::kBodyTag: body = row(note, Fate::kRead, Told::kBodyTag); break;
        case ReaderStep::kBodyValue: bodyValue(note); break;
        case ReaderStep::kSectionOpen:
            // A negative value means that the list could not be made, 1 that it was made now, and
            // anything else that the section was opened without making it.
            if (note.value < 0) {
                row(note, Fate::kNoMemory, Told::kNoMemory);
                out.endFate = "no-memory";
                out.endDetail = "the viewer had no memory for the hit list";
            } else {
                row(note, Fate::kRead, note.value == 1 ? Told::kListMade : Told::kSectionOpened);
            }
            break;
        case ReaderStep::kSectionClose:
            if (note.value == 1) {
                closedSection = true;
                row(note, Fate::kRead, Told::kSectionClosed);
            } else {
                row(note, Fate::kIgnored, Told::kSectionIgnored);
            }
            break;
        case ReaderStep::kHitTagOutside:
            // A hit tag outside counts as after the section once any section was closed, also when
            // a new one has not been opened yet.
            row(note, Fate::kOutsideSection, closedSection ? Told::kOutsideAfter : Told::kOutsideBefore);
            break;
        case ReaderStep::kHitValue: hitValue(note); break;
        case ReaderStep::kWordPassed: wordPassed(note); break;
        case ReaderStep::kMarksWaiting:
            // A body tag's names, noted at its end with its own word; a hit
            // tag's, noted at its end with its word, just before its row.
            if (body && out.rows.recent(*body) != nullptr && note.offset == out.rows.recent(*body)->offset) {
                std::string names;
                for (ReaderName name : {ReaderName::kUnits, ReaderName::kColor, ReaderName::kMode, ReaderName::kVersion}) {
                    // Uses the number of the name as its bit, as hitEnd() does for the hit tag's
                    // names.
                    if ((note.value & (1 << static_cast<int>(name))) != 0) {
                        names += (names.empty() ? "" : ", ") + std::string(NameText(name));
                    }
                }
                bodyProblem(Fate::kWaiting, names + " got no value in this tag and takes the next body tag's first word");
            } else {
                body.reset();
                // Clears the body names' bits, which mean nothing for a hit tag. hitEnd() reads
                // the rest for the row that comes next.
                waiting = static_cast<unsigned>(note.value) & ~kBodyNames;
            }
            break;
        case ReaderStep::kHitEnd: hitEnd(note); break;
        case ReaderStep::kBodyEndIgnored: row(note, Fate::kIgnored, Told::kBodyEndIgnored); break;
        case ReaderStep::kBodyEnd:
            // Stored as shown although the display has not answered yet; fateOf() and finish()
            // correct the picture from the notes that follow.
            row(note, Fate::kShown, Told::kBodyEndShown);
            bodyEnded = true;
            break;
        case ReaderStep::kFileEnd:
            if (note.value > 0) {
                TagRow tag = rowOf(note, Fate::kNoEnd, Told::kFileEndDropped);
                // This row has no hit, so its page field carries the count of dropped hits, which
                // RowDetail() prints.
                tag.page = note.value;
                out.rows.push_back(tag);
                out.endFate = "no-end";
                out.endDetail = "</XML> came before a </Body> after the hits";
            } else {
                row(note, Fate::kFileEnd, Told::kFileEndEmpty);
                out.endFate = "no-hits";
                out.endDetail = "no tag added a hit before the reading ended";
            }
            break;
        case ReaderStep::kTextEnd:
            // An ending already told, such as a missing header, is the real reason and must not be
            // replaced by the plain end of the text.
            if (!out.endFate.empty()) break;
            if (note.value > 0) {
                out.endFate = "no-end";
                out.endDetail = "the text ended before a </Body> after the hits: " +
                                Plural(note.value, "hit", "hits") + " dropped";
            } else {
                out.endFate = "no-hits";
                out.endDetail = "no tag added a hit before the text ended";
            }
            break;
        case ReaderStep::kUnitsSettled: unitsSettled = note.value == 1; break;
        case ReaderStep::kColorSettled: break;
        case ReaderStep::kVersionSettled: break;
        case ReaderStep::kFinderMissing: versionAsked = note.value; break;
        case ReaderStep::kAnswer:
            answered = true;
            answeredYes = note.value == 1;
            break;
        case ReaderStep::kShown: shownByDisplay = note.value == 1; break;
        case ReaderStep::kNotRead:
            // The format's own ending: the </XML> straight after the
            // </Body> that ended the reading.
            if (bodyEnded && !notReadSeen && SameNoCase(word(note), "</XML>")) {
                row(note, Fate::kFileEnd, Told::kNormalEnd);
            } else {
                row(note, Fate::kNotRead, Told::kNotRead);
            }
            // Set after either branch, so only the first tag after the reading's end can be the
            // normal ending; a second </XML> is shown as not read.
            notReadSeen = true;
            break;
        case ReaderStep::kOtherTag:
            if (IsHeader(word(note))) {
                row(note, Fate::kRead, Told::kHeaderAgain);
            } else {
                row(note, Fate::kUnknownTag, Told::kUnknownTag);
            }
            break;
        }
    }

    // The order matters: the unit, the version question and the display's answer must be in place
    // before the fates are counted on the last line, because fateOf() depends on them.
    void finish() {
        out.characters = unitsSettled.value_or(SameNoCase(unitsText, kUnitsCharacters));
        if (anyDuplicate) {
            // Each duplicate's first tag: the first that added its page and
            // position.
            out.rows.forEach([&](std::size_t i, const TagRow& tag) {
                // First pass: enters just the places that have a duplicate, with UINT32_MAX for
                // "first tag not found yet". This keeps the map small when the list of hits is
                // long.
                if (InnerFate(tag) == Fate::kDuplicate) out.firstAdded.emplace(PlaceKey(out.hitOf(i, tag)), UINT32_MAX);
            });
            // Second pass: rows come in the file's order, so the first one that added a hit at a
            // place fills in its offset, and later ones find the mark gone.
            out.rows.forEach([&](std::size_t i, const TagRow& tag) {
                if (!out.hasHit(tag)) return;
                const auto found = out.firstAdded.find(PlaceKey(out.hitOf(i, tag)));
                if (found != out.firstAdded.end() && found->second == UINT32_MAX) found->second = tag.offset;
            });
        }
        if (bodyEnded && versionAsked >= 0) {
            out.versionAsked = true;
            out.versionDetail = "the viewer cannot make a word finder of version " + std::to_string(versionAsked) +
                                "; the user was asked and answered " +
                                (answeredYes ? std::string("Yes: shown counted by version 2")
                                             : std::string("No: nothing shown"));
            // Only the answer No is an ending. After Yes the highlights may still be shown, and
            // the detail then stays with the row alone.
            if (answered && !answeredYes) {
                out.endFate = "version-asked";
                out.endDetail = "the viewer cannot make a word finder of version " + std::to_string(versionAsked) +
                                ", and the user chose not to show the highlights";
            }
        }
        out.shown = shownByDisplay.value_or(false);
        // Replaces an ending set above, because the display is the last to have a say.
        if (bodyEnded && shownByDisplay && !*shownByDisplay) {
            out.endFate = "not-set";
            out.endDetail = "the display could not set the highlights";
        }
        // If the highlights are shown, reasons noted on the way no longer count.
        if (out.shown) {
            out.endFate.clear();
            out.endDetail.clear();
        }
        // Makes sure that a result with nothing shown has a reason.
        if (!out.shown && out.endFate.empty()) {
            out.endFate = "no-hits";
            out.endDetail = "nothing was read";
        }
        // A NUL byte ends the text: a file in a 16-bit encoding ends at once.
        if (!out.shown && nul) {
            // Joins the reason instead of replacing it. In little-endian UTF-16 the character "<"
            // is the bytes 3C 00, so the NUL is at byte 1, or at byte 3 after a two-byte order
            // mark.
            out.endDetail += "; a NUL byte at byte " + std::to_string(*nul) +
                             " ends the text (is the file in a 16-bit encoding? it must be 8-bit)";
        }
        out.rows.forEach([&](std::size_t i, const TagRow& tag) { ++out.fateCounts[static_cast<std::size_t>(out.fateOf(i, tag))]; });
    }
};

// Keeps only a view of the text, which the caller must hold unchanged until finish() has been
// called; the page counts are taken over.
ExplanationBuilder::ExplanationBuilder(std::string_view text, std::vector<PageCounts> pages) : state_(new State{}) {
    state_->text = text;
    state_->out.pages = std::move(pages);
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) state_->nul = nul;
}

ExplanationBuilder::~ExplanationBuilder() { delete state_; }

void ExplanationBuilder::note(const ReaderNote& note) { state_->note(note); }

// Can be used once, since the result is moved out of the state. The view is dropped first, so the
// settling works from the rows and the copied settings alone.
CompactExplanation ExplanationBuilder::finish() {
    state_->text = {};
    state_->finish();
    return std::move(state_->out);
}

namespace {

// For 3 pages the text ends in "(0 to 2)", as pages count from 0. An empty document gets no range,
// which would otherwise read 0 to -1.
std::string PagesText(std::size_t pages) {
    const auto count = static_cast<std::int64_t>(pages);
    return "the document has " + Plural(count, "page", "pages") +
           (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : "");
}

// The detail of a hit tag's own fate.
std::string HitDetail(const CompactExplanation& e, std::size_t index, const TagRow& row, Fate fate,
                      LineCounter& lines) {
    const ExplainedHit hit = e.hitOf(index, row);
    const auto extra = e.extras.find(static_cast<std::uint32_t>(index));
    const RowExtra* more = extra != e.extras.end() ? &extra->second : nullptr;
    const std::string values = "page " + std::to_string(hit.page) + ", position " + std::to_string(hit.position) +
                               ", length " + std::to_string(hit.length);
    const char* unit = e.characters ? " characters" : " words";
    // Indexes the pages without a check, so it may be called only for kPastPageText and kClipped,
    // which innerOf() returns after it has found the page in range.
    auto has = [&] {
        const PageCounts& page = e.pages[static_cast<std::size_t>(hit.page)];
        return std::to_string(e.characters ? page.characters : page.words);
    };
    switch (fate) {
    case Fate::kHit: return values;
    case Fate::kPageMissing: return values + ": " + PagesText(e.pages.size());
    case Fate::kPastPageText: return values + ": page " + std::to_string(hit.page) + " has " + has() + unit;
    case Fate::kClipped:
        return values + ": page " + std::to_string(hit.page) + " has " + has() + unit + ": the hit ends at the last";
    case Fate::kDuplicate: {
        std::string line = "?";
        const auto first = e.firstAdded.find(PlaceKey(hit));
        // The first tag lies before this row, so the line counter may have to go back to a
        // checkpoint. Without a known first tag the line stays "?".
        if (first != e.firstAdded.end() && first->second != UINT32_MAX) line = std::to_string(lines.at(first->second).first);
        return values + ": the same page and position as line " + line + ", whose length stays";
    }
    case Fate::kNotStored: return values + ": the list could not store it (no memory, or the page is full)";
    case Fate::kNoPage:
        return more != nullptr && more->pageGiven ? "page -1 reads as no page: no hit" : "the tag names no page: no hit";
    case Fate::kNoPosition: return "the tag names no position: no hit";
    case Fate::kOutOfRange: {
        // Position and length are tested apart, so the text names one or both. Position -1 with a
        // valid length names only the position.
        std::string outside;
        if (hit.position < 0 || hit.position > kLastPosition) {
            outside = "position " + std::to_string(hit.position) + " is outside 0 to " + std::to_string(kLastPosition);
        }
        if (hit.length < 0 || hit.length > kLastLength) {
            outside += (outside.empty() ? "" : " and ") + std::string("length ") + std::to_string(hit.length) +
                       " is outside 0 to " + std::to_string(kLastLength);
        }
        return values + ": " + outside + ": no hit";
    }
    default: break;
    }
    return "";
}

// Makes the words for a row from what it tells, at the time of rendering. Most kinds have a fixed
// sentence, and only details that differ from tag to tag were stored in the extras.
std::string RowDetail(const CompactExplanation& e, std::size_t index, const TagRow& tag, std::string_view text,
                      LineCounter& lines) {
    const auto extra = e.extras.find(static_cast<std::uint32_t>(index));
    const RowExtra* more = extra != e.extras.end() ? &extra->second : nullptr;
    switch (tag.told) {
    case Told::kHeader: return "the header";
    case Told::kHeaderAgain: return "a header again, after the header: nothing to do";
    case Told::kNoHeader:
        return "the first word is " + Quoted(WordAt(text, tag.offset, tag.wordLength)) +
               ", not <XML> or <?XML: nothing is read";
    case Told::kBodyTag: return more != nullptr && !more->detail.empty() ? more->detail : "a body tag";
    case Told::kListMade: return "opens the hit section; the hit list is made";
    case Told::kSectionOpened: return "opens the hit section";
    case Told::kNoMemory: return "the hit list cannot be made: reading ends";
    case Told::kSectionClosed: return "closes the hit section";
    case Told::kSectionIgnored: return "no hit section was opened before it: ignored";
    case Told::kOutsideBefore: return "before any <highlights>: not read";
    case Told::kOutsideAfter: return "after the hit section's end: not read";
    case Told::kHitTag: {
        const Fate inner = e.innerOf(index, tag);
        const std::string own = HitDetail(e, index, tag, inner, lines);
        if (tag.then == Fate::kNone) return own;
        // Puts the problem of the words before the outcome of the hit, as in: page "12x" read as
        // 12; then hit: page 12, position 3, length 1.
        return (more != nullptr ? more->prefix : std::string()) + "; then " + FateName(inner) +
               (own.empty() ? "" : ": " + own);
    }
    case Told::kBodyEndIgnored: return "a </Body> before the list has hits: ignored";
    case Told::kBodyEndShown:
        return e.versionAsked ? e.versionDetail : "ends the reading and shows the hits";
    case Told::kFileEndDropped:
        return "</XML> before a </Body> after the hits: " + Plural(tag.page, "hit", "hits") + " dropped, nothing shown";
    case Told::kFileEndEmpty: return "ends the reading; the list has no hits";
    case Told::kNotRead: return "after the reading ended";
    case Told::kNormalEnd: return "the file's end, after the </Body> that ended the reading";
    case Told::kUnknownTag: {
        const std::string_view word = WordAt(text, tag.offset, tag.wordLength);
        const std::string guess = Guess(word);
        return Quoted(word) + " is no tag the reader knows" + (guess.empty() ? "" : " (" + guess + "?)") +
               ": nothing is done";
    }
    }
    return "";
}

}  // namespace

// Turns one row into its full form. The text must be the one the notes were made from, because
// offsets alone say where the tag and its word are.
ExplainedTag RenderTag(const CompactExplanation& e, std::size_t index, const TagRow& row, std::string_view text,
                       LineCounter& lines) {
    ExplainedTag tag;
    tag.offset = row.offset;
    const auto [line, column] = lines.at(row.offset);
    tag.line = line;
    tag.column = column;
    // The tag from its own word to its ">", on its line, cut.
    std::string shown;
    // Stays true only when the loop stops because the width is used up; each other way out clears
    // it, so "..." marks a tag that really goes on.
    bool cut = true;
    for (std::size_t i = row.offset; i < text.size() && shown.size() < kTagWidth; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\0') {
            cut = false;
            break;
        }
        // A byte that cannot be printed becomes one "?", so the width still counts bytes of the
        // text.
        shown += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '?';
        // A ">" ends the tag only from the last byte of its own word on. For <XML> at offset 0
        // with length 5, the ">" at 4 gives 5 >= 5 and ends it.
        if (c == '>' && i + 1 >= std::size_t{row.offset} + row.wordLength) {
            cut = false;
            break;
        }
        if (i + 1 == text.size()) cut = false;
    }
    // The loop does not run at all for an offset at the end of the text, and an empty tag is not a
    // cut one.
    if (row.offset >= text.size()) cut = false;
    tag.text = cut ? shown + "..." : shown;
    tag.fate = FateName(e.fateOf(index, row));
    if (row.then != Fate::kNone) tag.then = FateName(e.innerOf(index, row));
    tag.detail = RowDetail(e, index, row, text, lines);
    if (e.hasHit(row)) tag.hit = e.hitOf(index, row);
    return tag;
}

// Follows the same rule as the compact form, read from the rendered names instead of the counts.
bool Explanation::faultFound() const {
    if (!shown) return true;
    return std::any_of(tags.begin(), tags.end(), [](const ExplainedTag& tag) { return !IsFineFate(tag.fate); });
}

// Renders all rows into memory, in order and with one shared line counter, so that the rising
// offsets are mostly served by a single pass over the text.
Explanation Tell(const CompactExplanation& e, std::string_view text) {
    Explanation out;
    LineCounter lines(text);
    e.rows.forEach([&](std::size_t i, const TagRow& row) { out.tags.push_back(RenderTag(e, i, row, text, lines)); });
    out.fates = e.fates();
    out.characters = e.characters;
    out.shown = e.shown;
    out.endFate = e.endFate;
    out.endDetail = e.endDetail;
    out.hitsAdded = e.hitsAdded;
    return out;
}

// Does the whole way at once for notes that are already collected. The text outlives the builder
// here, and the same text is handed to Tell() for the offsets in the rows.
Explanation Explain(const std::string& text, const std::vector<ReaderNote>& notes, const std::vector<PageCounts>& pages) {
    ExplanationBuilder builder(text, pages);
    for (const ReaderNote& note : notes) builder.note(note);
    return Tell(builder.finish(), text);
}

}  // namespace lumiver_view
