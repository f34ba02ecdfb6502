#include "host/pdf/phrase_search.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "host/model/utf16.h"

namespace orvhost {
namespace {

using Text = std::u32string;

// The UTF-16 code units of the page, [from, to), that a normalised code point
// comes from: the whole cluster (a letter and its marks) it was made of.
struct Span {
    std::uint32_t from;
    std::uint32_t to;
};

// Normalised text with the span of every code point.
struct Piece {
    Text text;
    std::vector<Span> spans;

    void append(const Piece& other) {
        text += other.text;
        spans.insert(spans.end(), other.spans.begin(), other.spans.end());
    }
};

constexpr utf8proc_option_t kNormalisation = static_cast<utf8proc_option_t>(
    UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);

bool IsWhiteSpace(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

// Apostrophes and quotation marks with an ASCII form, after normalisation
// (which has made the full-width forms ASCII already).
char32_t FoldQuote(char32_t c) {
    switch (c) {
        case 0x2018:  // left single quotation mark
        case 0x2019:  // right single quotation mark, the typographic apostrophe
        case 0x201A:  // single low-9 quotation mark
        case 0x201B:  // single high-reversed-9 quotation mark
        case 0x02BC:  // modifier letter apostrophe
            return '\'';
        case 0x201C:  // left double quotation mark
        case 0x201D:  // right double quotation mark
        case 0x201E:  // double low-9 quotation mark
        case 0x201F:  // double high-reversed-9 quotation mark
            return '"';
        default:
            return c;
    }
}

// Punctuation a word is compared without when it leads or trails it.
bool IsTrimmed(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_PS:  // brackets and opening quotes
        case UTF8PROC_CATEGORY_PE:
        case UTF8PROC_CATEGORY_PI:  // quotation marks
        case UTF8PROC_CATEGORY_PF:
        case UTF8PROC_CATEGORY_PD:  // dashes and hyphens
            return true;
        default:
            break;
    }
    switch (c) {
        case '.':
        case ',':
        case ':':
        case ';':
        case '?':
        case '!':
        case '"':
        case '\'':
        case 0x00A1:  // inverted exclamation mark
        case 0x00BF:  // inverted question mark
        case 0x3001:  // ideographic comma
        case 0x3002:  // ideographic full stop
            return true;
        default:
            return false;
    }
}

bool IsHyphen(char32_t c) { return c == '-' || c == 0x2010 || c == 0x00AD; }

// The code points of a UTF-8 text with the UTF-16 units each takes, counted
// as the document model counts them (a malformed byte is one U+FFFD).
struct CodePoint {
    char32_t value;
    std::uint32_t units;
};

std::vector<CodePoint> CodePoints(const std::string& text) {
    const std::u16string units = Utf16FromUtf8(text);
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            out.push_back({0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00), 2});
            ++i;
        } else {
            out.push_back({unit, 1});
        }
    }
    return out;
}

// Normalises text cluster by cluster, so that every code point it gives keeps
// the span of the letter (with its marks) it came from.
class Normaliser {
public:
    // `offset` is the UTF-16 position of the text's first unit on its page.
    Piece normalise(const std::vector<CodePoint>& points, std::uint32_t offset) {
        Piece piece;
        std::uint32_t at = offset;
        utf8proc_int32_t state = 0;
        for (std::size_t begin = 0; begin < points.size();) {
            std::size_t end = begin + 1;
            std::uint32_t units = points[begin].units;
            while (end < points.size() &&
                   !utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(points[end - 1].value),
                                                     static_cast<utf8proc_int32_t>(points[end].value), &state)) {
                units += points[end].units;
                ++end;
            }
            state = 0;
            const Span span{at, at + units};
            at += units;
            const char32_t first = points[begin].value;
            if (end == begin + 1 && first < 0x80) {
                // The common case, without a trip through the library.
                piece.text += first >= 'A' && first <= 'Z' ? first + ('a' - 'A') : first;
                piece.spans.push_back(span);
            } else {
                for (char32_t c : cluster(points, begin, end)) {
                    piece.text += FoldQuote(c);
                    piece.spans.push_back(span);
                }
            }
            begin = end;
        }
        return piece;
    }

private:
    // NFKC with case folding of points[begin, end).
    Text cluster(const std::vector<CodePoint>& points, std::size_t begin, std::size_t end) {
        utf8_.clear();
        for (std::size_t i = begin; i < end; ++i) {
            utf8proc_uint8_t bytes[4];
            const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(points[i].value), bytes);
            utf8_.insert(utf8_.end(), bytes, bytes + n);
        }
        utf8proc_ssize_t length = 0;
        for (;;) {
            length = utf8proc_decompose(utf8_.data(), static_cast<utf8proc_ssize_t>(utf8_.size()), buffer_.data(),
                                        static_cast<utf8proc_ssize_t>(buffer_.size()), kNormalisation);
            if (length < 0) return Text(1, 0xFFFD);
            if (static_cast<std::size_t>(length) <= buffer_.size()) break;
            buffer_.resize(static_cast<std::size_t>(length));
        }
        length = utf8proc_normalize_utf32(buffer_.data(), length, kNormalisation);
        if (length < 0) return Text(1, 0xFFFD);
        return Text(buffer_.begin(), buffer_.begin() + length);
    }

    std::vector<utf8proc_uint8_t> utf8_;
    std::vector<utf8proc_int32_t> buffer_ = std::vector<utf8proc_int32_t>(32);
};

// The piece without the punctuation at its ends, unless that is all it has.
Piece Trimmed(Piece piece) {
    std::size_t begin = 0;
    std::size_t end = piece.text.size();
    while (begin < end && IsTrimmed(piece.text[begin])) ++begin;
    while (end > begin && IsTrimmed(piece.text[end - 1])) --end;
    if (begin == end) return piece;
    piece.text = piece.text.substr(begin, end - begin);
    piece.spans = std::vector<Span>(piece.spans.begin() + static_cast<std::ptrdiff_t>(begin),
                                    piece.spans.begin() + static_cast<std::ptrdiff_t>(end));
    return piece;
}

bool HasLetters(const Piece& piece) {
    return std::any_of(piece.text.begin(), piece.text.end(), [](char32_t c) { return !IsTrimmed(c); });
}

// The phrase's words, normalised and trimmed; nothing when it is not UTF-8.
std::optional<std::vector<Text>> PhraseWords(const std::string& phrase) {
    std::vector<CodePoint> all;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(phrase.data());
    for (std::size_t i = 0; i < phrase.size();) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(phrase.size() - i), &c);
        if (n <= 0) return std::nullopt;
        all.push_back({static_cast<char32_t>(c), 1});  // a phrase's spans are never used
        i += static_cast<std::size_t>(n);
    }
    Normaliser normaliser;
    std::vector<Text> words;
    for (std::size_t i = 0; i < all.size();) {
        if (IsWhiteSpace(all[i].value)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < all.size() && !IsWhiteSpace(all[end].value)) ++end;
        const std::vector<CodePoint> word(all.begin() + static_cast<std::ptrdiff_t>(i),
                                          all.begin() + static_cast<std::ptrdiff_t>(end));
        Text text = Trimmed(normaliser.normalise(word, 0)).text;
        // A word made of what normalisation drops (a soft hyphen, a joiner)
        // is no word.
        if (!text.empty()) words.push_back(std::move(text));
        i = end;
    }
    return words;
}

std::int64_t Middle(Fixed low, Fixed high) { return (std::int64_t{low} + high) / 2; }

}  // namespace

// Whether `next` lies on a line after the one `word` ends, judged by their
// characters' boxes, in the direction the word's own characters run.
bool StartsNewLine(const WordLayout& word, const WordLayout& next) {
    if (word.chars.empty() || next.chars.empty()) return false;
    const FixedRect& first = word.chars.front();
    const FixedRect& last = word.chars.back();
    const FixedRect& after = next.chars.front();
    const std::int64_t dx = Middle(last.x0, last.x1) - Middle(first.x0, first.x1);
    const std::int64_t dy = Middle(last.y0, last.y1) - Middle(first.y0, first.y1);
    if (std::llabs(dx) >= std::llabs(dy)) {
        const std::int64_t ahead = (Middle(after.x0, after.x1) - Middle(last.x0, last.x1)) * (dx < 0 ? -1 : 1);
        const std::int64_t y = Middle(after.y0, after.y1);
        return ahead <= 0 || y < last.y0 || y > last.y1;
    }
    const std::int64_t ahead = (Middle(after.y0, after.y1) - Middle(last.y0, last.y1)) * (dy < 0 ? -1 : 1);
    const std::int64_t x = Middle(after.x0, after.x1);
    return ahead <= 0 || x < last.x0 || x > last.x1;
}

namespace {

// What a phrase word can be compared with at one page word: the word itself,
// and, after a hyphen at a line's end, the word joined with the next one
// without and with the hyphen.
struct Unit {
    std::size_t words;  // page words it takes, 1 or 2
    Piece piece;
};

struct Page {
    std::vector<std::vector<Unit>> units;  // by the page word they begin at
};

Page Prepare(const PageLayout& layout) {
    Normaliser normaliser;
    Page page;
    std::vector<std::vector<CodePoint>> points;
    std::vector<Piece> words;
    std::vector<std::uint32_t> ends;  // where each word's characters end on the page
    std::uint32_t offset = 0;
    for (const WordLayout& word : layout.words) {
        points.push_back(CodePoints(word.text));
        words.push_back(Trimmed(normaliser.normalise(points.back(), offset)));
        for (const CodePoint& c : points.back()) offset += c.units;
        ends.push_back(offset);
    }
    page.units.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        page.units[i].push_back({1, words[i]});
        const bool joins = i + 1 < words.size() && !points[i].empty() && IsHyphen(points[i].back().value) &&
                           HasLetters(words[i]) && HasLetters(words[i + 1]) &&
                           StartsNewLine(layout.words[i], layout.words[i + 1]);
        if (!joins) continue;
        Piece without = words[i];
        without.append(words[i + 1]);
        // The hyphen is the word's last character (every hyphen is one unit).
        const Span hyphen{ends[i] - 1, ends[i]};
        Piece with = words[i];
        with.text += U'-';
        with.spans.push_back(hyphen);
        with.append(words[i + 1]);
        page.units[i].push_back({2, std::move(without)});
        page.units[i].push_back({2, std::move(with)});
    }
    return page;
}

// Where a phrase word lies in a unit's text, as a range of its code points.
enum class Role {
    kWhole,  // the whole text
    kEnd,    // its end: the first of several phrase words, substrings allowed
    kBegin,  // its start: the last of several phrase words, substrings allowed
};

std::optional<std::pair<std::size_t, std::size_t>> Place(const Text& word, const Text& text, Role role) {
    if (word.size() > text.size()) return std::nullopt;
    switch (role) {
        case Role::kWhole:
            if (text == word) return std::make_pair(std::size_t{0}, text.size());
            break;
        case Role::kEnd:
            if (text.compare(text.size() - word.size(), word.size(), word) == 0)
                return std::make_pair(text.size() - word.size(), text.size());
            break;
        case Role::kBegin:
            if (text.compare(0, word.size(), word) == 0) return std::make_pair(std::size_t{0}, word.size());
            break;
    }
    return std::nullopt;
}

struct Match {
    std::size_t firstWord = 0;
    std::size_t endWord = 0;  // one past the last
    std::uint32_t from = 0;   // characters
    std::uint32_t to = 0;
};

class PageSearch {
public:
    PageSearch(const Page& page, const std::vector<Text>& phrase, WordMatch match)
        : page_(page), phrase_(phrase), match_(match) {}

    // The matches beginning at page word `at`, the earliest first.
    std::vector<Match> startingAt(std::size_t at) const {
        std::vector<Match> found;
        if (match_ == WordMatch::kSubstring && phrase_.size() == 1) {
            for (const Unit& unit : page_.units[at]) {
                const Text& text = unit.piece.text;
                for (std::size_t i = text.find(phrase_[0]); i != Text::npos; i = text.find(phrase_[0], i + 1)) {
                    found.push_back({at, at + unit.words, unit.piece.spans[i].from,
                                     unit.piece.spans[i + phrase_[0].size() - 1].to});
                }
            }
            std::stable_sort(found.begin(), found.end(), [](const Match& a, const Match& b) { return a.from < b.from; });
        } else {
            Match match;
            match.firstWord = at;
            if (extend(0, at, match)) found.push_back(match);
        }
        return found;
    }

private:
    Role RoleOf(std::size_t k) const {
        if (match_ == WordMatch::kWhole || phrase_.size() == 1) return Role::kWhole;
        if (k == 0) return Role::kEnd;
        if (k + 1 == phrase_.size()) return Role::kBegin;
        return Role::kWhole;
    }

    // Phrase words k and after, from page word `at` on.
    bool extend(std::size_t k, std::size_t at, Match& match) const {
        if (k == phrase_.size()) {
            match.endWord = at;
            return true;
        }
        if (at >= page_.units.size()) return false;
        for (const Unit& unit : page_.units[at]) {
            const auto place = Place(phrase_[k], unit.piece.text, RoleOf(k));
            if (!place) continue;
            if (k == 0) match.from = unit.piece.spans[place->first].from;
            if (k + 1 == phrase_.size()) match.to = unit.piece.spans[place->second - 1].to;
            if (extend(k + 1, at + unit.words, match)) return true;
        }
        return false;
    }

    const Page& page_;
    const std::vector<Text>& phrase_;
    WordMatch match_;
};

void FindOnPage(const PageLayout& layout, std::int32_t number, const std::vector<Text>& phrase,
                Selection::Unit unit, WordMatch match, std::vector<PhraseHit>& hits) {
    const Page page = Prepare(layout);
    const PageSearch search(page, phrase, match);
    std::size_t nextWord = 0;
    std::uint32_t nextCharacter = 0;
    for (std::size_t at = 0; at < page.units.size(); ++at) {
        for (const Match& m : search.startingAt(at)) {
            if (unit == Selection::Unit::kWords) {
                if (m.firstWord < nextWord) continue;
                hits.push_back({number, static_cast<std::uint32_t>(m.firstWord),
                                static_cast<std::uint32_t>(m.endWord - m.firstWord)});
                nextWord = m.endWord;
            } else {
                if (m.from < nextCharacter) continue;
                hits.push_back({number, m.from, m.to - m.from});
                nextCharacter = m.to;
            }
        }
    }
}

}  // namespace

std::string PhraseProblem(const std::string& phrase) {
    const std::optional<std::vector<Text>> words = PhraseWords(phrase);
    if (!words) return "the phrase is not UTF-8";
    if (words->empty()) return "the phrase has no words";
    return "";
}

std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit, WordMatch match) {
    std::vector<PhraseHit> hits;
    const std::optional<std::vector<Text>> words = PhraseWords(phrase);
    if (!words || words->empty()) return hits;
    for (std::int32_t number = 0; number < document.pageCount(); ++number) {
        FindOnPage(document.page(number), number, *words, unit, match, hits);
    }
    return hits;
}

}  // namespace orvhost
