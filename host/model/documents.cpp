/*
 * Holds the viewer's documents and turns ranges of words or characters into selections. A call
 * enters through Documents, which looks the handle up in its maps, notes misuse as a violation and
 * returns an error code; OpenDocument then does the work on the layout its DocumentSource gives.
 * Handles are the addresses of heap-held records, so those records must not move while a handle is
 * known. Pages must be acquired before anything is selected on them, and closing a document ends
 * its page and selection handles too.
 */
#include "host/model/documents.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/model/utf16.h"

namespace orvhost {
namespace {

// Whole points to 16.16 fixed point: 72 becomes 72 * 65536 = 4718592.
Fixed Points(std::int32_t points) { return points * kFixedOne; }

class SyntheticSource final : public DocumentSource {
public:
    explicit SyntheticSource(std::vector<PageLayout> pages) : pages_(std::move(pages)) {}
    std::int32_t pageCount() const override { return static_cast<std::int32_t>(pages_.size()); }
    const PageLayout& page(std::int32_t number) const override {
        // at() throws for a number outside the document; a negative one turns into a huge index
        // and is caught as well.
        return pages_.at(static_cast<std::size_t>(number));
    }

private:
    std::vector<PageLayout> pages_;
};

// The smallest rectangle that holds both.
FixedRect Union(const FixedRect& a, const FixedRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

std::unique_ptr<DocumentSource> LayOutSynthetic(const SyntheticDocument& d) {
    // With the default sizes this is (612 - 144) / 6 = 78 cells. The inner max avoids dividing by
    // zero, the outer one leaves a column even when the margins take up the whole page.
    const std::int32_t columns =
        std::max(1, (d.pageWidth - 2 * d.margin) / std::max(1, d.charWidth));
    std::vector<PageLayout> pages;
    for (const std::string& text : d.pages) {
        PageLayout page;
        page.width = Points(d.pageWidth);
        page.height = Points(d.pageHeight);
        std::istringstream words(text);
        std::string word;
        std::int32_t column = 0;
        std::int32_t line = 0;
        while (words >> word) {
            // Counted in UTF-16 code units, not bytes, to keep one box per unit. A character
            // outside the basic plane therefore takes two cells.
            const auto length = static_cast<std::int32_t>(Utf16FromUtf8(word).size());
            // At column 75 of 78 a word of 3 still fits and one of 4 wraps. The test for column >
            // 0 keeps a word longer than a line from leaving an empty line before it; it starts at
            // the margin and runs past the right one.
            if (column > 0 && column + length > columns) {
                ++line;
                column = 0;
            }
            const std::int32_t top = d.pageHeight - d.margin - line * d.lineHeight;
            WordLayout laid{word, {}};
            for (std::int32_t i = 0; i < length; ++i) {
                const std::int32_t left = d.margin + (column + i) * d.charWidth;
                laid.chars.push_back({Points(left), Points(top - d.charHeight),
                                      Points(left + d.charWidth), Points(top)});
            }
            page.words.push_back(std::move(laid));
            // The extra cell is the gap between words; it has no box and belongs to no word.
            column += length + 1;
        }
        pages.push_back(std::move(page));
    }
    return std::make_unique<SyntheticSource>(std::move(pages));
}

std::string NumberedWords(int count, const std::string& stem) {
    std::string out;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) out += ' ';
        out += stem + std::to_string(i);
    }
    return out;
}

// ---- Selections -----------------------------------------------------------------

std::string Selection::text() const {
    // The indices in `selected` are used unchecked: build() took them from this same layout, so
    // the source must give the same words each time.
    const PageLayout& layout = document->source().page(page);
    std::string out;
    if (unit == Unit::kWords) {
        for (std::uint32_t index : selected) {
            if (!out.empty()) out += ' ';
            out += layout.words[index].text;
        }
        return out;
    }
    // Characters are UTF-16 code units of the words' UTF-8 texts.
    std::u16string units;
    // `index` counts code units across the page just as build() counts boxes, and `next` moves
    // along `selected` beside it. One pass is enough because `selected` is ascending without
    // repeats.
    std::uint32_t index = 0;
    auto next = selected.begin();
    for (const WordLayout& word : layout.words) {
        for (char16_t code : Utf16FromUtf8(word.text)) {
            if (next != selected.end() && *next == index) {
                units += code;
                ++next;
            }
            ++index;
        }
    }
    // Converted in one go at the end, so that the two halves of a surrogate pair, when both are
    // selected, are joined again.
    return Utf8FromUtf16(units);
}

// ---- Documents ------------------------------------------------------------------

OpenDocument::OpenDocument(std::unique_ptr<DocumentSource> source, std::set<std::uint16_t> versions)
    : source_(std::move(source)), versions_(std::move(versions)) {}

// Looks without creating: a page that was never asked for counts 0 and gets no record.
unsigned OpenDocument::acquiredCount(std::int32_t number) const {
    auto found = pages_.find(number);
    return found == pages_.end() ? 0u : found->second->acquired;
}

unsigned OpenDocument::acquiredPages() const {
    unsigned total = 0;
    for (const auto& [number, page] : pages_) total += page->acquired;
    return total;
}

// Made at first use and then kept until the document goes, even when its count is back at 0. Held
// by pointer because acquire() gives out its address as the Page handle, so acquiring a page again
// yields the same handle.
PageRecord& OpenDocument::pageRecord(std::int32_t number) {
    std::unique_ptr<PageRecord>& page = pages_[number];
    if (!page) page = std::make_unique<PageRecord>(PageRecord{this, number, 0});
    return *page;
}

Selection* OpenDocument::select(const PageRecord& page, Selection::Unit unit,
                                const HitRange* ranges, std::uint32_t count,
                                std::uint16_t version) {
    Selection* selection = build(page, unit, ranges, count, version);
    const bool words = unit == Selection::Unit::kWords;
    // Recorded even when the selection is null. The version is set to 0 for characters, which do
    // not depend on a word finder.
    built_.push_back({page.number, unit, words ? version : std::uint16_t{0}, selection});
    return selection;
}

// Shares build() with select(), so both follow the same rules, then removes the selection again.
SelectedText OpenDocument::selectedText(const PageRecord& page, Selection::Unit unit, const HitRange* ranges,
                                        std::uint32_t count, std::uint16_t version) {
    Selection* selection = build(page, unit, ranges, count, version);
    if (selection == nullptr) return {};
    // Text and bounds are copied out before pop_back frees the selection. When build() returned
    // null it added nothing, so there is nothing to remove in that case.
    SelectedText selected{selection->text(), selection->bounds};
    // build() keeps its selection last.
    selections_.pop_back();
    return selected;
}

// Marks what the ranges cover, then walks the layout once to collect indices and boxes in reading
// order. The caller must have checked the page and the ranges, as selectable() does; nothing is
// checked again here.
Selection* OpenDocument::build(const PageRecord& page, Selection::Unit unit,
                               const HitRange* ranges, std::uint32_t count,
                               std::uint16_t version) {
    const PageLayout& layout = source_->page(page.number);
    const bool words = unit == Selection::Unit::kWords;
    // Characters are counted across the words in reading order, so a
    // character range and a word's characters index the same boxes.
    std::uint32_t available = static_cast<std::uint32_t>(layout.words.size());
    if (!words) {
        available = 0;
        for (const WordLayout& word : layout.words) {
            available += static_cast<std::uint32_t>(word.chars.size());
        }
    }

    // Marks instead of a list make overlapping or unordered ranges harmless: position 4, length 2
    // and position 2, length 3 together choose 2, 3, 4 and 5, each once. assign() also wipes the
    // marks of the call before.
    chosen_.assign(available, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Clipped to the page: a range that runs past the last word or
        // character selects what there is of it.
        const std::uint32_t first = ranges[i].position;
        const std::uint32_t end = std::min(first + ranges[i].length, available);
        for (std::uint32_t k = first; k < end; ++k) chosen_[k] = 1;
    }

    auto selection = std::make_unique<Selection>();
    selection->document = this;
    selection->page = page.number;
    selection->unit = unit;
    selection->wordFinderVersion = words ? version : 0;
    // Kept unclipped and in the given order, unlike `selected`.
    selection->ranges.assign(ranges, ranges + count);
    // Room for exactly what is chosen, so that the selection grows no array.
    std::size_t picked = 0;
    std::size_t boxes = 0;
    for (std::uint32_t k = 0; k < available; ++k) {
        if (!chosen_[k]) continue;
        ++picked;
        boxes += words ? layout.words[k].chars.size() : 1;
    }
    selection->selected.reserve(picked);
    selection->boxes.reserve(boxes);
    // Walks the words once, whichever the unit: k counts words or
    // characters, as the ranges do.
    std::uint32_t k = 0;
    for (const WordLayout& word : layout.words) {
        if (words) {
            if (chosen_[k]) {
                selection->selected.push_back(k);
                selection->boxes.insert(selection->boxes.end(), word.chars.begin(),
                                        word.chars.end());
            }
            ++k;
            continue;
        }
        for (const FixedRect& box : word.chars) {
            if (chosen_[k]) {
                selection->selected.push_back(k);
                selection->boxes.push_back(box);
            }
            ++k;
        }
    }
    // Judged by boxes, not by indices: words that have no boxes also come out as null. The bounds
    // below need at least one box to start from.
    if (selection->boxes.empty()) return nullptr;
    selection->bounds = selection->boxes.front();
    for (const FixedRect& box : selection->boxes) selection->bounds = Union(selection->bounds, box);
    // Only the pointer moves into the list, so the address returned stays valid as selections_
    // grows.
    selections_.push_back(std::move(selection));
    return selections_.back().get();
}

Document Documents::open(const SyntheticDocument& description) {
    return open(LayOutSynthetic(description), description.wordFinderVersions);
}

// The handle is the address of the heap object, which stays the same when its unique_ptr moves
// into the map.
Document Documents::open(std::unique_ptr<DocumentSource> source, std::set<std::uint16_t> versions) {
    auto document = std::make_unique<OpenDocument>(std::move(source), std::move(versions));
    Document handle = document->handle();
    documents_[handle] = std::move(document);
    return handle;
}

void Documents::close(Document document) {
    OpenDocument* open = find(document);
    if (open == nullptr) {
        violations_.note("closing a document the viewer does not know");
        return;
    }
    // The handles go first, because these tests read the page records and selections, which the
    // document owns and frees with itself. Erasing the document earlier would leave the maps
    // pointing at freed memory.
    std::erase_if(pages_, [&](const auto& entry) { return entry.second->document == open; });
    std::erase_if(selections_, [&](const auto& entry) { return entry.second->document == open; });
    documents_.erase(document);
}

// An unknown handle here is a mistake in the test itself, so it stops the run instead of being
// noted as a violation.
OpenDocument& Documents::get(Document document) const {
    OpenDocument* open = find(document);
    if (open == nullptr) {
        std::fputs("reference viewer: a test asked for a document that is not open\n", stderr);
        std::abort();
    }
    return *open;
}

unsigned Documents::acquiredPages() const {
    unsigned total = 0;
    for (const auto& [handle, document] : documents_) total += document->acquiredPages();
    return total;
}

ErrorCode Documents::acquire(Document document, std::int32_t number, Page* out) {
    OpenDocument* open = find(document);
    if (open == nullptr) {
        violations_.note("DocModelAcquirePage with a document the viewer does not know");
        return kErrorBadArgument;
    }
    // Checked before pageRecord(), which would make a record for whatever number it is given.
    if (!open->hasPage(number)) return kErrorNoSuchPage;
    PageRecord& page = open->pageRecord(number);
    // Acquiring a page twice gives the same handle with a count of 2, and takes two releases to
    // undo.
    ++page.acquired;
    Page handle = reinterpret_cast<Page>(&page);
    pages_[handle] = &page;
    *out = handle;
    return 0;
}

// A released page keeps its record and its handle, which is how one release too many is told from
// a handle that was not given out.
void Documents::release(Page page) {
    PageRecord* record = findPage(page);
    if (record == nullptr) {
        violations_.note("DocModelReleasePage of a page the viewer did not hand out");
    } else if (record->acquired == 0) {
        violations_.note("DocModelReleasePage of a page that is not acquired");
    } else {
        --record->acquired;
    }
}

// `*code` is set ahead of the checks it belongs to, so each early return already carries the right
// one. It is 0 only when a record is returned.
PageRecord* Documents::selectable(Page page, Selection::Unit unit, const HitRange* ranges, std::uint32_t count,
                                  std::uint16_t version, ErrorCode* code) {
    PageRecord* record = findPage(page);
    *code = kErrorBadArgument;
    if (record == nullptr || record->acquired == 0) {
        violations_.note("a selection on a page that is not acquired");
        return nullptr;
    }
    // A null array with a count of 0 passes; it selects nothing, and select() then answers with a
    // null handle and no error.
    if (ranges == nullptr && count != 0) {
        violations_.note("a selection of ranges without an array");
        return nullptr;
    }
    *code = kErrorNoWordFinder;
    // The version matters for words only; character selections ignore it.
    if (unit == Selection::Unit::kWords && !record->document->canMakeWordFinder(version)) return nullptr;
    *code = 0;
    return record;
}

// `*out` is written only on success; an empty selection counts as one, with empty text and no
// bounds.
ErrorCode Documents::selectedText(Page page, Selection::Unit unit, const HitRange* ranges, std::uint32_t count,
                                  std::uint16_t version, SelectedText* out) {
    ErrorCode code = 0;
    PageRecord* record = selectable(page, unit, ranges, count, version, &code);
    if (record == nullptr) return code;
    *out = record->document->selectedText(*record, unit, ranges, count, version);
    return 0;
}

ErrorCode Documents::select(Page page, Selection::Unit unit, const HitRange* ranges,
                            std::uint32_t count, std::uint16_t version, TextSelection* out) {
    ErrorCode code = 0;
    PageRecord* record = selectable(page, unit, ranges, count, version, &code);
    if (record == nullptr) return code;
    Selection* selection = record->document->select(*record, unit, ranges, count, version);
    TextSelection handle = nullptr;
    // A selection that came out empty is a success with a null handle. It is not entered in the
    // map, so looking null up later finds nothing.
    if (selection != nullptr) {
        handle = reinterpret_cast<TextSelection>(selection);
        selections_[handle] = selection;
    }
    *out = handle;
    return 0;
}

// The handle is looked up, not cast back, so one that is unknown or whose document was closed is
// noted and not dereferenced.
ErrorCode Documents::selectionPage(TextSelection selection, std::int32_t* out) const {
    Selection* found = findSelection(selection);
    if (found == nullptr) {
        violations_.note("DocModelSelectionGetPage of a selection the viewer did not make");
        return kErrorBadArgument;
    }
    *out = found->page;
    return 0;
}

ErrorCode Documents::selectionBounds(TextSelection selection, FixedRect* out) const {
    Selection* found = findSelection(selection);
    if (found == nullptr || out == nullptr) {
        violations_.note("DocModelSelectionGetBounds of an unknown selection or into null");
        return kErrorBadArgument;
    }
    *out = found->bounds;
    return 0;
}

ErrorCode Documents::makeWordFinder(Document document, std::uint32_t version, WordFinder* out) {
    *out = nullptr;
    OpenDocument* open = find(document);
    if (open == nullptr) {
        violations_.note("DocModelCreateWordFinder with a document the viewer does not know");
        return kErrorBadArgument;
    }
    // `*out` was set to null at the start, so the unknown-document return leaves no stale handle.
    // The version is passed on unchecked, and the code of make() is returned as it is.
    return wordFinders_.make(*open, version, out);
}

}  // namespace orvhost
