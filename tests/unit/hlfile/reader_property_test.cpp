// Generated highlight files, read through the handler, against a small model
// of the format written here from its rules: a file is a sequence of words
// (runs of word characters between separators); tags written together are
// split between a ">" and a "<"; the reader reacts to its keywords and the
// attribute names, without regard to case, and ignores everything else.
#include <cctype>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "hlfile/vocabulary.h"
#include "reader_support.h"

namespace lumiver::test {
namespace {

// ---- The model ---------------------------------------------------------------------

std::string Lower(std::string text) {
    // Only ASCII letters change, so the result does not depend on the locale and bytes above 127
    // stay as they are.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Splits every word between a ">" and a "<" that follows it.
std::vector<std::string> SplitTags(const std::vector<std::string>& words) {
    // The ">" stays with the left part and the "<" starts the right one. "2></loc>" has its ">" at
    // i = 1, so it gives "2>" and then "</loc>". A word without such a pair passes through whole.
    std::vector<std::string> out;
    for (const std::string& word : words) {
        std::size_t start = 0;
        for (std::size_t i = 0; i + 1 < word.size(); ++i) {
            if (word[i] == '>' && word[i + 1] == '<') {
                out.push_back(word.substr(start, i + 1 - start));
                start = i + 1;
            }
        }
        out.push_back(word.substr(start));
    }
    return out;
}

// "3x" reads as 3, "-7" as -7, and "x" or a lone "-" as 0. The slash left on a value written as
// "12/>" is passed over in the same way.
long long ModelNumber(const std::string& word) {
    // Digits after an optional minus sign; anything else reads as 0.
    std::size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
    long long value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        value = value * 10 + (word[i] - '0');
        // Holding the value at 2^40 after every digit keeps the next multiplication by ten far
        // inside 64 bits, however long the word is. "99999999999" is still below the cap and comes
        // back exact.
        if (value > 1LL << 40) value = 1LL << 40;  // far beyond every field
    }
    return word.size() > 0 && word[0] == '-' ? -value : value;
}

// The default value stands for every file that shows nothing, whatever the reason: a wrong first
// word, no hits, or no end of the body.
struct ModelResult {
    bool shown = false;
    std::vector<Hit> hits;
};

// One index, at, runs through the split words. The main loop takes the keywords and readTag takes
// the words inside a tag, both moving the same index, so a word used up by a tag is never seen as
// a keyword.
ModelResult Model(const std::vector<std::string>& fileWords) {
    const std::vector<std::string> words = SplitTags(fileWords);
    std::vector<std::pair<std::int32_t, std::vector<std::pair<std::uint16_t, std::uint16_t>>>> pages;
    bool header = true, haveList = false, inSection = false;
    bool unitsMark = false, colorMark = false, modeMark = false, versionMark = false;
    // These marks outlive a tag on purpose: a name left without a value at the end of one tag
    // takes a word of the next. Moving them in beside page, pos and len, which start afresh for
    // each tag, would lose that rule.
    bool pageMark = false, posMark = false, lenMark = false;
    std::size_t hitCount = 0;
    std::size_t at = 0;

    // The words of a tag after its own; the closing ">" cut off the last.
    auto readTag = [&](const std::string& own, auto take) {
        // A tag word that already ends in ">" has no attributes, so "<loc>" takes no words and
        // leaves the page at -1, which adds no hit.
        bool closed = own.back() == '>';
        while (!closed && at < words.size()) {
            std::string word = words[at++];
            if (word.back() == '>') {
                closed = true;
                word.pop_back();
                // "12/>" is cut to "12/" and still taken as a value, while "/>" and ">" leave
                // nothing to take. Without the break a bare end would be used up as the value of a
                // waiting name.
                if (word.empty() || word == "/") break;  // a bare tag end adds nothing
            }
            take(Lower(word));
        }
    };

    while (at < words.size()) {
        const std::string word = words[at++];
        const std::string w = Lower(word);
        // Only the very first word is tested here, and any other word there ends the reading with
        // nothing shown.
        if (header) {
            if (w != "<xml>" && w != "<?xml") return {};
            header = false;
        } else if (w == "<body>" || w == "<body") {
            readTag(w, [&](const std::string& v) {
                bool* marks[] = {&unitsMark, &colorMark, &modeMark, &versionMark};
                const char* names[] = {"units", "color", "mode", "version"};
                // Each name is tested just before its own mark, so an earlier waiting name takes a
                // later name as its value: after "units", the word "color" only clears the units
                // mark.
                for (int i = 0; i < 4; ++i) {
                    if (v == names[i]) {
                        *marks[i] = true;
                        return;
                    }
                    if (*marks[i]) {
                        *marks[i] = false;
                        return;
                    }
                }
            });
        } else if (w == "<highlights>" || w == "<highlight>") {
            // haveList is never cleared and the pages are kept, so a second section adds its hits
            // to those of the first.
            haveList = true;
            inSection = true;
        } else if (haveList && (w == "</highlights>" || w == "</highlight>")) {
            inSection = false;
        } else if (haveList && inSection &&
                   (w == "<location>" || w == "<location" || w == "<loc>" || w == "<loc")) {
            long long page = -1, pos = -1, len = 0;
            readTag(w, [&](const std::string& v) {
                // The order of these tests is part of the format. In "pg pos 5" the waiting page
                // takes "pos" as its value, 0, and the 5 is then ignored, so no position is set.
                // After "len pg 3", the 3 goes to the page and the length is still waiting.
                if (v == "page" || v == "pg") {
                    pageMark = true;
                } else if (pageMark) {
                    page = ModelNumber(v);
                    pageMark = false;
                } else if (v == "position" || v == "pos") {
                    posMark = true;
                } else if (posMark) {
                    pos = ModelNumber(v);
                    posMark = false;
                } else if (v == "length" || v == "len") {
                    lenMark = true;
                } else if (lenMark) {
                    len = ModelNumber(v);
                    lenMark = false;
                }
            });
            // A page beyond 32 bits is held at the end of the range and not dropped: 99999999999
            // becomes 2147483647.
            if (page > INT32_MAX) page = INT32_MAX;
            if (page < INT32_MIN) page = INT32_MIN;
            // A page of -1 means none was given, but other negative pages count. The position
            // stops at 65534, one below the length's limit, and both limits make the 16-bit casts
            // below exact.
            if (page == -1 || pos < 0 || pos > 65534 || len < 0 || len > 65535) continue;
            // Pages keep the order in which they first appear, unsorted, so hits on pages 3, 1 and
            // 3 come out as 3, 3, 1.
            auto entry = pages.begin();
            while (entry != pages.end() && entry->first != page) ++entry;
            if (entry == pages.end()) {
                pages.push_back({static_cast<std::int32_t>(page), {}});
                entry = pages.end() - 1;
            }
            // The first hit at a position of a page wins; a later one there is dropped even when
            // its length differs.
            bool known = false;
            for (const auto& hit : entry->second) known = known || hit.first == pos;
            if (!known) {
                entry->second.push_back({static_cast<std::uint16_t>(pos), static_cast<std::uint16_t>(len)});
                ++hitCount;
            }
        } else if (w == "</body>") {
            // An end of the body before any hit does not stop the reading, so a later section and
            // a later "</Body>" can still show hits.
            if (hitCount == 0) continue;
            ModelResult result{true, {}};
            for (const auto& [page, hits] : pages) {
                for (const auto& [pos, len] : hits) result.hits.push_back({page, pos, len});
            }
            return result;
        } else if (w == "</xml>") {
            // Hits gathered so far are lost here, as they are when the words run out, because only
            // "</body>" returns them.
            return {};
        }
    }
    return {};
}

// ---- The generator -----------------------------------------------------------------

class Generator {
public:
    // A fixed seed makes each run with the same standard library generate the same files, so a
    // failing file number can be found again.
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // A file as its words and as text, the words joined by separators.
    void Make(std::vector<std::string>* words, std::string* text) {
        words_.clear();
        Header();
        if (Chance(70)) Word(Cased("<highlights>"));
        const int parts = Pick(0, 25);
        for (int i = 0; i < parts; ++i) Part();
        if (Chance(90)) Word(Cased("</Body>"));
        if (Chance(20)) Word(Cased("</XML>"));
        *words = words_;
        text->clear();
        // No separator is empty, so neighbouring words can never run together and the text holds
        // exactly the words given to the model.
        for (std::size_t i = 0; i < words_.size(); ++i) {
            text->append(words_[i]);
            text->append(Separator());
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    template <typename T>
    const T& OneOf(const std::vector<T>& options) {
        // The result refers into the vector passed in. Callers that pass a temporary one must copy
        // the string within the same expression, as Cased does by taking its text by value.
        return options[static_cast<std::size_t>(Pick(0, static_cast<int>(options.size()) - 1))];
    }

    std::string Cased(std::string text) {
        for (char& c : text) {
            if (std::isalpha(static_cast<unsigned char>(c)) && Chance(30)) {
                c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                                   : std::toupper(c));
            }
        }
        return text;
    }

    // Characters that are never part of a word.
    std::string Separator() {
        static const std::vector<std::string> kSeparators = {" ", "\n", "\t", "  ", "\r\n", "=", "=\"",
                                                             "\" ", ",", ";", " + ", ": ", "\n\n  "};
        return OneOf(kSeparators);
    }

    void Word(const std::string& word) { words_.push_back(word); }

    // The last word of a tag: its value with the ">" on, or a lone ending.
    void Close(std::string last) {
        switch (Pick(0, 3)) {
        case 0: Word(last + ">"); break;
        case 1: Word(last); Word(">"); break;
        case 2: Word(last + "/>"); break;
        // This is stored as a single word, for instance "5></loc>", which makes the split between
        // tags necessary.
        default: Word(last + "></loc>"); break;
        }
    }

    std::string Number() {
        // The values sit at the limits: 65534 is the last position taken, 65535 is good only as a
        // length, and 65536 is neither. As a page, -1 adds no hit and 99999999999 is held at the
        // 32-bit end.
        static const std::vector<std::string> kNumbers = {"0",     "1",     "2",          "3",     "7",
                                                          "-1",    "12",    "65534",      "65535", "65536",
                                                          "-7",    "3x",    "99999999999", "x"};
        return OneOf(kNumbers);
    }

    void Header() {
        static const std::vector<std::string> kHeaders = {"<XML>", "<?xml", "<Xml>", "<Body>", "XML"};
        // The last two headers are wrong ones. They can come up only in the 10 percent that draws
        // from all five, so about 4 files in 100 are refused at their first word.
        Word(Cased(Chance(90) ? OneOf(std::vector<std::string>(kHeaders.begin(), kHeaders.begin() + 3))
                              : OneOf(kHeaders)));
    }

    // An attribute list; the last word goes through Close.
    void Attributes(const std::vector<std::string>& names, bool numbers) {
        std::vector<std::string> tag;
        if (numbers && Chance(60)) {
            // A well-formed hit, in some order of its attributes.
            std::vector<std::string> order;
            for (const lumiver::HitTagName& name : lumiver::kHitTagNames) order.emplace_back(name.alias);
            std::shuffle(order.begin(), order.end(), random_);
            for (const std::string& name : order) {
                tag.push_back(Cased(name));
                // The small range lets pages and positions repeat within a file, which exercises
                // the grouping by page and the dropping of repeated positions.
                tag.push_back(Chance(80) ? std::to_string(Pick(0, 40)) : Number());
            }
        }
        const int count = Pick(0, 3);
        for (int i = 0; i < count; ++i) {
            // Name and value are left out independently, so names without values and values
            // without names both occur, and a name can be left waiting for the next tag.
            if (Chance(85)) tag.push_back(Cased(OneOf(names)));
            if (Chance(85)) tag.push_back(numbers ? Number() : Cased(OneOf(std::vector<std::string>{
                                                                  "characters", "words", "#ff8000", "active", "2"})));
        }
        if (Chance(10)) tag.push_back("foo");
        // The words collected so far are thrown away here and the tag ends at once. An empty list
        // has to leave this way, since Close needs a last word.
        if (tag.empty() || Chance(15)) {
            Word(">");
            return;
        }
        for (std::size_t i = 0; i + 1 < tag.size(); ++i) Word(tag[i]);
        Close(tag.back());
    }

    void Part() {
        switch (Pick(0, 9)) {
        case 0:
            if (Chance(30)) {
                Word(Cased("<Body>"));
            } else {
                Word(Cased("<Body"));
                Attributes({"Units", "color", "mode"}, false);
            }
            break;
        case 1: Word(Cased(Chance(50) ? "<highlights>" : "<highlight>")); break;
        case 2: Word(Cased(Chance(50) ? "</highlights>" : "</highlight>")); break;
        case 3:
            if (Chance(40)) {
                Word(Cased("</Body>"));
                break;
            }
            // Six in ten of these draws become hit tags too. With the three cases below, about 36
            // parts in 100 are hit tags.
            [[fallthrough]];
        case 4:
        case 5:
        case 6:
            if (Chance(10)) {
                Word(Cased(Chance(50) ? LUMIVER_HIT_TAG_WORD ">" : LUMIVER_HIT_TAG_LONG_WORD ">"));
            } else {
                Word(Cased(Chance(70) ? LUMIVER_HIT_TAG_WORD : LUMIVER_HIT_TAG_LONG_WORD));
                std::vector<std::string> names;
                for (const lumiver::HitTagName& name : lumiver::kHitTagNames) names.emplace_back(name.alias);
                for (const lumiver::HitTagName& name : lumiver::kHitTagNames) names.emplace_back(name.name);
                Attributes(names, true);
            }
            break;
        default: {
            // Words close to the keywords, such as "<Bodyx>" and "</loc>", must change nothing,
            // because keywords are compared whole.
            static const std::vector<std::string> kOthers = {"<p>", "text", "<!--", "-->", "<b",
                                                             "/>", "</loc>", "hit>", "<Bodyx>"};
            Word(OneOf(kOthers));
            break;
        }
        }
    }

    std::mt19937 random_;
    std::vector<std::string> words_;
};

class ReaderProperty : public ReaderTest {};

TEST_F(ReaderProperty, GeneratedFilesGiveTheHitsOfTheModel) {
    Generator generator(20260611);
    int shown = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> words;
        std::string text;
        generator.Make(&words, &text);
        std::string joined;
        for (const std::string& w : words) joined += "[" + w + "]";
        SCOPED_TRACE("file " + std::to_string(i) + ":\n" + text + "\nwords " + joined);
        const ModelResult want = Model(words);
        Outcome out = Open(text);
        EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        // This stops the test when the two disagree on showing anything, since the hits could not
        // be compared then.
        ASSERT_EQ(out.state != nullptr, want.shown);
        if (want.shown) {
            EXPECT_EQ(out.hits, want.hits);
            ++shown;
        }
        DropStates();
        // Stopping at the first bad file keeps the report to that file's trace, and skips the
        // counts below, which hold only for a full run.
        if (HasFailure()) return;
    }
    // The generator must reach both outcomes often for the property to say much.
    EXPECT_GT(shown, 100);
    // Of the 400 files, at least 101 must show hits and at least 21 must show nothing.
    EXPECT_LT(shown, 380);
}

}  // namespace
}  // namespace lumiver::test
