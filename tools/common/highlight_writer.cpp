/*
 * Builds the text of a highlight file from a list of hits and folds such a text into an open
 * parameter. The tag and attribute names come from the format's own tables, so that writer and
 * reader share one vocabulary. Hits the format cannot express are counted rather than written.
 */
#include "highlight_writer.h"

#include <set>

namespace lumiver_tools {
namespace {

// The names written: a hit tag's aliases, the body tag's names.
std::string Alias(lumiver::HitTagNamePlace value) { return std::string(lumiver::kHitTagNames[value].alias); }

std::string BodyName(lumiver::BodyTagNamePlace name) {
    return " " + std::string(lumiver::kBodyTagNames[name]) + "=";
}

}  // namespace

WrittenHighlights WriteHighlightFile(const std::vector<orvhost::PhraseHit>& hits, const HighlightFileForm& form) {
    WrittenHighlights out;
    std::string body = std::string("<Body") + BodyName(lumiver::kBodyUnits) +
                       (form.words ? lumiver::kUnitsWords : lumiver::kUnitsCharacters);
    if (!form.color.empty()) body += BodyName(lumiver::kBodyColor) + "#" + form.color;
    if (!form.mode.empty()) body += BodyName(lumiver::kBodyMode) + form.mode;
    body += BodyName(lumiver::kBodyVersion) + "2>";
    out.text = "<XML>\n" + body + "\n<highlights>\n";
    std::set<std::int32_t> pages;
    for (const orvhost::PhraseHit& hit : hits) {
        // Skipped whole, not clamped: a shortened position or length would mark other text. A hit
        // exactly at either limit is still written.
        if (hit.position > kLastPosition || hit.length > kLongestLength) {
            ++out.leftOut;
            continue;
        }
        out.text += LUMIVER_HIT_TAG_WORD " " + Alias(lumiver::kHitPage) + "=" + std::to_string(hit.page) + " " +
                    Alias(lumiver::kHitPosition) + "=" + std::to_string(hit.position) + " " + Alias(lumiver::kHitLength) + "=" +
                    std::to_string(hit.length) + " />\n";
        ++out.hits;
        pages.insert(hit.page);
    }
    // The set counts a page once: hits on pages 2, 2 and 5 give three hits and two pages.
    out.pages = pages.size();
    out.text += "</highlights>\n</Body>\n</XML>\n";
    return out;
}

std::string AsOpenParameter(const std::string& key, std::string file) {
    // Inner line breaks become spaces so that the one appended at the end is the only one.
    for (char& c : file) {
        if (c == '\n') c = ' ';
    }
    return key + "=" + file + "\n";
}

}  // namespace lumiver_tools
