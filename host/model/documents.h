// The reference viewer's document model: documents with pages, each page's
// words in reading order, each word's characters with their boxes in page
// space (16.16 fixed point, y up, origin at the page's bottom left); pages
// acquired and released with counting; word and character selections built
// from HitRange arrays exactly as a plug-in hands them in.
//
// Where the content comes from is one interface, DocumentSource. Synthetic
// documents, which tests describe in a few lines, lay their words out on a
// grid; real PDF files are read with poppler (host/pdf/, native builds).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/kernel/errors.h"
#include "host/kernel/violations.h"
#include "host/model/handles.h"
#include "host/model/word_finders.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

// Raised for a page number the document does not have. A plug-in meets it at
// run time (a highlight file may name any page), so it is not a violation.
inline constexpr ErrorCode kErrorNoSuchPage = 0x5047;
// Raised for a word range counted with a word-finder version the document
// cannot make.
inline constexpr ErrorCode kErrorNoWordFinder = 0x5746;

// A page's characters are the UTF-16 code units of its words' texts, one
// word after another with nothing between them.
struct WordLayout {
    std::string text;              // UTF-8
    std::vector<FixedRect> chars;  // one box per character (UTF-16 code unit) of text
};

struct PageLayout {
    Fixed width = 0;  // as the page is shown
    Fixed height = 0;
    int rotation = 0;               // clockwise, as shown: 0, 90, 180 or 270
    std::vector<WordLayout> words;  // in reading order
};

// The content of a document, page by page.
class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    virtual std::int32_t pageCount() const = 0;
    // 0 <= number < pageCount().
    virtual const PageLayout& page(std::int32_t number) const = 0;
    // Drops what page() keeps of the page, if anything: a reader of many
    // pages that is done with one, while no reference to its layout is
    // held. The next page() makes it again.
    virtual void forgetPage(std::int32_t number) const { static_cast<void>(number); }
};

// A document described in a few lines. Each page's text is split into words
// at white space; the words are laid out left to right in fixed cells, one
// empty cell between words, wrapping to the next line before a word that
// would cross the right margin. Sizes are in whole points.
struct SyntheticDocument {
    std::vector<std::string> pages;
    std::int32_t pageWidth = 612;
    std::int32_t pageHeight = 792;
    std::int32_t margin = 72;  // left, right and top
    std::int32_t charWidth = 6;
    std::int32_t charHeight = 10;
    std::int32_t lineHeight = 12;  // from one line's top to the next one's
    // The versions of the word finder the document can make.
    std::set<std::uint16_t> wordFinderVersions = {1, 2};
};

std::unique_ptr<DocumentSource> LayOutSynthetic(const SyntheticDocument& description);

// "w1 w2 ... wn": a page of n distinct words.
std::string NumberedWords(int count, const std::string& stem = "w");

class OpenDocument;

// A selection the document model built. It belongs to its document and is
// freed with it.
struct Selection {
    enum class Unit { kWords, kCharacters };
    OpenDocument* document = nullptr;
    std::int32_t page = 0;
    Unit unit = Unit::kWords;
    std::uint16_t wordFinderVersion = 0;  // word selections only
    std::vector<HitRange> ranges;         // as handed in
    // Indices of the selected words, or of the selected characters counted
    // across the page's words in reading order, ascending, each once.
    std::vector<std::uint32_t> selected;
    std::vector<FixedRect> boxes;  // the selected characters' boxes
    FixedRect bounds{};            // left, bottom, right, top of the boxes

    // The selected words, or characters, joined by single spaces (words) or
    // as they stand (characters).
    std::string text() const;
};

// What a selection would hold, for a reader that keeps no selection.
struct SelectedText {
    std::string text;
    std::optional<FixedRect> bounds;  // nothing when nothing is selected
};

// One selection the model built on a document: the unit and word-finder
// version it counted in, and what came of it (null when nothing of the page
// was in the ranges, which the plug-in is handed as null).
struct SelectionBuilt {
    std::int32_t page = 0;
    Selection::Unit unit = Selection::Unit::kWords;
    std::uint16_t wordFinderVersion = 0;  // word selections only
    const Selection* selection = nullptr;
};

// A page handle. One per page of an open document; acquiring counts up,
// releasing counts down.
struct PageRecord {
    OpenDocument* document = nullptr;
    std::int32_t number = 0;
    unsigned acquired = 0;
};

class OpenDocument {
public:
    OpenDocument(std::unique_ptr<DocumentSource> source, std::set<std::uint16_t> versions);
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;

    Document handle() { return reinterpret_cast<Document>(this); }
    const DocumentSource& source() const { return *source_; }
    std::int32_t pageCount() const { return source_->pageCount(); }
    bool hasPage(std::int32_t number) const { return number >= 0 && number < pageCount(); }
    bool canMakeWordFinder(std::uint16_t version) const { return versions_.count(version) != 0; }

    // How many times page `number` is acquired now, and all pages together.
    unsigned acquiredCount(std::int32_t number) const;
    unsigned acquiredPages() const;
    const std::vector<std::unique_ptr<Selection>>& selections() const { return selections_; }
    // Every selection built, in order, those that came out empty included.
    const std::vector<SelectionBuilt>& selectionsBuilt() const { return built_; }

    PageRecord& pageRecord(std::int32_t number);
    // The selection of the ranges clipped to the page, or null when nothing
    // of the page is in them; the document keeps what it returns.
    Selection* select(const PageRecord& page, Selection::Unit unit, const HitRange* ranges,
                      std::uint32_t count, std::uint16_t version);
    // The text and bounds select() would give the selection (none: "" and
    // no bounds), keeping nothing and recording nothing among the
    // selections built: for a reader of the document, such as a report of
    // every hit's text.
    SelectedText selectedText(const PageRecord& page, Selection::Unit unit, const HitRange* ranges,
                              std::uint32_t count, std::uint16_t version);

private:
    Selection* build(const PageRecord& page, Selection::Unit unit, const HitRange* ranges,
                     std::uint32_t count, std::uint16_t version);

    std::unique_ptr<DocumentSource> source_;
    std::set<std::uint16_t> versions_;
    std::vector<SelectionBuilt> built_;
    std::map<std::int32_t, std::unique_ptr<PageRecord>> pages_;
    std::vector<std::unique_ptr<Selection>> selections_;
    // select()'s marks of the chosen words or characters, one byte each;
    // kept between calls so that a selection allocates only what it keeps.
    std::vector<std::uint8_t> chosen_;
};

// The open documents of a Host, and the handles it has given out for them.
class Documents {
public:
    explicit Documents(Violations& violations)
        : violations_(violations), wordFinders_(violations) {}

    Document open(const SyntheticDocument& description);
    Document open(std::unique_ptr<DocumentSource> source, std::set<std::uint16_t> versions);
    // Frees the document with its pages and selections.
    void close(Document document);

    // Null for a handle the model did not give out (or no longer knows).
    OpenDocument* find(Document document) const { return RecordOf(documents_, document); }
    PageRecord* findPage(Page page) const { return RecordOf(pages_, page); }
    Selection* findSelection(TextSelection selection) const {
        return RecordOf(selections_, selection);
    }
    OpenDocument& get(Document document) const;  // a test's shorthand; aborts on an unknown one

    // Pages acquired and not yet released, over every open document.
    unsigned acquiredPages() const;
    // The word finders the documents made (host/model/word_finders.h).
    WordFinders& wordFinders() { return wordFinders_; }

    // The entries' work, returning the code to raise (0 for none) so that
    // the entries raise with nothing of theirs alive.
    ErrorCode acquire(Document document, std::int32_t number, Page* out);
    void release(Page page);
    ErrorCode select(Page page, Selection::Unit unit, const HitRange* ranges, std::uint32_t count,
                     std::uint16_t version, TextSelection* out);
    // What select() would do, the text of the selection in *out, nothing
    // kept (OpenDocument::selectedText).
    ErrorCode selectedText(Page page, Selection::Unit unit, const HitRange* ranges, std::uint32_t count,
                           std::uint16_t version, SelectedText* out);
    ErrorCode selectionPage(TextSelection selection, std::int32_t* out) const;
    ErrorCode selectionBounds(TextSelection selection, FixedRect* out) const;
    ErrorCode makeWordFinder(Document document, std::uint32_t version, WordFinder* out);

private:
    // select()'s checks: the page record, or null with the code to raise.
    PageRecord* selectable(Page page, Selection::Unit unit, const HitRange* ranges, std::uint32_t count,
                           std::uint16_t version, ErrorCode* code);

    Violations& violations_;
    std::map<Document, std::unique_ptr<OpenDocument>> documents_;
    std::map<Page, PageRecord*> pages_;
    std::map<TextSelection, Selection*> selections_;
    WordFinders wordFinders_;
};

}  // namespace orvhost
