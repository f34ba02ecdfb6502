// The reader's two forms on arbitrary files: the module's reading, which
// takes runs of standard hit lines in one pass and hands a page's hits to
// the list together, and the traced reading that `explain` runs, which
// takes the same route and reports each decision. Both must show the same
// hits, or show nothing alike. The module's reading fills its working copy
// a step at a time and reads runs in the value itself; the traced one fills
// it in the default step. The first byte chooses the key and the
// word finders the document can make, as for the reader's own target, and
// with its top three bits the module's step (small ones, so that the end of
// the filled part falls anywhere in a short file); the user always answers
// the question with the first button, so that both readings go the same
// way; the rest is the file.
#include "hlfile/reader_trace.h"
#include "hlfile/reading.h"
#include "hit_lists.h"
#include "reader_session.h"
#include "test_control.h"

namespace {

void IgnoreNote(void*, const lumiver::ReaderNote&) {}

// What the view shows after the file was opened with it: the state's hits,
// or nothing.
std::optional<std::vector<lumiver::test::Hit>> Shown(orvanne::DocView view) {
    const lumiver::HighlightState* state = lumiver::HighlightStateLookup(view);
    if (state == nullptr) return std::nullopt;
    return lumiver::test::ReadHits(state->hitList);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    const std::uint8_t first = in.byte();
    // Answered with the first button; a refused version gives null.
    lumiver_fuzz::ReaderViewer session(static_cast<std::uint8_t>(first & 0x11));
    const std::string file = in.rest();

    static constexpr std::size_t kSteps[] = {lumiver::kCopyFillStep, 1, 2, 3, 5, 8, 13, 64};
    lumiver::SetCopyFillStep(kSteps[first >> 5]);
    orvhost::ParameterOpen plain = session.open(file);
    lumiver::SetCopyFillStep(lumiver::kCopyFillStep);
    FUZZ_CHECK(plain.result.has_value(), "a failure escaped the module's reading");
    const auto plainShown = Shown(plain.view);
    session.checkAndDrop(plain.view, false);
    session.host().views().close(plain.view);

    // The same answer for the second question, if one is put.
    session.host().alerts().clearAnswers();
    session.host().alerts().answerWith(1);
    const lumiver::ReaderTrace trace{&IgnoreNote, nullptr};
    lumiver::SetReaderTrace(&trace);
    orvhost::ParameterOpen traced = session.open(file);
    lumiver::SetReaderTrace(nullptr);
    FUZZ_CHECK(traced.result.has_value(), "a failure escaped the traced reading");
    const auto tracedShown = Shown(traced.view);
    session.checkAndDrop(traced.view, false);

    FUZZ_CHECK(plainShown.has_value() == tracedShown.has_value(), "one reading showed hits, the other %s",
               plainShown.has_value() ? "none" : "some");
    if (plainShown.has_value()) {
        FUZZ_CHECK(plainShown->size() == tracedShown->size(), "%zu hits shown against %zu traced",
                   plainShown->size(), tracedShown->size());
        for (std::size_t k = 0; k < plainShown->size(); ++k) {
            const lumiver::test::Hit& a = (*plainShown)[k];
            const lumiver::test::Hit& b = (*tracedShown)[k];
            FUZZ_CHECK(a == b, "hit %zu: page %d, %u, %u against page %d, %u, %u traced", k, a.page,
                       unsigned{a.position}, unsigned{a.length}, b.page, unsigned{b.position}, unsigned{b.length});
        }
    }
    return 0;
}
