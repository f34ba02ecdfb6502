// lumiver-view text: a page's words, or characters, with the indices the
// reference viewer counts them by and their boxes, so that the author of a
// search engine can check the positions a highlight file names by eye.
//
// Words are counted from 0 in reading order; characters are the UTF-16 code
// units of the words' texts, one word after another with nothing between
// them, counted from 0 across the page. A box is left, top, right, bottom in
// page points, y up from the page's bottom edge.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "commands.h"
#include "verbs.h"
#include "tool_common.h"
#include "words.h"
#include "host/model/utf16.h"
#include "host/pdf/pdf_document.h"
#include "page_boxes.h"

namespace lumiver_view {
namespace {

using json = nlohmann::ordered_json;
using orvanne::FixedRect;

struct Item {
    std::uint32_t index = 0;
    std::uint32_t word = 0;  // the word a character belongs to
    std::string text;
    FixedRect box{};
};

FixedRect Union(const FixedRect& a, const FixedRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The items of a page: its words, each with the union of its characters'
// boxes, or its characters. The second code unit of a surrogate pair has no
// text of its own: the first carries the character.
std::vector<Item> ItemsOf(const orvhost::PageLayout& page, bool characters) {
    std::vector<Item> items;
    std::uint32_t unit = 0;
    for (std::uint32_t w = 0; w < page.words.size(); ++w) {
        const orvhost::WordLayout& word = page.words[w];
        if (!characters) {
            Item item{w, w, word.text, {}};
            for (std::size_t c = 0; c < word.chars.size(); ++c) {
                item.box = c == 0 ? word.chars[c] : Union(item.box, word.chars[c]);
            }
            items.push_back(std::move(item));
            continue;
        }
        const std::u16string codes = orvhost::Utf16FromUtf8(word.text);
        for (std::size_t c = 0; c < codes.size(); ++c, ++unit) {
            Item item{unit, w, "", c < word.chars.size() ? word.chars[c] : FixedRect{}};
            const bool high = codes[c] >= 0xD800 && codes[c] < 0xDC00 && c + 1 < codes.size();
            const bool low = codes[c] >= 0xDC00 && codes[c] < 0xE000 && c > 0;
            if (high) {
                item.text = orvhost::Utf8FromUtf16(codes.substr(c, 2));
            } else if (!low) {
                item.text = orvhost::Utf8FromUtf16(codes.substr(c, 1));
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

// printf's formatting into a string, for the report's aligned columns.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char buffer[256];
    std::va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// A page as the user gave it: decimal digits, perhaps after a minus sign
// (which no page has), and nothing else; nothing when it is not one.
std::optional<std::int64_t> DecimalPage(const std::string& text) {
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Past every page a document can have: counted as one more than that.
        if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (text[i] - '0');
    }
    return digits == 0 ? value : -value;
}

}  // namespace

int Text(const TextOptions& options) {
    const std::string named = "--page " + (options.page.empty() ? std::string("\"\"") : options.page);
    const std::optional<std::int64_t> number = DecimalPage(options.page);
    if (!number) {
        ReportMessage(named + ": not a decimal number (pages are counted from 0)");
        return kExitBadInput;
    }
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> pdf = orvhost::PdfDocument::Open(options.document, &error);
    if (!pdf) {
        ReportMessage(options.document + ": " + error);
        return kExitBadInput;
    }
    const std::int32_t pages = pdf->pageCount();
    if (*number < 0 || *number >= pages) {
        ReportMessage(named + ": the document has " + std::to_string(pages) +
                       (pages == 1 ? " page (0)" : " pages (0 to " + std::to_string(pages - 1) + ")"));
        return kExitBadInput;
    }
    const std::int32_t pageNumber = static_cast<std::int32_t>(*number);
    const orvhost::PageLayout& page = pdf->page(pageNumber);
    const bool characters = options.units == "characters";
    const std::vector<Item> items = ItemsOf(page, characters);
    const char* plural = characters ? "characters" : "words";

    if (options.json) {
        json list = json::array();
        for (const Item& item : items) {
            json entry = {{"index", item.index}};
            if (characters) entry["word"] = item.word;
            entry["text"] = item.text;
            entry["box"] = BoxJson(item.box);
            list.push_back(std::move(entry));
        }
        const json out = {{"document", options.document},
                          {"page", pageNumber},
                          {"pageCount", pages},
                          {"width", Points(page.width)},
                          {"height", Points(page.height)},
                          {"units", plural},
                          {plural, list}};
        WriteStandardOutput(out.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
        return FinishStandardOutput(kExitDone);
    }
    const std::string unit = characters ? "character" : "word";
    std::string report = Format("page %d of %d (0 to %d), %s by %s points: %s\n", pageNumber, pages, pages - 1,
                                Decimal(Points(page.width)).c_str(), Decimal(Points(page.height)).c_str(),
                                Count(items.size(), unit).c_str());
    report += "boxes: left, top, right, bottom in points from the page's bottom left\n";
    report += Format("%7s %s%8s %8s %8s %8s  text\n", "index", characters ? "   word" : "", "left", "top", "right",
                     "bottom");
    for (const Item& item : items) {
        report += Format("%7u ", item.index);
        if (characters) report += Format("%7u", item.word);
        report += Format("%8.2f %8.2f %8.2f %8.2f  ", Points(item.box.x0), Points(item.box.y1), Points(item.box.x1),
                         Points(item.box.y0)) +
                  item.text + "\n";
    }
    WriteStandardOutput(report);
    return FinishStandardOutput(kExitDone);
}

namespace {
TextOptions gOptions;
}  // namespace

void DeclareText(CLI::App& command) {
    command.add_option("document", gOptions.document, "the PDF document")->required();
    command
        .add_option("--page", gOptions.page,
                    "the page, a decimal number counted from 0 as highlight files count")
        ->capture_default_str();
    command.add_option("--units", gOptions.units, "list the page's words or its characters")
        ->check(OneOf({"words", "characters"}))
        ->capture_default_str();
    command.add_flag("--json", gOptions.json, "print the page as one JSON object");
}

int RunText() { return FinishStandardOutput(Text(gOptions)); }

}  // namespace lumiver_view
