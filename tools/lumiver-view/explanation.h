// What became of every tag of a highlight file, told from the decisions the
// plug-in's own reader reported while it read the file (src/hlfile/
// reader_trace.h), each hit then checked against the document. The fates are
// described in docs/explain.md.
//
// A file may hold millions of tags, so the account is built as the notes
// come (ExplanationBuilder), one small row a tag, and each row is told in
// words (RenderTag) only as it is printed; the text is read again for that.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tool_entry.h"

namespace lumiver_view {

struct ExplainedHit {
    std::int32_t page = 0;
    std::int32_t position = 0;
    std::int32_t length = 0;
};

struct ExplainedTag {
    std::uint32_t offset = 0;  // of the tag's own word in the file
    std::uint32_t line = 0, column = 0;  // from 1; the column counts bytes
    std::string text;                    // the tag as written, cut to a readable width
    std::string fate;
    std::string detail;
    // For a fate about a value (not-a-number, waiting, unknown-name), the
    // fate of the hit that followed; else empty.
    std::string then;
    std::optional<ExplainedHit> hit;  // the hit the tag added to the list
};

// A page of the document as the positions count: its words and characters.
struct PageCounts {
    std::uint32_t words = 0;
    std::uint32_t characters = 0;
};

enum class Fate : std::uint8_t {
    kNone,
    kHit,
    kDuplicate,
    kPageMissing,
    kPastPageText,
    kClipped,
    kOutOfRange,
    kNotANumber,
    kNoPage,
    kNoPosition,
    kWaiting,
    kUnknownName,
    kOutsideSection,
    kNotStored,
    kNotRead,
    kRead,
    kUnitsUnknown,
    kColorInvalid,
    kModeUnknown,
    kVersionAsked,
    kIgnored,
    kShown,
    kNoHeader,
    kNoEnd,
    kFileEnd,
    kNoMemory,
    kUnknownTag,
    kAdded,  // while the reading goes on: added, its place in the document not judged yet
};
inline constexpr std::size_t kFateCount = static_cast<std::size_t>(Fate::kAdded) + 1;

const char* FateName(Fate fate);

// Whether a fate is what a well-made file gives (hit, read, shown, file-end).
bool IsFineFate(Fate fate);
bool IsFineFate(const std::string& fate);

// What a row's detail says, apart from what its values and extras add.
enum class Told : std::uint8_t {
    kHeader,
    kHeaderAgain,
    kNoHeader,
    kBodyTag,
    kListMade,
    kSectionOpened,
    kNoMemory,
    kSectionClosed,
    kSectionIgnored,
    kOutsideBefore,
    kOutsideAfter,
    kHitTag,
    kBodyEndIgnored,
    kBodyEndShown,
    kFileEndDropped,  // page: how many hits
    kFileEndEmpty,
    kNotRead,
    kNormalEnd,
    kUnknownTag,
};

// One tag: 16 bytes, however many the file holds.
struct TagRow {
    std::uint32_t offset = 0;
    std::int32_t page = 0;
    std::uint16_t position = 0, length = 0;  // when the values fit; else in the row's extra
    std::uint8_t wordLength = 0;             // of the tag's own word, at most 250
    Fate fate = Fate::kNone;
    Fate then = Fate::kNone;  // the hit's own fate under a fate about a value
    Told told = Told::kHeader;
};
static_assert(sizeof(TagRow) == 16);

// What few rows need beyond their 16 bytes.
struct RowExtra {
    std::string prefix;  // of a hit tag: what its values or names did, before "then"
    std::string detail;  // of a body tag with a problem
    bool wide = false;   // the values did not fit the row
    std::int32_t position = 0, length = 0;
    bool pageGiven = false;
};

// The rows, in file order. Past a block of them they go to a temporary
// file a block at a time, so that a file of millions of tags holds one
// block in memory; the last block stays there, where rows are still
// changed as the reading goes on.
class RowStore {
public:
    RowStore() = default;
    RowStore(RowStore&& other) noexcept { *this = std::move(other); }
    RowStore& operator=(RowStore&& other) noexcept;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore();

    void push_back(const TagRow& row);
    std::size_t size() const { return written_ + recent_.size(); }
    // A row of the last block; null when it was written out.
    TagRow* recent(std::size_t index);
    // False when the temporary file could not be written or read.
    bool ok() const { return ok_; }
    // fn(index, row) for every row, in order.
    template <typename Fn>
    void forEach(Fn fn) const {
        std::size_t index = 0;
        if (written_ != 0) {
            std::vector<TagRow> block(kBlock);
            if (std::fseek(file_, 0, SEEK_SET) != 0) ok_ = false;
            for (std::size_t left = written_; ok_ && left != 0;) {
                const std::size_t want = left < kBlock ? left : kBlock;
                if (std::fread(block.data(), sizeof(TagRow), want, file_) != want) {
                    ok_ = false;
                    break;
                }
                for (std::size_t i = 0; i < want; ++i) fn(index++, block[i]);
                left -= want;
            }
            if (std::fseek(file_, 0, SEEK_END) != 0) ok_ = false;
            if (!ok_) return;
        }
        for (const TagRow& row : recent_) fn(index++, row);
    }

private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<TagRow> recent_;
    std::FILE* file_ = nullptr;
    std::size_t written_ = 0;
    mutable bool ok_ = true;
};

struct CompactExplanation {
    RowStore rows;
    std::unordered_map<std::uint32_t, RowExtra> extras;  // by row
    // Of each duplicate's page and position, where the tag that added the
    // hit stands.
    std::unordered_map<std::uint64_t, std::uint32_t> firstAdded;
    std::vector<PageCounts> pages;
    std::array<std::size_t, kFateCount> fateCounts{};
    bool characters = false;
    bool shown = false;
    std::string endFate, endDetail;
    bool versionAsked = false;
    std::string versionDetail;  // of the </Body> whose version was asked about
    std::size_t hitsAdded = 0;

    // A row's fate, and that of its hit under a fate about a value, as the
    // settled unit and the question decide them.
    Fate fateOf(std::size_t index, const TagRow& row) const;
    Fate innerOf(std::size_t index, const TagRow& row) const;
    bool hasHit(const TagRow& row) const;
    ExplainedHit hitOf(std::size_t index, const TagRow& row) const;
    // Tags of a fate other than hit, read, shown or file-end, or nothing shown.
    bool faultFound() const;
    // The fates counted, in the order of their names.
    std::map<std::string, std::size_t> fates() const;
};

// Counts lines (a line ends at LF, CR or CR LF) up to the places asked for,
// which mostly come in file order.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : text_(text) {}
    // Line and column (bytes) from 1. A place before the last one asked for
    // is counted from the nearest line start noted on the way, which leaves
    // the count in file order where it was.
    std::pair<std::uint32_t, std::uint32_t> at(std::uint32_t offset);

private:
    struct Checkpoint {
        std::uint32_t offset, line;  // a line's start and its number
    };
    static constexpr std::uint32_t kCheckpointStep = 4096;
    bool endsLine(std::size_t at) const;

    std::string_view text_;
    std::uint32_t scanned_ = 0, line_ = 1, lineStart_ = 0;
    std::vector<Checkpoint> checkpoints_;
};

// The account of a file, built from its reading's notes as they come. The
// text is read only while notes come; finish() reads none.
class ExplanationBuilder {
public:
    ExplanationBuilder(std::string_view text, std::vector<PageCounts> pages);
    ~ExplanationBuilder();
    void note(const lumiver::ReaderNote& note);
    CompactExplanation finish();

private:
    struct State;
    State* state_;
};

// A row told in words, its place and text taken from the file's text.
ExplainedTag RenderTag(const CompactExplanation& e, std::size_t index, const TagRow& row, std::string_view text,
                       LineCounter& lines);

struct Explanation {
    std::vector<ExplainedTag> tags;  // in file order
    std::map<std::string, std::size_t> fates;  // how many tags have each fate
    bool characters = false;  // the hits count characters
    bool shown = false;       // the reader had the display set highlights
    std::string endFate;      // why nothing was shown ("" when shown)
    std::string endDetail;
    std::size_t hitsAdded = 0;
    // Tags of a fate other than hit, read, shown or file-end, or nothing shown.
    bool faultFound() const;
};

// The explanation of `text` from the notes its reading gave, against a
// document of `pages`, every row told.
Explanation Explain(const std::string& text, const std::vector<lumiver::ReaderNote>& notes,
                    const std::vector<PageCounts>& pages);
Explanation Tell(const CompactExplanation& e, std::string_view text);

}  // namespace lumiver_view
