// The highlight file reader through the open-parameter handler, as the viewer
// calls it while it opens a document: what each file puts on the document
// view, the word-finder question, and the handler's answers.
#include <array>
#include <clocale>
#include <cmath>
#include <string>

#include "platform/platform.h"
#include "reader_support.h"

namespace lumiver::test {
namespace {

using namespace std::string_literals;

// A component of 0 to 255 as the display gets it: 255 is 1.0.
Fixed Component(int value) { return static_cast<Fixed>(std::lround(value * 65536.0 / 255.0)); }

// A file with the given body tag and hit section lines.
std::string File(const std::string& body, const std::string& hits) {
    // The hit lines land inside the one section this opens and closes. A case can still leave that
    // section itself: "a section opened again" passes its own closing and opening tags, and the
    // closing tag added here then ends the second section.
    return "<XML>\n" + body + "\n<highlights>\n" + hits + "\n</highlights>\n</Body>\n</XML>\n";
}
// A body tag without attributes, so a file made this way is expected to match the defaults in
// Expected: words, the default colour, no scrolling, version 2.
std::string Hits(const std::string& hits) { return File("<Body>", hits); }

// The cases fill this by position, so the order of the fields matters: {kOne, UnitsWords,
// std::nullopt, true} asks for scrolling and leaves the version at 2. When hits is empty, Check
// returns before it looks at the other fields.
struct Expected {
    std::vector<Hit> hits = {};  // none: nothing is shown
    std::uint32_t units = UnitsWords;
    std::optional<std::array<Fixed, 3>> color = std::nullopt;  // nothing: the default colour
    bool scroll = false;
    std::uint16_t version = 2;
};

class Reading : public ReaderTest {
protected:
    // Opens the file and compares what the view then holds with the wanted result. The handler
    // must answer 1 even for a file that shows nothing, so "handled" says that the key was taken,
    // not that hits were found.
    void Check(const std::string& what, const std::string& file, const Expected& want) {
        SCOPED_TRACE(what);
        // The list of shown alerts grows over the whole test, so the count before the open is what
        // shows that this file asked nothing. That holds for the characters file with version 7
        // too.
        const std::size_t alerts = host.alerts().shown().size();
        Outcome out = Open(file);
        EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        EXPECT_EQ(host.alerts().shown().size(), alerts) << "no question";
        // A file that shows nothing must leave no state and must not touch the toolbar. The return
        // is needed because the checks below read through out.state.
        if (want.hits.empty()) {
            EXPECT_EQ(out.state, nullptr) << "nothing shown";
            EXPECT_EQ(out.toolbarUpdates, 0u);
            return;
        }
        // A failing ASSERT leaves this function and not the test that called it. It protects the
        // reads through the pointer below, and the calling loop has to look at HasFailure itself.
        ASSERT_NE(out.state, nullptr) << "shown";
        EXPECT_EQ(out.hits, want.hits);
        EXPECT_EQ(out.state->units, want.units);
        // A wanted colour becomes a colour of space 1 with three components and a fourth value of
        // 0. Without one, the state must carry the display's default colour, which is also what an
        // invalid colour in the file leads to.
        const ViewerColor color = want.color ? ViewerColor{1, 0, {(*want.color)[0], (*want.color)[1],
                                                                  (*want.color)[2], 0}}
                                             : kDefaultHighlightColor;
        EXPECT_EQ(out.state->color.space, color.space);
        EXPECT_EQ(out.state->color.reserved, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out.state->color.values[i], color.values[i]) << "value " << i;
        EXPECT_EQ(out.scrolled, want.scroll);
        EXPECT_EQ(out.state->wordFinderVersion, want.version);
        EXPECT_EQ(out.toolbarUpdates, 1u);
        EXPECT_EQ(out.state->hitList->clientData, reinterpret_cast<std::uintptr_t>(out.view))
            << "the list names the view";
    }
};

// Each case is a whole file and the state it must leave. Hits are written as page, position,
// length, so "pg=3 pos=120 len=2" is {3, 120, 2}.
TEST_F(Reading, EachFileSetsWhatItSays) {
    const std::vector<Hit> kOne = {{2, 5, 1}};
    // This is ff8000 in fixed point. 255 gives 65536, and 0x80 is 128, which gives 128 * 65536 /
    // 255 = 32896.502, rounded to 32897. It is not the 32768 of an exact half.
    const std::array<Fixed, 3> kOrange = {kFull, Component(0x80), 0};
    // Number cases use values that would look valid if cut. Page 4294967298 is 2 in 32 bits but
    // must be held at INT32_MAX, and position 65536 is 0 in 16 bits but must add no hit. Text
    // values are cut before they are compared: "charactersXXXXX" keeps 14 characters and still is
    // not "characters", so the units stay words, while "0000000019" keeps "000000001" and gives
    // version 1.
    const struct {
        const char* what;
        // A std::string and not a char pointer, because two cases hold a NUL inside the text.
        // Their literals carry the s suffix, which keeps the length; a plain literal would end at
        // the NUL and the bytes after it would be lost.
        std::string file;
        // Settings from repeated tags follow different rules. An "active" mode stays on when a
        // later tag says "passive", but the last colour decides, so a valid colour followed by an
        // invalid one falls back to the default. For two hits at the same place, the first one's
        // length is kept.
        Expected want;
    } cases[] = {
        {"the example file", kExampleFile,
         {{{3, 120, 2}, {3, 417, 1}, {7, 15, 3}}, UnitsWords, {{kFull, kFull, 0}}, true, 2}},
        // The header.
        {"a header in small letters", "<xml>\n<body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</body>", {kOne}},
        {"an XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Body>\n<highlight>\n<loc pg=2 pos=5 len=1/>\n</Body>",
         {kOne}},
        {"a byte-order mark", "\xEF\xBB\xBF<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>", {kOne}},
        {"no header", "<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>", {}},
        {"a word before the header", "hits <XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>", {}},
        // Tags written together.
        {"a whole file on one line",
         "<XML><Body units=\"characters\"><Highlight><loc pg=\"0\" pos=\"1\" len=\"2\"/></Highlight></Body></XML>",
         {{{0, 1, 2}}, UnitsCharacters}},
        {"a closing tag after each hit",
         Hits("<loc pg=\"3\" pos=\"0\" len=\"1\"></loc><loc pg=\"3\" pos=\"4\" len=\"1\"></loc>"),
         {{{3, 0, 1}, {3, 4, 1}}}},
        {"the closing tags on one line",
         "<XML>\n<Body>\n<highlights>\n<loc pg=1 pos=2 len=3/>\n</highlights></Body></XML>", {{{1, 2, 3}}}},
        // One hit, three spellings.
        {"values after equals signs", Hits("<loc pg=2 pos=5 len=1>"), {kOne}},
        {"values in quotes, an empty-element tag", Hits("<loc pg=\"2\" pos=\"5\" len=\"1\"/>"), {kOne}},
        {"values after spaces, a lone bracket", Hits("<loc pg 2 pos 5 len 1 >"), {kOne}},
        {"the long names", Hits("<location page=2 position=5 length=1>"), {kOne}},
        {"names in capitals", Hits("<LOC PG=2 POS=5 LEN=1>"), {kOne}},
        // Missing and carried values.
        {"no position, then no length", Hits("<loc pg=2 len=4>\n<loc pos=5 pg=2>"), {{{2, 5, 0}}}},
        {"no page", Hits("<loc pos=5 len=4>"), {}},
        {"page -1", Hits("<loc pg=-1 pos=5 len=4>\n<loc pg=1 pos=1>"), {{{1, 1, 0}}}},
        {"a hit tag without attributes, words after it",
         Hits("<loc> pg=2 pos=5 len=1\n<loc pg=4 pos=1>"), {{{4, 1, 0}}}},
        {"a name at a tag's end waits for the next tag",
         Hits("<loc pg=1 pos=3 page>\n<loc 3 pos=9>"), {{{1, 3, 0}, {3, 9, 0}}}},
        {"a bare > is no value: the name waits", Hits("<loc pg=2 pos >\n<loc pg=4 7>"), {{{4, 7, 0}}}},
        {"a bare /> is no value: the name waits", Hits("<loc pg=2 len />\n<loc pg=1 pos=1 5>"), {{{1, 1, 5}}}},
        {"a value that is a name is the name",
         Hits("<loc pg=1 pos pg=6>\n<loc pg 7 4>"), {{{7, 4, 0}}}},
        {"hits outside a section are not read",
         "<XML>\n<Body>\n<loc pg=1 pos=1>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</highlights>\n"
         "<loc pg=3 pos=3>\n</Body>",
         {kOne}},
        {"a section opened again", Hits("<loc pg=2 pos=5 len=1>\n</highlights>\n<highlight>\n<loc pg=9 pos=9>"),
         {{{2, 5, 1}, {9, 9, 0}}}},
        {"a hit tag in an XML comment", Hits("<!-- <loc pg=5 pos=6 len=1> -->"), {{{5, 6, 1}}}},
        {"the same position twice", Hits("<loc pg=4 pos=10 len=3>\n<loc pg=4 pos=10 len=5>"), {{{4, 10, 3}}}},
        {"pages in order of first appearance",
         Hits("<loc pg=6 pos=1>\n<loc pg=2 pos=7>\n<loc pg=6 pos=0>"), {{{6, 1, 0}, {6, 0, 0}, {2, 7, 0}}}},
        {"a plus sign separates", Hits("<loc pg=+2 pos=+5 len=1>"), {kOne}},
        {"digits before letters", Hits("<loc pg=2nd pos=5th len=1x>"), {kOne}},
        {"a quoted value reads as 0", Hits("<loc pg='2' pos=5 len=1>\n<loc pg=(3) pos=6>"),
         {{{0, 5, 1}, {0, 6, 0}}}},
        // Numbers beyond their fields.
        {"pages beyond 32 bits are held at the ends",
         Hits("<loc pg=1 pos=1>\n<loc pg=4294967298 pos=2>\n<loc pg=-4294967295 pos=3>"),
         {{{1, 1, 0}, {INT32_MAX, 2, 0}, {INT32_MIN, 3, 0}}}},
        {"positions outside 0 to 65534 add no hit",
         Hits("<loc pg=1 pos=65536>\n<loc pg=1 pos=65535>\n<loc pg=1 pos=-1>\n<loc pg=1 pos=4294967296>\n"
              "<loc pg=1 pos=-65535>\n<loc pg=1 pos=65534>"),
         {{{1, 65534, 0}}}},
        {"lengths outside 0 to 65535 add no hit",
         Hits("<loc pg=1 pos=1 len=65536>\n<loc pg=1 pos=2 len=-1>\n<loc pg=1 pos=3 len=65535>"),
         {{{1, 3, 65535}}}},
        // The end of the file.
        {"</Body> before the first hit is ignored",
         "<XML>\n<Body>\n</Body>\n<highlights>\n</Body>\n<loc pg=2 pos=5 len=1>\n</highlights>\n</Body>", {kOne}},
        {"no </Body>", "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</highlights>\n</XML>", {}},
        {"</XML> before </Body>", "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</XML>\n</Body>", {}},
        {"words after </Body> are not read",
         Hits("<loc pg=2 pos=5 len=1>") + "<highlights>\n<loc pg=3 pos=3>\n</Body>", {kOne}},
        {"a NUL after </Body>", "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>\0 junk"s, {kOne}},
        {"a NUL before </Body>", "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n\0</Body>"s, {}},
        {"the text ends inside a tag", "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5", {}},
        {"the header and the body tag run together, no space",
         "<XML><Body>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>", {kOne}},
        // Units.
        {"Units in capitals", File("<Body Units=CHARACTERS>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsCharacters}},
        {"units without its final s", File("<Body units=character>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"a units value cut to 14 characters", File("<Body Units=charactersXXXXX>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"characters with a version no finder has",
         File("<Body Units=characters version=7>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsCharacters}},
        // Colours.
        {"a colour with #", File("<Body color=#ff8000>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsWords, kOrange}},
        {"a colour without #", File("<Body color=FF8000>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsWords, kOrange}},
        {"digits after the sixth do not count", File("<Body color=\"#ff8000Ab\">", "<loc pg=2 pos=5 len=1>"),
         {kOne, UnitsWords, kOrange}},
        {"black", File("<Body color=000000>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsWords, {{0, 0, 0}}}},
        {"a G among the digits", File("<Body color=#ff80G0>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"fewer than six digits", File("<Body color=#fff>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"a lone #", File("<Body color=#>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"a 0x prefix", File("<Body color=0x00ff00>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"two colours, the last invalid", File("<Body color=#00ff00 color=#00ffzz>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"two colours, the last valid", File("<Body color=#00ffzz color=#ff8000>", "<loc pg=2 pos=5 len=1>"),
         {kOne, UnitsWords, kOrange}},
        // Scrolling and version.
        {"mode active, then another value",
         "<XML>\n<Body mode=active>\n<Body mode=passive>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>",
         {kOne, UnitsWords, std::nullopt, true}},
        {"mode in capitals", File("<Body MODE=ACTIVE>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsWords, std::nullopt, true}},
        {"another mode", File("<Body mode=inactive>", "<loc pg=2 pos=5 len=1>"), {kOne}},
        {"version 1", File("<Body version=1>", "<loc pg=2 pos=5 len=1>"), {kOne, UnitsWords, std::nullopt, false, 1}},
        {"a version value cut to 9 characters", File("<Body version=0000000019>", "<loc pg=2 pos=5 len=1>"),
         {kOne, UnitsWords, std::nullopt, false, 1}},
        {"a name at the body tag's end waits for the next body tag",
         "<XML>\n<Body Units>\n<Body characters>\n<highlights>\n<loc pg=2 pos=5 len=1>\n</Body>", {kOne, UnitsCharacters}},
    };
    for (const auto& c : cases) {
        Check(c.what, c.file, c.want);
        // Stops at the first failing case, including one whose ASSERT only ended Check, so that
        // the report names the file that broke.
        if (HasFailure()) return;
    }
}

// SetUp registers one record for both keys, so the same file must give the same three hits through
// either of them.
TEST_F(Reading, BothKeysReadTheFile) {
    for (const char* key : {kParamKeyXml, kParamKeyOrvakiv}) {
        SCOPED_TRACE(key);
        Outcome out = Open(kExampleFile, key);
        EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        ASSERT_NE(out.state, nullptr);
        EXPECT_EQ(out.hits.size(), 3u);
    }
}

TEST_F(Reading, AFileShowsTheFirstPageEntrysHitsAndReplacesTheViewsHighlighting) {
    Outcome out = Open(kExampleFile);
    ASSERT_NE(out.state, nullptr);
    orvhost::PageViewRecord& pageView = host.views().pageView(out.view);
    // Calling back() on an empty vector is undefined, so this has to be an ASSERT.
    ASSERT_FALSE(pageView.pagesShown().empty());
    // The example file has hits on pages 3 and 7. The page shown last must be 3, the first entry
    // in the list.
    EXPECT_EQ(pageView.pagesShown().back(), 3);
    // One word finder of version 2, made for the view's document and destroyed.
    const auto& finders = host.documents().wordFinders().made();
    ASSERT_EQ(finders.size(), 1u);
    EXPECT_EQ(finders[0].version, 2u);
    EXPECT_EQ(finders[0].document, document);
    // The finder only serves to find out whether the version can be made. It must not outlive the
    // open, and TearDown checks that none is left.
    EXPECT_TRUE(finders[0].destroyed);
    std::vector<orvhost::CallRecord> made = host.log().callsTo("DocModelCreateWordFinder");
    ASSERT_EQ(made.size(), 1u);
    // The text is compared from the first comma on, which leaves out the printed value of the
    // first argument and pins the remaining ones.
    const std::string args = made[0].arguments;
    EXPECT_EQ(args.substr(args.find(',')), ", 0, 0, 0, 2, 8, 0");
    // The toolbar is brought up to date after the hits are set; then the
    // reader only gives back its frame and its blocks.
    const std::vector<std::string>& entries = out.entries;
    std::size_t update = 0;
    while (update < entries.size() && entries[update] != "ViewerToolbarUpdateButtons") ++update;
    // The search above stops at the end of the vector when there was no update. These two asserts
    // keep entries[update - 1] in range: update is unsigned, and 0 - 1 would wrap to a huge index.
    ASSERT_LT(update, entries.size());
    ASSERT_GE(update, 1u);
    EXPECT_EQ(entries[update - 1], "ViewerGetToolbar");
    for (std::size_t i = update + 1; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i] == "KernelPopFrame" || entries[i] == "UtilityFree") << entries[i];
    }

    // The callbacks handed to the display are the plug-in's, wrapped once.
    EXPECT_NE(out.state->notifyProc, nullptr);
    EXPECT_NE(out.state->releaseProc, nullptr);
    EXPECT_TRUE(host.kernel().wrapperOf(out.state->notifyProc).has_value());
    // One callback for notifying and one for releasing. SetUp wraps the handler too, but it clears
    // the log afterwards, so that is not counted here.
    EXPECT_EQ(host.log().callsTo("KernelCallbackCreate").size(), 2u);

    // A second file on the same view, as the display's own callers would set
    // it: the old state goes, its release procedure is called (and does
    // nothing), and no new callback is made.
    const std::size_t blocks = host.allocator().liveBlocks();
    // Calls the handler directly with the view already in use, since this case needs a second file
    // on the same view. The length leaves out the literal's terminating NUL. From here on
    // out.state points to the replaced state and must not be read.
    ASSERT_EQ(orvhost::CallPlugin(host.kernel(), &HighlightParamHandler, host.kernel().atom("xml"),
                                  static_cast<const char*>(kExampleFile),
                                  static_cast<std::uint32_t>(sizeof kExampleFile - 1), out.view),
              std::optional<Bool16>(1));
    // The same file is read twice, so the new state needs as many blocks as the old one. A higher
    // count would mean that part of the old state was kept.
    EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "the old state's blocks went with it";
    EXPECT_EQ(host.log().callsTo("KernelCallbackCreate").size(), 2u) << "the callbacks are reused";
    EXPECT_EQ(host.toolbar().updates(), 2u);
}

TEST_F(Reading, AHitTagAtTheVeryEndOfTheTextIsRead) {
    // Nothing is shown without "</Body>", but the hit is added to the list:
    // its page entry and its hit array are asked of the allocator. The last
    // one-character value is read ahead by the tokenizer while the "=" before
    // it is gathered, and must not be lost.
    auto requestsFor = [&](const std::string& file) {
        const std::size_t before = host.allocator().requests().size();
        Outcome out = Open(file);
        EXPECT_EQ(out.state, nullptr);
        return host.allocator().requests().size() - before;
    };
    // The reference count: a value of two characters does not depend on the one-character
    // read-ahead, so its hit is surely in the list.
    const std::size_t withHit = requestsFor("<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=55");
    EXPECT_EQ(requestsFor("<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=5"), withHit);
    EXPECT_EQ(requestsFor("<XML>\n<Body>\n<highlights>\n<loc pg=2 pos 5"), withHit);
    // Without a value there is no position and no hit, so fewer requests are made. This shows that
    // the count does react to a missing hit; without it the two equalities above would prove
    // little.
    EXPECT_LT(requestsFor("<XML>\n<Body>\n<highlights>\n<loc pg=2 pos="), withHit);
}

// ---- The word-finder question ----------------------------------------------------

constexpr char kEnglishQuestion[] =
    "The highlights for this document may be incorrect because of incompatible version of "
    "Orvanne. Display highlights anyway?";

class Question : public ReaderTest {
protected:
    // The units matter here: a characters file with version 7 is shown without a question, as the
    // table of files above has it. With words, the version decides whether the viewer is asked.
    std::string WithVersion(const std::string& version) {
        return File("<Body Units=words version=" + version + ">", "<loc pg=2 pos=5 len=1>");
    }
    // Compares the latest alert with the wanted texts. It does not show how many were asked, so
    // callers that care compare the count themselves.
    void ExpectAsked(const char* message, const char* yes, const char* no) {
        ASSERT_FALSE(host.alerts().shown().empty());
        const orvhost::AlertShown& alert = host.alerts().shown().back();
        EXPECT_EQ(alert.kind, 2u);
        EXPECT_EQ(alert.message, message);
        EXPECT_EQ(alert.buttons[0], std::optional<std::string>(yes));
        EXPECT_EQ(alert.buttons[1], std::optional<std::string>(no));
        // The third button must be absent, which differs from one with an empty text.
        EXPECT_EQ(alert.buttons[2], std::nullopt);
        EXPECT_EQ(alert.flags, 0u);
    }
};

TEST_F(Question, AVersionTheViewerCannotMakeIsAskedAbout) {
    const struct {
        const char* what;
        std::string version;
        // Whether the viewer is asked to make a finder at all. 7 and 0 fit 16 bits, so the viewer
        // gets to refuse them. 65538 is 0x10002, whose low 16 bits are 2; it and -2 must lead to
        // the question without a try, or a finder of the wrong version could be accepted.
        bool askedForFinder;
    } cases[] = {
        {"version 7", "7", true},
        {"version 0", "0", true},
        // The display takes 16 bits: cut, 65538 would be version 2.
        {"a version beyond 16 bits", "65538", false},
        {"a negative version", "-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int button : {1, 2}) {
            SCOPED_TRACE("answer " + std::to_string(button));
            // The answer has to be set before the open, because the question is put while the
            // handler runs.
            host.alerts().answerWith(button);
            // These three logs keep growing over the cases and both answers, so the checks below
            // compare against the counts taken here.
            const std::size_t asked = host.alerts().shown().size();
            const std::size_t finders = host.documents().wordFinders().made().size();
            const std::size_t tries = host.log().callsTo("DocModelCreateWordFinder").size();
            Outcome out = Open(WithVersion(c.version));
            EXPECT_EQ(out.handled, std::optional<Bool16>(1));
            EXPECT_EQ(host.alerts().shown().size(), asked + 1);
            ExpectAsked(kEnglishQuestion, "Yes", "No");
            EXPECT_EQ(host.documents().wordFinders().made().size(), finders) << "no finder made";
            // A refused try appears in the call log but not among the finders made, which is why
            // both are checked.
            EXPECT_EQ(host.log().callsTo("DocModelCreateWordFinder").size(), tries + (c.askedForFinder ? 1 : 0));
            // Button 1 is "Yes": the hits are shown, but with version 2 in place of the one in the
            // file. With button 2 nothing is shown, and the handler's answer is still 1.
            if (button == 1) {
                ASSERT_NE(out.state, nullptr);
                EXPECT_EQ(out.state->wordFinderVersion, 2) << "shown with version 2";
                EXPECT_EQ(out.hits, std::vector<Hit>({{2, 5, 1}}));
                EXPECT_EQ(out.toolbarUpdates, 1u);
            } else {
                EXPECT_EQ(out.state, nullptr);
                EXPECT_EQ(out.toolbarUpdates, 0u);
            }
        }
    }
}

TEST_F(Question, AFinderThatCanBeMadeIsDestroyedAndNothingIsAsked) {
    // "002" is read as a number, so it is version 2 and can be made.
    for (const char* version : {"1", "2", "002"}) {
        SCOPED_TRACE(version);
        Outcome out = Open(WithVersion(version));
        ASSERT_NE(out.state, nullptr);
        EXPECT_TRUE(host.alerts().shown().empty());
        EXPECT_EQ(host.documents().wordFinders().live(), 0u);
    }
    // One finder for each of the three opens, and the live count in the loop shows that each was
    // gone before the next open.
    EXPECT_EQ(host.documents().wordFinders().made().size(), 3u);
}

TEST_F(Question, TheTextsComeFromTheChosenLanguageModule) {
    void* german = LoadLibraryA(lumiver_test::NativePath(LUMIVER_LANGUAGE_DEU_V7).c_str());
    ASSERT_NE(german, nullptr);
    // The question's texts are looked up in this module when it is asked, so the switch comes
    // before the open. Version 7 makes sure that a question is asked.
    gState.languageModule = german;
    host.alerts().answerWith(1);
    Outcome out = Open(WithVersion("7"));
    // An EXPECT, so that a failure still reaches the lines that restore the module and free the
    // library.
    EXPECT_NE(out.state, nullptr);
    ExpectAsked("Die Markierungen fuer dieses Dokument sind wegen einer inkompatiblen Orvanne-Version "
                "moeglicherweise falsch. Trotzdem anzeigen?",
                "Ja", "Nein");
    // The state must stop naming the German module before the library is freed, or it would hold
    // the handle of an unloaded module.
    gState.languageModule = module->instance();
    FreeLibrary(platform::ToNative(german));
}

TEST_F(Question, AFailureWhileTheFinderIsMadeMeansNoFinder) {
    // The document raises instead of giving null.
    host.documents().wordFinders().setRefusal(orvhost::WordFinders::Refusal::kRaise);
    host.alerts().answerWith(1);
    Outcome out = Open(WithVersion("7"));
    EXPECT_EQ(out.handled, std::optional<Bool16>(1));
    EXPECT_EQ(host.alerts().shown().size(), 1u);
    EXPECT_NE(out.state, nullptr);

    // The viewer fails while fetching the document, or making a finder it could make.
    for (const char* entry : {"ViewerDocViewGetDocument", "DocModelCreateWordFinder"}) {
        SCOPED_TRACE(entry);
        host.alerts().answerWith(2);
        host.log().raiseAtEntry(entry, 0x0BAD);
        out = Open(WithVersion("2"));
        // Raising is switched off before the next round, which has to fail at its own entry and
        // not at this one.
        host.log().stopRaising();
        EXPECT_EQ(out.handled, std::optional<Bool16>(1));
        EXPECT_EQ(out.state, nullptr) << "asked, and declined";
        ExpectAsked(kEnglishQuestion, "Yes", "No");
    }
    // The raised failures must be caught inside the plug-in; none may reach the viewer.
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
}

// A finder was made, so the version is known to work, and a failure while giving it back must not
// change that: the hits are shown and nothing is asked.
TEST_F(Question, AFailureWhileTheFinderIsDestroyedIsDropped) {
    host.log().raiseAtEntry("DocModelDestroyWordFinder", 0x0BAD);
    Outcome out = Open(WithVersion("2"));
    host.log().stopRaising();
    EXPECT_EQ(out.handled, std::optional<Bool16>(1));
    EXPECT_NE(out.state, nullptr);
    EXPECT_TRUE(host.alerts().shown().empty());
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
    // The viewer did not run the call it raised at: the finder is still its.
    ASSERT_EQ(host.documents().wordFinders().live(), 1u);
    // Destroys the leftover finder by its handle, here 1, since TearDown expects no live finders.
    // It must come after stopRaising, or this call could raise as well.
    orvhost::entries::DocModelDestroyWordFinder(reinterpret_cast<WordFinder>(std::uintptr_t{1}));
}

TEST_F(Question, AFailureInsteadOfAnAnswerGoesOnToTheViewer) {
    // Taken before the open, so that equal counts afterwards show that the failure's way out
    // released what the reader had allocated.
    const std::size_t blocks = host.allocator().liveBlocks();
    host.alerts().raiseWith(0x0A1E);
    Outcome out = Open(WithVersion("7"));
    // No answer at all, in contrast to 0 or 1: the failure left the handler. The same code must
    // arrive at the viewer, once.
    EXPECT_EQ(out.handled, std::nullopt);
    ASSERT_EQ(host.kernel().escapedFailures().size(), 1u);
    EXPECT_EQ(host.kernel().escapedFailures()[0], 0x0A1E);
    EXPECT_EQ(out.state, nullptr);
    EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "the list and the working copy were freed";
}

// ---- The handler ---------------------------------------------------------------------

TEST_F(Reading, TheHandlerTakesItsTwoKeysWithAViewAndReadsOnlyAValue) {
    DocView view = host.views().open(document);
    const char* text = kExampleFile;
    const auto length = static_cast<std::uint32_t>(sizeof kExampleFile - 1);
    const struct {
        const char* what;
        std::string key;
        const char* text;
        // The length 0xFFFFFFFF wraps to 0 in 32 bits when one is added for a terminator. The text
        // is far shorter than that, so the handler has to decide on the length before it copies or
        // reads.
        std::uint32_t length;
        DocView view;
        // 0 means the call is not the handler's: a key that is not one of its two, compared with
        // case, or no view. With its key and a view the answer is 1 even if there is nothing to
        // read.
        Bool16 result;
    } cases[] = {
        {"another key", "pdf", text, length, view, 0},
        {"a key in capitals", "XML", text, length, view, 0},
        {"no view", "xml", text, length, nullptr, 0},
        {"no text", "xml", nullptr, length, view, 1},
        {"a length of 0", "orvakiv", text, 0, view, 1},
        {"a length with no room for a terminator", "xml", text, 0xFFFFFFFFu, view, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The key's atom is made before the log is cleared, so what the log holds afterwards comes
        // from the handler. Looking up its own key names is the one kind of call it may make here.
        const Atom key = host.kernel().atom(c.key);
        host.clearLog();
        const std::size_t requests = host.allocator().requests().size();
        EXPECT_EQ(orvhost::CallPlugin(host.kernel(), &HighlightParamHandler, key, c.text, c.length, c.view),
                  std::optional<Bool16>(c.result));
        EXPECT_EQ(host.allocator().requests().size(), requests) << "nothing read";
        for (const orvhost::CallRecord& call : host.log().calls()) {
            EXPECT_EQ(call.entry, "KernelAtomFromString");
        }
        EXPECT_EQ(HighlightStateLookup(view), nullptr);
    }
}

// ---- The text helpers --------------------------------------------------------------

TEST(TextCompareNoCase, IgnoresTheCaseOfAsciiLettersOnly) {
    // '[' and '{' are 0x5B and 0x7B, and '@' and '`' are 0x40 and 0x60. Both pairs differ by 0x20
    // just as the two cases of a letter do, so folding by that bit alone would wrongly make them
    // equal.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"<Body>", "<BODY>", 0},  {"</xml>", "</XML>", 0},  {"", "", 0},
        {"Units", "Unit", 1},     {"Unit", "Units", -1},   {"a", "B", -1},
        {"[", "{", -1},           // '[' and '{' are not letters: no case pair
        {"@", "`", -1},
        {"\xC4", "\xE4", -1},     // Latin capital and small A with diaeresis
        {"\xE4", "\xC4", 1},
        {"\x80", "a", 1},         // bytes above 0x7F compare as 128 to 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = TextCompareNoCase(c.a, c.b);
        // Reduces the result to 1, 0 or -1, since the table gives the sign and not the size of the
        // difference.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    // The letters are folded before they are subtracted: 'a' - 'c' is -2, while the unfolded 'a' -
    // 'C' would be 97 - 67 = 30.
    EXPECT_EQ(TextCompareNoCase("a", "C"), 'a' - 'c');
    // The shorter text ends where the longer has 0xFF, and the terminator counts as 0, so the
    // result is 255. Read as a signed char the byte would give -1 and reverse the order.
    EXPECT_EQ(TextCompareNoCase("x\xFF", "X"), 0xFF);
}

TEST(TextCompareNoCase, TheLocaleDoesNotChangeWhatIsEqual) {
    // A locale with single-byte Latin letters would make the C library fold
    // these bytes too.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    // Locale names differ between systems. The first name that is accepted also becomes the
    // current locale, and a refused name changes nothing, so the skip below has nothing to
    // restore.
    for (const char* name : {"German_Germany.1252", "de_DE.ISO-8859-1", "en_US.ISO-8859-1", "de_DE.iso88591"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    if (found == nullptr) GTEST_SKIP() << "this machine has no single-byte Latin locale";
    EXPECT_NE(TextCompareNoCase("\xC4", "\xE4"), 0) << found;
    EXPECT_NE(TextCompareNoCase("<loc\xC9", "<LOC\xE9"), 0) << found;
    EXPECT_EQ(TextCompareNoCase("<LOCATION", "<location"), 0) << found;
    // The locale belongs to the whole process and would otherwise carry over into later tests. The
    // checks above are EXPECTs so that this line is reached when one fails.
    std::setlocale(LC_ALL, saved.c_str());
}

// The digits after the sixth do not enter the colour but must still be hex digits:
// "123456789abcdef" gives 0x12, 0x34, 0x56, while the trailing space in "ff8000 " makes the text
// invalid.
TEST(ColorParseHex, TakesSixOrMoreHexDigitsAndNothingElse) {
    const struct {
        const char* text;
        Bool16 valid;
        std::int16_t red, green, blue;  // -1: left as it was
    } cases[] = {
        {"ff8000", 1, 255, 128, 0},
        {"FF8000", 1, 255, 128, 0},
        {"0a0B0c", 1, 10, 11, 12},
        {"123456789abcdef", 1, 0x12, 0x34, 0x56},
        {"ff80G0", 0, -1, -1, -1},
        {"ff800", 0, -1, -1, -1},
        {"f", 0, -1, -1, -1},
        {"", 0, -1, -1, -1},
        {"#ff8000", 0, -1, -1, -1},  // the reader drops the "#" first
        {"0xff8000", 0, -1, -1, -1},
        {"ff8000 ", 0, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The components run from 0 to 255, so -1 can only be left over from here. It shows that
        // an invalid text writes none of the three, not even "ff80G0", whose first two pairs are
        // good.
        std::int16_t red = -1, green = -1, blue = -1;
        EXPECT_EQ(ColorParseHex(c.text, &red, &green, &blue), c.valid);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(green, c.green);
        EXPECT_EQ(blue, c.blue);
    }
}

TEST(HexDigitsToNumber, ReadsAtMostFourLeadingDigits) {
    const struct {
        const char* text;
        std::uint16_t value;
    } cases[] = {
        {"", 0}, {"7", 7}, {"fF", 255}, {"1234", 0x1234}, {"12345", 0x1234}, {"ffff", 0xFFFF}, {"1g2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A value that no row expects, so the 0 for an empty text must have been written by the
        // call. The result is 1 for every row: "1g2" stops at the g and gives 1, and "12345" drops
        // its fifth digit.
        std::uint16_t value = 0xDEAD;
        EXPECT_EQ(HexDigitsToNumber(c.text, &value), 1);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
}  // namespace lumiver::test
