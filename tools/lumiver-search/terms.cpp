/*
 * Reduces page words and search phrases to the same folded terms, so that a full-text match can
 * narrow down the pages that may hold a phrase. PageTerms produces the text for a page;
 * PhraseNeeds works out which terms a phrase surely requires, and MatchExpression writes them as a
 * query. Both sides go through WordTerm, and wherever a term cannot be relied on, PhraseNeeds asks
 * for less.
 */
#include "terms.h"

#include <utf8proc.h>

#include <cstdlib>

#include "host/model/utf16.h"

namespace lumiver_search {
namespace {

// Pages and phrases must be folded with the same options, or equal words stop matching. Case,
// compatibility forms and accents disappear, so "É" and "e" give the same term.
constexpr utf8proc_option_t kFolding = static_cast<utf8proc_option_t>(
    UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE | UTF8PROC_STRIPMARK);

bool IsLetterOrDigit(utf8proc_int32_t c) {
    switch (utf8proc_category(c)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

// Separators that a phrase may be split at besides ASCII white space.
bool IsOtherSpace(utf8proc_int32_t c) {
    switch (utf8proc_category(c)) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
            return true;
        default:
            return false;
    }
}

// The text as well-formed UTF-8: a malformed byte is U+FFFD, as the
// document model reads it.
std::string WellFormed(std::string_view text) {
    const std::string copy(text);
    // A dry run without a buffer: it only measures, and a negative result tells that the bytes are
    // malformed. Valid text is returned unchanged.
    if (utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(copy.data()),
                           static_cast<utf8proc_ssize_t>(copy.size()), nullptr, 0, UTF8PROC_STABLE) >= 0) {
        return copy;
    }
    return orvhost::Utf8FromUtf16(orvhost::Utf16FromUtf8(copy));
}

bool EndsInHyphen(const std::string& word) {
    const std::u16string units = orvhost::Utf16FromUtf8(word);
    if (units.empty()) return false;
    const char16_t last = units.back();
    // The soft hyphen is tested by itself because its Unicode category is format, not dash
    // punctuation.
    return last == 0x00AD || utf8proc_category(last) == UTF8PROC_CATEGORY_PD;
}

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string WordTerm(std::string_view word) {
    const std::string text = WellFormed(word);
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &folded, kFolding);
    std::string term;
    // Text that cannot be folded gives an empty term, which PageTerms and PhraseNeeds both skip.
    if (length < 0) return term;
    for (utf8proc_ssize_t i = 0; i < length;) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(folded + i, length - i, &c);
        if (n <= 0) break;
        if (IsLetterOrDigit(c)) {
            // Stops at a whole character and takes nothing after it, so a long word's term is a
            // clean beginning of the full one, cut alike for pages and phrases.
            if (term.size() + static_cast<std::size_t>(n) > kLongestTerm) break;
            term.append(reinterpret_cast<const char*>(folded + i), static_cast<std::size_t>(n));
        }
        i += n;
    }
    std::free(folded);
    return term;
}

std::string PageTerms(const orvhost::StoredPage& page) {
    std::string out;
    const auto add = [&out](const std::string& term) {
        if (term.empty()) return;
        if (!out.empty()) out += ' ';
        out += term;
    };
    const std::vector<orvhost::StoredWord>& words = page.words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        add(WordTerm(words[i].text));
        // A word broken over two lines is also added joined: "exam-" and "ple" give "exam example
        // ple". WordTerm drops the hyphen.
        if (i + 1 < words.size() && EndsInHyphen(words[i].text)) add(WordTerm(words[i].text + words[i + 1].text));
    }
    return out;
}

// Without substrings "big red dog" needs big, red and dog; with them it needs red and any term
// starting with dog. The result may be empty, when the phrase allows no narrowing.
std::vector<TermNeed> PhraseNeeds(const std::string& phrase, bool substring) {
    std::vector<std::string> chunks;
    std::string chunk;
    // The added space closes the last chunk, so it needs no handling after the loop.
    for (char c : phrase + ' ') {
        if (!IsAsciiSpace(c)) {
            chunk += c;
        } else if (!chunk.empty()) {
            chunks.push_back(chunk);
            chunk.clear();
        }
    }
    std::vector<TermNeed> needs;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // With substrings the first word may end a page word (which no
        // term can ask for), the last begin one, and a lone word lie inside.
        const bool last = i + 1 == chunks.size();
        if (substring && (i == 0 || chunks.size() == 1)) continue;
        // A chunk with another kind of space in it may be several words to
        // the phrase rules; it asks for nothing.
        const std::u16string units = orvhost::Utf16FromUtf8(chunks[i]);
        bool split = false;
        for (char16_t unit : units) split |= IsOtherSpace(unit);
        if (split) continue;
        std::string term = WordTerm(chunks[i]);
        // A chunk of punctuation alone has no term on any page, so requiring one would lose valid
        // pages.
        if (term.empty()) continue;
        needs.push_back({std::move(term), substring && last});
    }
    return needs;
}

std::string MatchExpression(const std::vector<TermNeed>& needs) {
    std::string out;
    for (const TermNeed& need : needs) {
        if (!out.empty()) out += " AND ";
        out += '"';
        for (char c : need.term) {
            out += c;
            // Doubling keeps a quote inside the quoted term. For red and the prefix dog the result
            // is "red" AND "dog"*, with the star outside the quotes.
            if (c == '"') out += '"';
        }
        out += '"';
        if (need.prefix) out += '*';
    }
    return out;
}

}  // namespace lumiver_search
