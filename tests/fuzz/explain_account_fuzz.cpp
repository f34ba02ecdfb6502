// explain's whole account of arbitrary files: the traced reading's notes
// taken into rows (tools/lumiver-view/explanation.h) and every row told in
// words, against the module's own reading of the same file. Each note names
// a place inside the text, a tag's own word a "<" there; every tag has a
// row, found by a walk over the file's words of our own (the tokenizer's
// words, split where tags are written together, the words inside a tag the
// reader reads skipped); and the rows that added hits, grouped by page in
// the order of the pages' first hits, are the module's list, in order.
//
// The first byte chooses the key and the word finders, as for the reader's
// own target; the user always answers with the first button; the rest is
// the file.
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "explanation.h"
#include "hit_lists.h"
#include "hlfile/reader_trace.h"
#include "hlfile/tokenizer.h"
#include "reader_session.h"
#include "test_control.h"

namespace {

using lumiver::ReaderNote;
using lumiver::ReaderStep;

void Collect(void* context, const ReaderNote& note) { static_cast<std::vector<ReaderNote>*>(context)->push_back(note); }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return SameNoCase(word, name); });
}

// The notes about a tag's own word.
bool TagWordStep(ReaderStep step) {
    switch (step) {
    case ReaderStep::kHeader:
    case ReaderStep::kBodyTag:
    case ReaderStep::kSectionOpen:
    case ReaderStep::kSectionClose:
    case ReaderStep::kHitTagOutside:
    case ReaderStep::kHitEnd:
    case ReaderStep::kBodyEndIgnored:
    case ReaderStep::kBodyEnd:
    case ReaderStep::kFileEnd:
    case ReaderStep::kNotRead:
    case ReaderStep::kOtherTag: return true;
    default: return false;
    }
}

// The words of the text up to its first NUL, each where it starts, tags
// written together taken apart at "><".
struct Word {
    std::size_t offset;
    std::string text;
};

std::vector<Word> WordsOf(const std::string& file) {
    std::vector<Word> words;
    const std::string text(file.c_str());
    lumiver::TokenizerState state;
    lumiver::TokenizerInit(&state);
    const char* cursor = text.c_str();
    std::int32_t length = 0;
    while (char* word = lumiver::TokenizerNextWord(&state, &cursor, &length)) {
        // The cursor stands past the character that ended the word, unless
        // that was the end of the text.
        const std::size_t end = static_cast<std::size_t>(cursor - text.c_str()) - (state.pending != 0 ? 1 : 0);
        std::size_t at = end - static_cast<std::size_t>(length);
        std::string rest(word, static_cast<std::size_t>(length));
        for (std::size_t split; (split = rest.find("><")) != std::string::npos;) {
            words.push_back({at, rest.substr(0, split + 1)});
            at += split + 1;
            rest.erase(0, split + 1);
        }
        words.push_back({at, rest});
    }
    return words;
}

// Where the tags stand that must have rows: every word beginning with "<"
// outside the tags the reader reads, and the first word; after the word that
// ended the reading, every word beginning with "<". `hitAdded(offset)`
// says whether the list had a hit by then.
template <typename HitAdded>
std::vector<std::size_t> TagPlaces(const std::vector<Word>& words, HitAdded hitAdded) {
    std::vector<std::size_t> places;
    bool ended = false, list = false, inSection = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        if (i == 0) {
            places.push_back(w.offset);
            ended = !OneOf(w.text, {"<XML>", "<?XML"});
            continue;
        }
        if (w.text[0] != '<') continue;
        places.push_back(w.offset);
        if (ended) continue;
        const bool body = OneOf(w.text, {"<Body>", "<Body"});
        const bool hit = OneOf(w.text, {"<loc", "<location", "<loc>", "<location>"}) && list && inSection;
        if (body || hit) {
            // The tag's words, up to one that ends in ">".
            if (w.text.back() != '>') {
                while (i + 1 < words.size() && words[i + 1].text.back() != '>') ++i;
                ++i;
            }
        } else if (OneOf(w.text, {"<highlights>", "<highlight>"})) {
            list = inSection = true;
        } else if (OneOf(w.text, {"</highlights>", "</highlight>"})) {
            if (list) inSection = false;
        } else if (OneOf(w.text, {"</Body>"})) {
            ended = hitAdded(w.offset);
        } else if (OneOf(w.text, {"</XML>"})) {
            ended = true;
        }
    }
    return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    const std::uint8_t first = in.byte();
    lumiver_fuzz::ReaderViewer session(static_cast<std::uint8_t>(first & 0x11));
    const std::string file = in.rest();

    orvhost::ParameterOpen plain = session.open(file);
    FUZZ_CHECK(plain.result.has_value(), "a failure escaped the module's reading");
    std::optional<std::vector<lumiver::test::Hit>> listed;
    if (const lumiver::HighlightState* state = lumiver::HighlightStateLookup(plain.view)) {
        listed = lumiver::test::ReadHits(state->hitList);
    }
    session.checkAndDrop(plain.view, false);
    session.host().views().close(plain.view);

    session.host().alerts().clearAnswers();
    session.host().alerts().answerWith(1);
    std::vector<ReaderNote> notes;
    const lumiver::ReaderTrace trace{&Collect, &notes};
    lumiver::SetReaderTrace(&trace);
    orvhost::ParameterOpen traced = session.open(file);
    lumiver::SetReaderTrace(nullptr);
    FUZZ_CHECK(traced.result.has_value(), "a failure escaped the traced reading");
    session.checkAndDrop(traced.view, false);

    // Every note's place lies inside the text; a tag's own word is a "<".
    for (const ReaderNote& note : notes) {
        FUZZ_CHECK(std::size_t{note.offset} + note.length <= file.size(), "step %d: %u + %u past the text's %zu bytes",
                   static_cast<int>(note.step), note.offset, note.length, file.size());
        if (TagWordStep(note.step)) {
            FUZZ_CHECK(note.length > 0 && file[note.offset] == '<', "step %d at %u: no tag's word there",
                       static_cast<int>(note.step), note.offset);
        }
    }

    // The whole account, every row told.
    const std::vector<lumiver_view::PageCounts> pages(4, lumiver_view::PageCounts{40, 160});
    const lumiver_view::Explanation e = lumiver_view::Explain(file, notes, pages);

    // Every tag has a row, in file order.
    std::vector<std::size_t> rows;
    for (const lumiver_view::ExplainedTag& tag : e.tags) rows.push_back(tag.offset);
    const auto hitAdded = [&](std::size_t offset) {
        return std::any_of(e.tags.begin(), e.tags.end(),
                           [&](const lumiver_view::ExplainedTag& tag) { return tag.hit && tag.offset < offset; });
    };
    const std::vector<std::size_t> tags = TagPlaces(WordsOf(file), hitAdded);
    FUZZ_CHECK(rows == tags, "%zu rows for %zu tags", rows.size(), tags.size());

    // The hit rows are the module's list, in its order.
    FUZZ_CHECK(e.shown == listed.has_value(), "explained %s, the module %s", e.shown ? "shown" : "not shown",
               listed ? "showed hits" : "showed none");
    if (listed) {
        std::vector<std::int32_t> order;
        std::map<std::int32_t, std::vector<lumiver::test::Hit>> byPage;
        for (const lumiver_view::ExplainedTag& tag : e.tags) {
            if (!tag.hit) continue;
            if (byPage.count(tag.hit->page) == 0) order.push_back(tag.hit->page);
            byPage[tag.hit->page].push_back(lumiver::test::Hit{tag.hit->page, static_cast<std::uint16_t>(tag.hit->position),
                                                               static_cast<std::uint16_t>(tag.hit->length)});
        }
        std::vector<lumiver::test::Hit> explained;
        for (std::int32_t page : order) explained.insert(explained.end(), byPage[page].begin(), byPage[page].end());
        FUZZ_CHECK(explained.size() == listed->size(), "%zu hits explained, %zu listed", explained.size(), listed->size());
        for (std::size_t k = 0; k < explained.size(); ++k) {
            const lumiver::test::Hit& a = explained[k];
            const lumiver::test::Hit& b = (*listed)[k];
            FUZZ_CHECK(a == b, "hit %zu: page %d, %u, %u explained against page %d, %u, %u listed", k, a.page,
                       unsigned{a.position}, unsigned{a.length}, b.page, unsigned{b.position}, unsigned{b.length});
        }
    }
    return 0;
}
