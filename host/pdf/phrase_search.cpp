#include "host/pdf/phrase_search.h"

#include <locale.h>
#include <wctype.h>

#include <sstream>

#include "host/model/utf16.h"

namespace orvhost {
namespace {

// Lower case by the C library's Unicode tables, whatever the program's own
// locale is.
std::u16string Folded(const std::string& text) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::u16string units = Utf16FromUtf8(text);
    for (char16_t& unit : units) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const wint_t lower = unicode != static_cast<locale_t>(0)
                                 ? towlower_l(unit, unicode)
                                 : static_cast<wint_t>(towlower(unit));
        if (lower <= 0xFFFF && (lower < 0xD800 || lower > 0xDFFF))
            unit = static_cast<char16_t>(lower);
    }
    return units;
}

std::vector<std::u16string> FoldedWords(const std::string& phrase) {
    std::istringstream in(phrase);
    std::vector<std::u16string> words;
    std::string word;
    while (in >> word) words.push_back(Folded(word));
    return words;
}

void FindWords(const PageLayout& page, std::int32_t number,
               const std::vector<std::u16string>& phrase, std::vector<PhraseHit>& hits) {
    std::vector<std::u16string> words;
    for (const WordLayout& word : page.words) words.push_back(Folded(word.text));
    for (std::size_t i = 0; i + phrase.size() <= words.size();) {
        bool equal = true;
        for (std::size_t k = 0; k < phrase.size() && equal; ++k) equal = words[i + k] == phrase[k];
        if (!equal) {
            ++i;
            continue;
        }
        hits.push_back(
            {number, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(phrase.size())});
        i += phrase.size();
    }
}

void FindCharacters(const PageLayout& page, std::int32_t number,
                    const std::vector<std::u16string>& phrase, std::vector<PhraseHit>& hits) {
    std::u16string text;
    std::vector<bool> wordStart;  // one per character of text, and one for its end
    for (const WordLayout& word : page.words) {
        const std::u16string units = Folded(word.text);
        for (std::size_t i = 0; i < units.size(); ++i) wordStart.push_back(i == 0);
        text += units;
    }
    wordStart.push_back(true);

    std::u16string joined;
    std::vector<std::size_t>
        breaks;  // offsets within joined where a phrase word starts, first excepted
    for (const std::u16string& word : phrase) {
        if (!joined.empty()) breaks.push_back(joined.size());
        joined += word;
    }
    for (std::size_t at = text.find(joined); at != std::u16string::npos;
         at = text.find(joined, at)) {
        bool onBoundaries = true;
        for (std::size_t offset : breaks) onBoundaries = onBoundaries && wordStart[at + offset];
        if (!onBoundaries) {
            ++at;
            continue;
        }
        hits.push_back(
            {number, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(joined.size())});
        at += joined.size();
    }
}

}  // namespace

std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit) {
    const std::vector<std::u16string> words = FoldedWords(phrase);
    std::vector<PhraseHit> hits;
    if (words.empty()) return hits;
    for (std::int32_t number = 0; number < document.pageCount(); ++number) {
        if (unit == Selection::Unit::kWords) {
            FindWords(document.page(number), number, words, hits);
        } else {
            FindCharacters(document.page(number), number, words, hits);
        }
    }
    return hits;
}

}  // namespace orvhost
