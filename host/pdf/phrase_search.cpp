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

// NFKC without the default-ignorable characters; with case folding unless
// the case is to match, without marks when they are to be ignored.
utf8proc_option_t NormalisationOf(const MatchOptions& options) {
    int flags = UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_IGNORE;
    if (!options.matchCase) flags |= UTF8PROC_CASEFOLD;
    if (options.ignoreDiacritics) flags |= UTF8PROC_STRIPMARK;
    return static_cast<utf8proc_option_t>(flags);
}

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

// A letter, or a mark that goes with one.
bool IsLetter(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
            return true;
        default:
            return false;
    }
}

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
    explicit Normaliser(const MatchOptions& options)
        : flags_(NormalisationOf(options)), fold_(!options.matchCase) {}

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
                piece.text += fold_ && first >= 'A' && first <= 'Z' ? first + ('a' - 'A') : first;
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
                                        static_cast<utf8proc_ssize_t>(buffer_.size()), flags_);
            if (length < 0) return Text(1, 0xFFFD);
            if (static_cast<std::size_t>(length) <= buffer_.size()) break;
            buffer_.resize(static_cast<std::size_t>(length));
        }
        length = utf8proc_normalize_utf32(buffer_.data(), length, flags_);
        if (length < 0) return Text(1, 0xFFFD);
        return Text(buffer_.begin(), buffer_.begin() + length);
    }

    utf8proc_option_t flags_;
    bool fold_;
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

// The word after an elision apostrophe: one to six letters, ', and a word
// that begins with a letter ("l'option" gives "option"); nothing otherwise.
std::optional<Piece> AfterElision(const Piece& piece) {
    constexpr std::size_t kLongestElided = 6;
    std::size_t i = 0;
    while (i < piece.text.size() && i <= kLongestElided && IsLetter(piece.text[i])) ++i;
    if (i == 0 || i > kLongestElided || i + 1 >= piece.text.size() || piece.text[i] != '\'' ||
        !IsLetter(piece.text[i + 1])) {
        return std::nullopt;
    }
    Piece rest;
    rest.text = piece.text.substr(i + 1);
    rest.spans.assign(piece.spans.begin() + static_cast<std::ptrdiff_t>(i + 1), piece.spans.end());
    return rest;
}

// A word of a phrase: normalised and trimmed, and as it was typed.
struct PhraseWord {
    Text text;
    std::string typed;
};

// The phrase's words, normalised and trimmed; nothing when it is not UTF-8.
std::optional<std::vector<PhraseWord>> PhraseWords(const std::string& phrase, const MatchOptions& options) {
    std::vector<CodePoint> all;
    std::vector<std::size_t> bytesAt;  // where each code point begins in the phrase
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(phrase.data());
    for (std::size_t i = 0; i < phrase.size();) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(phrase.size() - i), &c);
        if (n <= 0) return std::nullopt;
        all.push_back({static_cast<char32_t>(c), 1});  // a phrase's spans are never used
        bytesAt.push_back(i);
        i += static_cast<std::size_t>(n);
    }
    bytesAt.push_back(phrase.size());
    Normaliser normaliser(options);
    std::vector<PhraseWord> words;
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
        if (!text.empty()) words.push_back({std::move(text), phrase.substr(bytesAt[i], bytesAt[end] - bytesAt[i])});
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
// or, for a word ending in a hyphen at a line's end, only the word joined with
// the next one, without and with the hyphen.
struct Unit {
    std::size_t words;  // page words it takes, 1 or 2
    Piece piece;
};

struct PreparedPage {
    std::vector<std::vector<Unit>> units;  // by the page word they begin at
    std::vector<Text> raw;                 // each page word normalised, not trimmed
    std::vector<bool> paired;              // a half of a joined pair
};

PreparedPage Prepare(const PageLayout& layout, const MatchOptions& options) {
    Normaliser normaliser(options);
    PreparedPage page;
    std::vector<std::vector<CodePoint>> points;
    std::vector<Piece> words;
    std::vector<std::uint32_t> ends;  // where each word's characters end on the page
    std::uint32_t offset = 0;
    for (const WordLayout& word : layout.words) {
        points.push_back(CodePoints(word.text));
        Piece piece = normaliser.normalise(points.back(), offset);
        page.raw.push_back(piece.text);
        words.push_back(Trimmed(std::move(piece)));
        for (const CodePoint& c : points.back()) offset += c.units;
        ends.push_back(offset);
    }
    page.units.resize(words.size());
    page.paired.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool joins = i + 1 < words.size() && !points[i].empty() && IsHyphen(points[i].back().value) &&
                           HasLetters(words[i]) && HasLetters(words[i + 1]) &&
                           StartsNewLine(layout.words[i], layout.words[i + 1]);
        if (!joins) {
            page.units[i].push_back({1, words[i]});
            continue;
        }
        // The two halves are one word: neither is compared alone, and the
        // second begins nothing (its units stay empty), not even another
        // pair.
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
        page.paired[i] = page.paired[i + 1] = true;
        ++i;
    }
    if (options.afterElision) {
        for (std::vector<Unit>& forms : page.units) {
            const std::size_t count = forms.size();
            for (std::size_t k = 0; k < count; ++k) {
                if (std::optional<Piece> rest = AfterElision(forms[k].piece)) {
                    forms.push_back({forms[k].words, std::move(*rest)});
                }
            }
        }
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
    PageSearch(const PreparedPage& page, const std::vector<Text>& phrase, WordMatch match)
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

    const PreparedPage& page_;
    const std::vector<Text>& phrase_;
    WordMatch match_;
};

// The hits of a query on a page: of its phrase, or of any of its words, each
// sought as a phrase of its own.
void FindOnPage(const PreparedPage& page, std::int32_t number, const std::vector<std::vector<Text>>& query,
                Selection::Unit unit, WordMatch match, std::vector<PhraseHit>& hits) {
    std::vector<PageSearch> searches;
    for (const std::vector<Text>& phrase : query) searches.emplace_back(page, phrase, match);
    std::size_t nextWord = 0;
    std::uint32_t nextCharacter = 0;
    std::vector<Match> here;
    for (std::size_t at = 0; at < page.units.size(); ++at) {
        here.clear();
        for (const PageSearch& search : searches) {
            const std::vector<Match> found = search.startingAt(at);
            here.insert(here.end(), found.begin(), found.end());
        }
        if (searches.size() > 1) {
            std::stable_sort(here.begin(), here.end(), [](const Match& a, const Match& b) {
                if (a.from != b.from) return a.from < b.from;
                if (a.to != b.to) return a.to > b.to;
                return a.endWord > b.endWord;
            });
        }
        for (const Match& m : here) {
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

Text TrimmedEnd(Text text) {
    while (!text.empty() && IsTrimmed(text.back())) text.pop_back();
    return text;
}

Text TrimmedStart(const Text& text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsTrimmed(text[begin])) ++begin;
    return text.substr(begin);
}

bool BeginsWith(const Text& text, const Text& start) {
    return start.size() <= text.size() && text.compare(0, start.size(), start) == 0;
}

// Adds what a page holds of one phrase word, in every form, to `forms`.
void CountForms(const PreparedPage& page, const PageLayout& layout, std::int32_t number, const Text& word,
                const MatchOptions& options, WordForms& forms) {
    // A run of page words is at most as long as the word has code points.
    const std::size_t longestRun = word.size();
    for (std::size_t i = 0; i < page.units.size(); ++i) {
        if (page.units[i].empty()) continue;
        bool alone = false;
        for (const Unit& unit : page.units[i]) {
            alone |= options.words == WordMatch::kSubstring ? unit.piece.text.find(word) != Text::npos
                                                            : unit.piece.text == word;
        }
        if (alone) ++forms.asOneWord;
        if (page.paired[i]) continue;
        if (!alone && !options.afterElision) {
            const std::optional<Piece> rest = AfterElision(page.units[i].front().piece);
            if (rest && rest->text == word) {
                if (forms.afterElision++ == 0) {
                    forms.elided = layout.words[i].text;
                    forms.elidedPage = number;
                }
            }
        }
        Text run = TrimmedStart(page.raw[i]);
        if (run.empty()) continue;
        for (std::size_t j = i + 1; j < page.units.size() && j - i < longestRun; ++j) {
            // Every page word of the run brings letters: "APT" "." is "APT".
            if (page.paired[j] || !BeginsWith(word, run) || TrimmedStart(page.raw[j]).empty()) break;
            run += page.raw[j];
            if (TrimmedEnd(run) != word) continue;
            if (forms.asPageWords++ == 0) {
                for (std::size_t k = i; k <= j; ++k) forms.pageWords += (k == i ? "" : " ") + layout.words[k].text;
                forms.pageWordsPage = number;
            }
            break;
        }
    }
}

}  // namespace

std::string PhraseProblem(const std::string& phrase) { return PhraseProblem(phrase, MatchOptions{}); }

std::string PhraseProblem(const std::string& phrase, const MatchOptions& options) {
    const std::optional<std::vector<PhraseWord>> words = PhraseWords(phrase, options);
    if (!words) return "the phrase is not UTF-8";
    if (words->empty()) return "the phrase has no words";
    return "";
}

std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit, WordMatch match) {
    MatchOptions options;
    options.words = match;
    return FindPhrase(document, phrase, unit, options);
}

std::vector<PhraseHit> FindPhrase(const DocumentSource& document, const std::string& phrase,
                                  Selection::Unit unit, const MatchOptions& options) {
    return std::move(FindPhrases(document, {phrase}, unit, options).front().hits);
}

std::vector<PhraseFindings> FindPhrases(const DocumentSource& document, const std::vector<std::string>& phrases,
                                        Selection::Unit unit, const MatchOptions& options, bool countForms) {
    std::vector<PhraseFindings> findings(phrases.size());
    std::vector<std::vector<PhraseWord>> words(phrases.size());
    std::vector<std::vector<std::vector<Text>>> queries(phrases.size());
    bool any = false;
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        if (std::optional<std::vector<PhraseWord>> found = PhraseWords(phrases[k], options)) words[k] = std::move(*found);
        if (words[k].empty()) continue;
        any = true;
        if (options.anyWord) {
            for (const PhraseWord& word : words[k]) {
                const std::vector<Text> alone = {word.text};
                if (std::find(queries[k].begin(), queries[k].end(), alone) == queries[k].end()) {
                    queries[k].push_back(alone);
                }
            }
        } else {
            queries[k].emplace_back();
            for (const PhraseWord& word : words[k]) queries[k].back().push_back(word.text);
        }
        if (countForms) {
            for (const PhraseWord& word : words[k]) {
                WordForms forms;
                forms.word = word.typed;
                findings[k].words.push_back(std::move(forms));
            }
        }
    }
    if (!any) return findings;
    for (std::int32_t number = 0; number < document.pageCount(); ++number) {
        const PageLayout& layout = document.page(number);
        const PreparedPage page = Prepare(layout, options);
        for (std::size_t k = 0; k < phrases.size(); ++k) {
            if (queries[k].empty()) continue;
            FindOnPage(page, number, queries[k], unit, options.words, findings[k].hits);
            if (!countForms) continue;
            for (std::size_t w = 0; w < words[k].size(); ++w) {
                CountForms(page, layout, number, words[k][w].text, options, findings[k].words[w]);
            }
        }
    }
    return findings;
}

}  // namespace orvhost
