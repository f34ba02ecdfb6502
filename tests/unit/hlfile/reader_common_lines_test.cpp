// Hit lines in the common form standard writers put out (`<loc pg="3"
// pos="120" len="2"/>`, quoted or not, single spaces, "/>" or ">", one tag
// a line) are matched byte for byte; lines near that form but outside it
// go to the plain reading, and the rest word by word. All three must give
// the same hits. Each file is read three ways: as written; with two spaces
// after each tag's word, which no common line has but the plain reading
// takes; and with "!" after each tag's word, which only the word-by-word
// reading takes (see reader_plain_tags_test.cpp).
#include <random>
#include <string>
#include <vector>

#include "reader_support.h"

namespace lumiver::test {
namespace {

class ReaderCommonLines : public ReaderTest {};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The line with {p}, {n} and {l} standing for page, position and length.
std::string Line(const std::string& shape, int page, int position, int length) {
    return Replaced(Replaced(Replaced(shape, "{p}", std::to_string(page)), "{n}", std::to_string(position)), "{l}",
                    std::to_string(length));
}

// Every shape, each line of it followed by a line in the first shape, so
// that the reading goes into and out of the common form at every line.
TEST_F(ReaderCommonLines, EveryShapeReadsAsThePlainAndWordByWordReadingsDo) {
    const struct {
        const char* name;
        const char* shape;
    } cases[] = {
        // Shapes in the common form.
        {"quoted", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"unquoted", "<loc pg={p} pos={n} len={l}/>\n"},
        {"unquoted, a space before the end", "<loc pg={p} pos={n} len={l} />\n"},
        {"a bare end", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\">\n"},
        {"unquoted, a bare end", "<loc pg={p} pos={n} len={l}>\n"},
        {"a space before the bare end", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\" >\n"},
        {"long names", "<loc page=\"{p}\" position=\"{n}\" length=\"{l}\"/>\n"},
        {"long tag word", "<location page=\"{p}\" position=\"{n}\" length=\"{l}\"/>\n"},
        {"any order", "<loc len=\"{l}\" pos=\"{n}\" pg=\"{p}\"/>\n"},
        {"no length", "<loc pg=\"{p}\" pos=\"{n}\"/>\n"},
        {"a repeated name", "<loc pg=\"{p}\" pos=\"1\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"leading zeros", "<loc pg=\"00{p}\" pos=\"0{n}\" len=\"0{l}\"/>\n"},
        {"seven and eight digits", "<loc pg=\"100000{p}\" pos=\"0000000{n}\" len=\"0000000{l}\"/>\n"},
        {"line ends of two bytes", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\r\n"},
        {"indented", "  <loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"indented by a tab", "\t<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        // Near misses, for the plain or the word-by-word reading.
        {"names in capitals", "<loc PG=\"{p}\" Pos=\"{n}\" len=\"{l}\"/>\n"},
        {"two spaces", "<loc pg=\"{p}\"  pos=\"{n}\" len=\"{l}\"/>\n"},
        {"a tab between", "<loc pg=\"{p}\"\tpos=\"{n}\" len=\"{l}\"/>\n"},
        {"spaces round the equals sign", "<loc pg = \"{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"no space between", "<loc pg=\"{p}\"pos=\"{n}\" len=\"{l}\"/>\n"},
        {"single quotes", "<loc pg='{p}' pos='{n}' len='{l}'/>\n"},
        {"an unclosed quote", "<loc pg=\"{p}\" pos=\"{n} len=\"{l}\"/>\n"},
        {"a quote unopened", "<loc pg={p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"an empty value", "<loc pg=\"{p}\" pos=\"\" len=\"{l}\"/>\n"},
        {"a sign", "<loc pg=\"-{p}\" pos=\"+{n}\" len=\"{l}\"/>\n"},
        {"letters after the digits", "<loc pg=\"{p}\" pos=\"{n}x\" len=\"{l}\"/>\n"},
        {"ten digits", "<loc pg=\"900000000{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"nine digits", "<loc pg=\"10000000{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"an unknown attribute", "<loc id=\"7\" pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"a name without its value", "<loc pg=\"{p}\" pos=\"{n}\" len/>\n"},
        {"a spaced end", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/ >\n"},
        {"text after the end", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>x\n"},
        {"two tags on a line", "<loc pg=\"{p}\" pos=\"{n}\"/><loc pg=\"{p}\" pos=\"1{n}\" len=\"{l}\"/>\n"},
        {"a closing tag after", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"></loc>\n"},
        {"a tag over two lines", "<loc pg=\"{p}\"\npos=\"{n}\" len=\"{l}\"/>\n"},
        {"a line end of one carriage return", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\r"},
        {"the tag word in capitals", "<LOC pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n"},
        {"a blank line between", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n\n"},
        {"a sentence end", "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>!\n"},
    };
    std::mt19937 random(20261225);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int file = 0; file < 6; ++file) {
            std::string text = "<XML>\n<Body Units=\"words\">\n<highlights>\n";
            int page = pick(0, 3);
            int position = pick(0, 100);
            for (int k = 0; k < 40; ++k) {
                if (pick(0, 9) == 0) page += pick(1, 2);
                // Mostly ascending, now and then a repeat, or a position too
                // large for a hit.
                position += pick(0, 9) == 0 ? -pick(0, 20) : pick(1, 30);
                if (position < 0) position = 0;
                const int shown = pick(0, 30) == 0 ? 65535 + pick(0, 3) : position;
                text += Line(k % 2 == 0 ? c.shape : cases[0].shape, page, shown, pick(0, 4));
            }
            // A last line of each, close to the text's end, now and then
            // without the end of the section after it.
            text += Line(c.shape, page, position + 1, 1);
            text += pick(0, 2) == 0 ? "" : "</highlights>\n</Body>\n</XML>\n";
            const std::string plain = Replaced(Replaced(text, "<loc ", "<loc  "), "<location ", "<location  ");
            const std::string wordByWord = Replaced(Replaced(text, "<loc ", "<loc! "), "<location ", "<location! ");
            SCOPED_TRACE(text);
            const Outcome want = Open(wordByWord);
            DropStates();
            const Outcome byPlain = Open(plain);
            DropStates();
            const Outcome got = Open(text);
            DropStates();
            ASSERT_EQ(got.state != nullptr, want.state != nullptr);
            ASSERT_EQ(byPlain.state != nullptr, want.state != nullptr);
            EXPECT_EQ(byPlain.hits, want.hits);
            EXPECT_EQ(got.hits, want.hits);
            if (HasFailure()) return;
        }
    }
}

// Long runs of standard lines, as search engines write whole files: pages
// of up to several hundred hits (more than the reader holds before it hands
// them to the list), now and then a repeated or smaller position, a value
// too large, a page seen before, a line in another shape, indented or with
// two-byte line ends; read as the word-by-word reading reads them.
TEST_F(ReaderCommonLines, LongRunsOfStandardLinesReadAsWordByWord) {
    std::mt19937 random(1225);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* const others[] = {"<loc pg={p} pos={n} len={l}/>\n", "  <loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n",
                                  "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\r\n", "<LOC pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n",
                                  "<loc page=\"{p}\" position=\"{n}\" length=\"{l}\"/>\n"};
    for (int file = 0; file < 8; ++file) {
        std::string text = "<XML>\n<Body Units=\"words\">\n<highlights>\n";
        int page = pick(0, 5);
        int position = 0;
        const int lines = pick(300, 3000);
        for (int k = 0; k < lines; ++k) {
            if (pick(0, 400) == 0) {
                page += pick(1, 3);
                position = pick(0, 10);
            } else if (pick(0, 1500) == 0) {
                page = pick(0, page);
            }
            const int step = pick(0, 200);
            position += step == 0 ? -pick(0, 30) : step == 1 ? 0 : pick(1, 4);
            if (position < 0) position = 0;
            const int shown = pick(0, 500) == 0 ? 65535 + pick(0, 2) : position;
            const int length = pick(0, 700) == 0 ? 65536 : pick(0, 4);
            const char* shape = pick(0, 60) == 0 ? others[pick(0, 4)] : "<loc pg=\"{p}\" pos=\"{n}\" len=\"{l}\"/>\n";
            text += Line(shape, page, shown, length);
        }
        text += "</highlights>\n</Body>\n</XML>\n";
        const std::string wordByWord = Replaced(Replaced(text, "<loc ", "<loc! "), "<LOC ", "<LOC! ");
        const Outcome want = Open(wordByWord);
        DropStates();
        const Outcome got = Open(text);
        DropStates();
        ASSERT_NE(want.state, nullptr) << "file " << file;
        ASSERT_NE(got.state, nullptr) << "file " << file;
        EXPECT_EQ(got.hits, want.hits) << "file " << file;
        EXPECT_GT(want.hits.size(), static_cast<std::size_t>(lines) / 2) << "file " << file;
    }
}

// At the text's very end, in the last bytes no eight-byte look may pass:
// the lines are read all the same, and nothing past the copy's end is read
// (the address sanitizer watches).
TEST_F(ReaderCommonLines, LinesAtTheTextsEnd) {
    const std::string head = "<XML>\n<Body>\n<highlights>\n<loc pg=\"1\" pos=\"1\" len=\"1\"/>\n";
    for (const char* tail : {"<loc pg=\"1\" pos=\"2\" len=\"1\"/>\n</Body>", "<loc pg=1 pos=2 len=1/>\n</Body>",
                             "<loc pg=\"1\" pos=\"2\"/>\n</Body>", "<loc pg=\"1\" pos=\"2\"/>\r\n</Body>\n"}) {
        SCOPED_TRACE(tail);
        const Outcome out = Open(head + tail);
        const std::uint16_t length = std::string(tail).find("len") != std::string::npos ? 1 : 0;
        EXPECT_EQ(out.hits, (std::vector<Hit>{{1, 1, 1}, {1, 2, length}}));
        DropStates();
    }
}

}  // namespace
}  // namespace lumiver::test
