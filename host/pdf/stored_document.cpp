/*
 * Reduces a laid-out page to its words and their line starts, packs these into bytes, and rebuilds
 * from them a page that phrase search can read. The rebuilt boxes are invented: they exist so that
 * StartsNewLine can tell lines apart, not to show where words stood. StoredDocument fetches and
 * lays out a page at its first use, then keeps it until forgetPage drops it.
 */
#include "host/pdf/stored_document.h"

#include <algorithm>
#include <limits>

#include "host/model/utf16.h"
#include "host/pdf/phrase_search.h"

namespace orvhost {
namespace {

// The laid-out page's geometry, in 16.16 units: narrow characters and low
// rows, so that very long lines and pages of many lines still fit.
constexpr std::int64_t kCharWidth = 256;  // 1/256 point
constexpr std::int64_t kRowHeight = 4096;
// On the page 792 points high, rows 0 to 6334 have places of their own and row 6335 is at the top
// again.
constexpr std::int64_t kRowPitch = 8192;  // from one row's bottom to the next one's

// Leaves out the type's lowest value, whose negation would overflow.
Fixed Clamped(std::int64_t value) {
    return static_cast<Fixed>(std::clamp<std::int64_t>(value, std::numeric_limits<Fixed>::min() + 1,
                                                       std::numeric_limits<Fixed>::max()));
}

// Seven bits a byte, lowest first, the high bit set on all but the last: 300 becomes AC 02.
void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Moves `at` past what it reads, even when it fails because the bytes end early or a tenth byte
// still asks for more.
std::optional<std::uint64_t> GetVarint(std::string_view bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= bytes.size()) return std::nullopt;
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace

StoredPage StorePage(const PageLayout& layout) {
    StoredPage page;
    page.words.reserve(layout.words.size());
    for (std::size_t i = 0; i < layout.words.size(); ++i) {
        const bool starts = i == 0 || StartsNewLine(layout.words[i - 1], layout.words[i]);
        page.words.push_back({layout.words[i].text, starts});
    }
    return page;
}

std::string EncodeStoredPage(const StoredPage& page) {
    std::string out;
    for (const StoredWord& word : page.words) {
        // The lowest bit holds the line start, the rest the length in bytes: a three-byte word
        // that starts a line has the head 7.
        PutVarint(out, std::uint64_t{word.text.size()} * 2 + (word.startsLine ? 1 : 0));
        out += word.text;
    }
    return out;
}

// No bytes give a page without words; nullopt means a broken head or a word cut short.
std::optional<StoredPage> DecodeStoredPage(std::string_view bytes) {
    StoredPage page;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<std::uint64_t> head = GetVarint(bytes, at);
        if (!head) return std::nullopt;
        const std::uint64_t length = *head / 2;
        // Compared with what remains, since `at` plus a huge length could wrap round.
        if (length > bytes.size() - at) return std::nullopt;
        page.words.push_back({std::string(bytes.substr(at, static_cast<std::size_t>(length))), (*head & 1) != 0});
        at += static_cast<std::size_t>(length);
    }
    return page;
}

PageLayout LayOutStoredPage(const StoredPage& page) {
    PageLayout layout;
    layout.width = Clamped(612 * std::int64_t{kFixedOne});
    layout.height = Clamped(792 * std::int64_t{kFixedOne});
    layout.words.reserve(page.words.size());
    std::int64_t row = -1;
    std::int64_t column = 0;
    for (const StoredWord& word : page.words) {
        // The first word opens row 0 even if it isn't marked as a line start.
        if (word.startsLine || row < 0) {
            ++row;
            column = 0;
        }
        WordLayout out;
        out.text = word.text;
        const std::size_t units = Utf16FromUtf8(word.text).size();
        out.chars.reserve(units);
        // Rows go down the page from its top and start again at the top
        // when they reach the bottom: a line is told from the one before by
        // its start, left of where that one ended.
        const std::int64_t top = layout.height - (row * kRowPitch) % (std::int64_t{layout.height} - kRowPitch);
        // One box for each UTF-16 unit, the unit in which hits in characters are counted.
        for (std::size_t i = 0; i < units; ++i) {
            const std::int64_t left = column * kCharWidth;
            out.chars.push_back({Clamped(left), Clamped(top - kRowHeight), Clamped(left + kCharWidth - 1), Clamped(top)});
            ++column;
        }
        ++column;  // the room between two words
        layout.words.push_back(std::move(out));
    }
    return layout;
}

StoredDocument::StoredDocument(std::int32_t pageCount, Fetch fetch)
    : fetch_(std::move(fetch)), layouts_(static_cast<std::size_t>(std::max(pageCount, 0))) {}

const PageLayout& StoredDocument::page(std::int32_t number) const {
    std::optional<PageLayout>& layout = layouts_.at(static_cast<std::size_t>(number));
    if (!layout) {
        const std::optional<StoredPage> stored = fetch_(number);
        // A failed fetch is kept as an empty page too, so it isn't tried again before forgetPage.
        layout = stored ? LayOutStoredPage(*stored) : PageLayout{};
    }
    return *layout;
}

void StoredDocument::forgetPage(std::int32_t number) const {
    // Ends the life of the layout that page() returned by reference.
    layouts_.at(static_cast<std::size_t>(number)).reset();
}

}  // namespace orvhost
