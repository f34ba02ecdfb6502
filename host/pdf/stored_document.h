// A document kept as words alone, without its characters' boxes: what a
// search index stores of each page so that phrases are found in it exactly as
// in the PDF, in words and in characters, without reading the PDF again.
//
// A page is its words in reading order, each with its text and whether it
// begins a new line (the one thing of the layout the phrase rules read, for
// hyphenation at a line's end). Laid out again as a DocumentSource, each line
// runs left to right on a row of its own and each character gets a box, so
// that the phrase search judges the lines as it judged them on the PDF's page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/model/documents.h"

namespace orvhost {

struct StoredWord {
    std::string text;        // UTF-8, as the document model has it
    bool startsLine = false;  // the page's first word, or a word on a line after the previous word's
};

struct StoredPage {
    std::vector<StoredWord> words;
};

// The page's words, each line start judged from the boxes as the phrase
// search judges it.
StoredPage StorePage(const PageLayout& layout);

// The page's words as bytes, and back: each word a varint of its length in
// bytes times two, plus one when it starts a line, then its text. Nothing
// from bytes that are not such a list.
std::string EncodeStoredPage(const StoredPage& page);
std::optional<StoredPage> DecodeStoredPage(std::string_view bytes);

// The page laid out again: the same words, one box per UTF-16 unit of each,
// every line on a row of its own.
PageLayout LayOutStoredPage(const StoredPage& page);

// A document of stored pages, each fetched the first time it is asked for.
// A page the fetcher has nothing for (it returns no page) is empty, which
// the phrase search finds nothing on: for a search that knows which pages
// can match and fetches only those.
class StoredDocument final : public DocumentSource {
public:
    using Fetch = std::function<std::optional<StoredPage>(std::int32_t number)>;
    StoredDocument(std::int32_t pageCount, Fetch fetch);

    std::int32_t pageCount() const override { return static_cast<std::int32_t>(layouts_.size()); }
    const PageLayout& page(std::int32_t number) const override;
    void forgetPage(std::int32_t number) const override;

private:
    Fetch fetch_;
    mutable std::vector<std::optional<PageLayout>> layouts_;
};

}  // namespace orvhost
