// The working copy is filled as the reading reaches it, and runs of
// standard hit lines are read in the value itself. Wherever the filled
// part ends, the reading must go as it goes with the whole text copied at
// once: the same result, the same hits and settings, the same calls into
// the viewer. Each file is read with the copy filled one step at a time,
// for steps small enough that the filled part's end falls on every byte of
// it (within a word, a quoted word, a sentence end, a run of separators, a
// tag's end, a line of a run), and compared with the reading of the whole.
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hlfile/reading.h"
#include "reader_support.h"
#include "test_control.h"

namespace lumiver::test {
namespace {

// What a reading decided, taken before the state is dropped.
struct Reading {
    std::optional<Bool16> handled;
    bool shown = false;
    std::vector<Hit> hits;
    std::uint32_t units = 0;
    std::uint16_t version = 0;
    ViewerColor color{};
    bool scrolled = false;
    std::vector<std::string> entries;
};

class ReaderWorkingCopy : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The atoms and callbacks the first reading makes and keeps.
        static_cast<void>(Open(kExampleFile));
        DropStates();
    }

    void TearDown() override {
        SetCopyFillStep(kCopyFillStep);
        ReaderTest::TearDown();
    }

    Reading ReadFilledBy(const std::string& file, std::size_t step) {
        SetCopyFillStep(step);
        const Outcome out = Open(file);
        SetCopyFillStep(kCopyFillStep);
        Reading reading;
        reading.handled = out.handled;
        reading.shown = out.state != nullptr;
        reading.hits = out.hits;
        if (out.state != nullptr) {
            reading.units = out.state->units;
            reading.version = out.state->wordFinderVersion;
            reading.color = out.state->color;
        }
        reading.scrolled = out.scrolled;
        reading.entries = out.entries;
        DropStates();
        return reading;
    }
};

void ExpectSameReading(const Reading& got, const Reading& want) {
    EXPECT_EQ(got.handled, want.handled);
    EXPECT_EQ(got.shown, want.shown);
    EXPECT_EQ(got.hits, want.hits);
    EXPECT_EQ(got.units, want.units);
    EXPECT_EQ(got.version, want.version);
    EXPECT_EQ(std::memcmp(&got.color, &want.color, sizeof want.color), 0);
    EXPECT_EQ(got.scrolled, want.scrolled);
    EXPECT_EQ(got.entries, want.entries);
}

std::string StandardLines(int page, int first, int count) {
    std::string lines;
    for (int k = 0; k < count; ++k) {
        lines += "<loc pg=\"" + std::to_string(page) + "\" pos=\"" + std::to_string(first + 2 * k) + "\" len=\"" +
                 std::to_string(1 + k % 3) + "\"/>\n";
    }
    return lines;
}

struct File {
    const char* name;
    std::string text;
    bool shows;  // whether the file shows hits
};

std::vector<File> Files() {
    const std::string head = "<XML>\n<Body Units=words color=#00FF00 mode=active version=2>\n<highlights>\n";
    return {
        {"the example", kExampleFile, true},
        {"quoted words in the body tag",
         "<?XML version=1>\n<Body Units='words here' color=(#FF00FF) mode=active version=2>\n<highlights>\n"
         "<loc pg=3 pos=120 len=2 />\n<loc 'pg=3' pos=121 len=1>\n</highlights>\n</Body>\n</XML>\n",
         true},
        {"tags written together",
         "<XML><Body Units=words mode=active><highlights><loc pg=1 pos=5 len=1/><loc pg=1 pos=6 len=2 />"
         "</loc><location page=2 position=7>x</highlights></Body></XML>",
         true},
        {"tag ends that a word follows",
         head + "<loc pg=1 pos=5 />abc len=1 >\n<loc pg=1 pos=7 >x len=2 />\n<loc pg=1 pos=9 len=1/>\n</Body>", true},
        {"a sentence end past the longest length",
         head + "<loc pg=1 pos=2 len=1 " + std::string(260, '!') + ". pos=9 />\n<loc pg=1 pos=12 len=1 />\n" +
             "</highlights>\n</Body>\n",
         true},
        {"long runs of separators",
         "<XML>\n" + std::string(600, ' ') + "<Body>\n" + std::string(300, '\t') + "<highlights>\n" +
             std::string(200, '=') + "<loc pg=4 pos=8 len=1/>\n" + std::string(400, '\n') + "</highlights></Body>",
         true},
        {"a word longer than the longest length",
         head + "<loc pg=1 pos=" + std::string(300, '7') + " len=1/>\n<loc pg=1 pos=3 len=1/>\n</Body>", true},
        {"runs of standard lines among others",
         head + StandardLines(1, 0, 40) + "<loc pg=\"2\" pos=\"5\"/>\r\n" + StandardLines(2, 10, 30) +
             "<LOC pg=2 pos=90 len=1>\n  " + StandardLines(3, 4, 25) + "<loc pg=\"3\" pos=\"1\" len=\"1\"/>\r\n" +
             StandardLines(3, 100, 12) + "</highlights>\n</Body>\n</XML>\n",
         true},
        {"a standard line cut by the text's end", head + StandardLines(1, 0, 8) + "<loc pg=\"1\" pos=\"99\" len=", false},
        // A run is read in the value, which no NUL ends (the address
        // sanitizer watches its end).
        {"the text's end in a line's indentation", head + StandardLines(1, 0, 6) + std::string(200, ' '), false},
        {"the text's end in a value's digits", head + StandardLines(1, 0, 6) + "<loc pg=\"" + std::string(200, '1'),
         false},
        {"a NUL in the text", head + StandardLines(1, 0, 4) + std::string(1, '\0') + "</Body>\n", false},
    };
}

TEST_F(ReaderWorkingCopy, EveryStepReadsAsTheWholeCopy) {
    std::vector<std::size_t> steps;
    for (std::size_t step = 1; step <= 64; ++step) steps.push_back(step);
    for (std::size_t step : {100u, 255u, 256u, 257u, 1000u}) steps.push_back(step);
    for (const File& file : Files()) {
        SCOPED_TRACE(file.name);
        const Reading whole = ReadFilledBy(file.text, std::numeric_limits<std::size_t>::max());
        ASSERT_EQ(whole.shown, file.shows);
        for (std::size_t step : steps) {
            SCOPED_TRACE("filled " + std::to_string(step) + " bytes at a time");
            ExpectSameReading(ReadFilledBy(file.text, step), whole);
        }
    }
}

// At the step the plug-in uses: runs longer than it, other lines between
// them and after them, and the body's end far past the first step.
TEST_F(ReaderWorkingCopy, LongRunsPastTheStep) {
    const std::string head = "<XML>\n<Body Units=words color=#0000FF version=2>\n<highlights>\n";
    std::string text = head;
    for (int page = 0; page < 10; ++page) {
        text += StandardLines(page, page, 250);
        text += page % 2 == 0 ? "<loc pg=" + std::to_string(page) + " pos=599 len=1 >\n" : "<!-- between -->\n";
    }
    text += "</highlights>\n" + std::string(3 * kCopyFillStep, ' ') + "<highlights><loc pg=9 pos=1 len=1/>\n";
    text += "</highlights>\n</Body>\n</XML>\n";
    ASSERT_GT(text.size(), 4 * kCopyFillStep);
    const Reading whole = ReadFilledBy(text, std::numeric_limits<std::size_t>::max());
    ASSERT_TRUE(whole.shown);
    EXPECT_EQ(whole.hits.size(), 10u * 250u + 5u + 1u);
    ExpectSameReading(ReadFilledBy(text, kCopyFillStep), whole);
}

}  // namespace
}  // namespace lumiver::test
