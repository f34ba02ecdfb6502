// Hit tags written the plain way (` pg="3" pos="120" len="2"/>`) are read in
// one pass over their bytes; every other tag word by word. Both must give
// the same hits. A "!" right after the tag's own word tells them apart
// without changing a word: the sentence end it opens takes the space after
// it and is no word, but no tag starting with it is plain. So each file is
// read as written and with "<loc!" for "<loc", and the hits must agree.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reader_support.h"

namespace lumiver::test {
namespace {

// Tag bodies near the plain form and just past it: names in any case,
// values of one to eleven digits, signs and letters in values, bare and
// joined tag ends, names without values, sentence ends, quotes, words of
// about the longest length, and the end of the text inside a tag.
class TagGenerator {
public:
    explicit TagGenerator(std::uint32_t seed) : random_(seed) {}

    // Most bodies are a hit's three attributes, in any order, with words
    // of every kind put in among them; the rest are words of every kind.
    std::string Body() {
        std::vector<std::string> words;
        if (Pick(0, 9) < 7) {
            static const char* const kAttributes[][2] = {{"pg", "page"}, {"pos", "position"}, {"len", "length"}};
            std::vector<int> order = {0, 1, 2};
            std::shuffle(order.begin(), order.end(), random_);
            // Without one of them now and then: a length of 0, or no hit.
            if (Pick(0, 4) == 0) order.pop_back();
            for (int a : order) {
                words.push_back(Cased(kAttributes[a][Pick(0, 1)]));
                words.push_back(Pick(0, 9) < 8 ? Digits(Pick(1, 4)) : Fragment());
            }
            // A name left waiting at the tag's end, for the next tag.
            if (Pick(0, 9) == 0) words.pop_back();
        }
        const int extra = Pick(0, 2);
        for (int i = 0; i < extra; ++i) {
            const auto at = words.begin() + Pick(0, static_cast<int>(words.size()));
            words.insert(at, Fragment());
        }
        std::string body = " ";
        for (const std::string& word : words) body += word + Separator();
        return body + Ending();
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    template <std::size_t N>
    const char* OneOf(const char* const (&options)[N]) {
        return options[Pick(0, static_cast<int>(N) - 1)];
    }

    std::string Cased(std::string name) {
        for (char& c : name) {
            if (Pick(0, 3) == 0) c = static_cast<char>(c - 'a' + 'A');
        }
        return name;
    }

    std::string Digits(int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Pick(0, 9));
        return digits;
    }

    std::string Fragment() {
        static const char* const kNames[] = {"pg", "pos", "len", "page", "position", "length", "PG",
                                             "Pos", "LEN", "Page", "POSITION", "Length", "pgx", "p"};
        static const char* const kOdd[] = {"-1", "3x", "+4", "x", "007", "2>", "/", "!", "! .",
                                           "'q q'", "(p q)", "a><b", "/></loc>", "<loc", ">"};
        switch (Pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3: return OneOf(kNames);
        case 4:
        case 5:
        case 6: return Digits(Pick(1, 4));
        case 7: return Digits(Pick(8, 11));
        case 8: return OneOf(kOdd);
        default: return std::string(static_cast<std::size_t>(Pick(247, 252)), 'w');
        }
    }

    std::string Separator() {
        static const char* const kSeparators[] = {"=\"", "\" ", "\"", " ", "=", "\n", "\t", ";", ", "};
        return OneOf(kSeparators);
    }

    std::string Ending() {
        static const char* const kEndings[] = {"/>\n", ">\n", "\"/>\n", "\" />", "/><loc pg=\"1\" pos=\"1\"/>",
                                               "/>x", "", "\n"};
        return OneOf(kEndings);
    }

    std::mt19937 random_;
};

class ReaderPlainTags : public ReaderTest {};

TEST_F(ReaderPlainTags, PlainAndWordByWordReadingsAgree) {
    TagGenerator generator(20261223);
    int shown = 0;
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::string> tags;
        const int count = generator.Pick(1, 6);
        for (int t = 0; t < count; ++t) tags.push_back(generator.Body());
        // Without the end of the body now and then, so that a tag may run
        // into the end of the text.
        const bool closed = generator.Pick(0, 4) != 0;
        std::string plain = "<XML><Body><highlights>\n";
        std::string wordByWord = plain;
        for (const std::string& tag : tags) {
            plain += "<loc" + tag;
            wordByWord += "<loc!" + tag;
        }
        if (closed) {
            plain += "\n</Body>";
            wordByWord += "\n</Body>";
        }
        SCOPED_TRACE("file " + std::to_string(i) + ":\n" + plain);
        const Outcome want = Open(wordByWord);
        DropStates();
        const Outcome got = Open(plain);
        ASSERT_EQ(got.state != nullptr, want.state != nullptr);
        EXPECT_EQ(got.hits, want.hits);
        if (got.state != nullptr) ++shown;
        DropStates();
        if (HasFailure()) return;
    }
    // Both outcomes must come often for the agreement to say much.
    EXPECT_GT(shown, 250);
    EXPECT_LT(shown, 950);
}

// The plain reading, by the hits it gives, at the edges of the plain form.
TEST_F(ReaderPlainTags, HitsAtTheEdgesOfThePlainForm) {
    const struct {
        const char* name;
        std::string tags;
        std::vector<Hit> hits;
    } cases[] = {
        {"plain", R"(<loc pg="3" pos="120" len="2"/>)", {{3, 120, 2}}},
        {"names in any case, any order", R"(<loc LEN="2" Pos="120" pG="3">)", {{3, 120, 2}}},
        {"long names", R"(<location page="3" position="120" length="2" />)", {{3, 120, 2}}},
        {"leading zeros", R"(<loc pg="003" pos="0120" len="02"/>)", {{3, 120, 2}}},
        {"nine digits, too large a position", R"(<loc pg="3" pos="123456789" len="2"/>)", {}},
        {"ten digits, a page held at the 32-bit end", R"(<loc pg="9999999999" pos="1" len="1"/>)",
         {{2147483647, 1, 1}}},
        {"the later value wins", R"(<loc pg="3" pos="1" pos="5" len="1"/>)", {{3, 5, 1}}},
        {"unknown attributes passed over", R"(<loc id="17" pg="3" pos="5" len="1" kind="x"/>)", {{3, 5, 1}}},
        {"a length left waiting takes the next tag's first word",
         "<loc pg=\"3\" pos=\"5\" len />\n<loc 7 pg=\"4\" pos=\"6\"/>", {{3, 5, 0}, {4, 6, 7}}},
        {"a page left waiting takes the next tag's first name",
         "<loc pos=\"5\" pg />\n<loc pos=\"6\" pg=\"4\"/>", {}},
        {"a value with its bracket", R"(<loc pg="3" pos="5" len=2>)", {{3, 5, 2}}},
        {"a value with letters", R"(<loc pg="3" pos="5x" len="2"/>)", {{3, 5, 2}}},
        {"tags written together", R"(<loc pg="3" pos="5" len="2"/><loc pg="3" pos="9" len="1"/>)",
         {{3, 5, 2}, {3, 9, 1}}},
        {"a quoted word", R"(<loc pg="3" 'pos="5"' pos="6" len="2"/>)", {{3, 6, 2}}},
        {"a sentence end", R"(<loc pg="3" !pos="5" len="2"/>)", {{3, 5, 2}}},
        {"tags one after another on a line",
         R"(<loc pg="3" pos="5" len="2"/> <LOCATION page="3" position="9"/>;<Loc pg="4" pos="1"/>)",
         {{3, 5, 2}, {3, 9, 0}, {4, 1, 0}}},
        {"a word like a tag's after a tag", R"(<loc pg="3" pos="5"/> <locx pg="3" pos="6"/> <loc pg="3" pos="7"/>)",
         {{3, 5, 0}, {3, 7, 0}}},
        {"a hit tag's word with more after it is no tag",
         R"(<loc pg="3" pos="5"/> <loc>x pg="3" pos="6"/>)", {{3, 5, 0}}},
        {"the section's end after a tag", "<loc pg=\"3\" pos=\"5\"/></highlights><loc pg=\"3\" pos=\"6\"/>",
         {{3, 5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Open("<XML><Body><highlights>\n" + c.tags + "\n</Body>");
        EXPECT_EQ(out.hits, c.hits);
        DropStates();
    }
    // A hit tag's word that ends the text: nothing is read past its end (the
    // address sanitizer watches), and without "</Body>" nothing is shown.
    for (const char* end : {"<loc", "<loc pg=\"4\"", "<loc pg=\"4\" pos=\"5\"/>"}) {
        SCOPED_TRACE(end);
        const Outcome out = Open(std::string("<XML><Body><highlights>\n<loc pg=\"3\" pos=\"5\"/> ") + end);
        EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        EXPECT_EQ(out.state, nullptr);
    }
}

}  // namespace
}  // namespace lumiver::test
