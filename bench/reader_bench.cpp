// The reader over the same generated files as its baselines
// (xml_baselines.cpp), in two figures:
// - ReadHighlightFile: from the open-parameter value to the hit list, what
//   the XML readers are measured doing (parsing, and collecting page,
//   position and length). The file is read without its "</Body>", so the
//   reader stops at "</XML>" with its list made, where it would otherwise
//   hand the list to the display.
// - OpenWithHighlightFile: the whole open, the whole file: the reading, the
//   word finder's test, and the display's copy of the list, its state and
//   the selection of the first page's hits, scrolled into view.
#include <string>
#include <vector>

#include "bench_viewer.h"
#include "boundary/state.h"
#include "highlight_states.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "hlfile/reader.h"
#include "host/model/documents.h"
#include "host/model/views.h"

namespace lumiver::bench {
namespace {

bool ShowsHits(DocView view, const std::vector<GeneratedHit>& expected) {
    const HighlightList* list = HighlightStateGetList(view);
    if (list == nullptr || list->totalHits != expected.size()) return false;
    std::size_t k = 0;
    for (std::uint32_t i = 0; i < list->pageCount; ++i) {
        const PageHits& entry = list->pages[i];
        for (std::uint32_t j = 0; j < entry.hitCount; ++j, ++k) {
            const GeneratedHit& hit = expected[k];
            if (entry.page != hit.page || entry.hits[j].position != hit.position ||
                entry.hits[j].length != hit.length) {
                return false;
            }
        }
    }
    return true;
}

// A view on a document of pages of a few hundred words, as the generated
// files count them: the display selects the first page's hits, spread over
// its words.
struct ReaderSetting {
    BenchViewer viewer;
    Document document = nullptr;
    DocView view = nullptr;
    Atom key = 0;

    ReaderSetting() {
        orvhost::SyntheticDocument description;
        description.pages = {orvhost::NumberedWords(kWordsPerPage), orvhost::NumberedWords(kWordsPerPage)};
        description.pageWidth = 30000;
        document = viewer.host().documents().open(description);
        view = viewer.host().views().open(document);
        key = viewer.host().kernel().atom(kParamKeyXml);
    }

    bool Read(const std::string& text) {
        std::optional<Bool16> taken = orvhost::CallPlugin(viewer.host().kernel(), &HighlightParamHandler, key, text.data(),
                                                          static_cast<std::uint32_t>(text.size()), view);
        return taken.has_value() && *taken == 1;
    }
};

void ReadHighlightFile(benchmark::State& state) {
    ReaderSetting setting;
    std::vector<GeneratedHit> expected;
    const std::string whole = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    // What the timed reads stop short of showing, shown once: the reader
    // takes the file's hits.
    if (!setting.Read(whole) || !ShowsHits(setting.view, expected)) {
        state.SkipWithError("the reader does not show the file's hits");
        return;
    }
    test::DropStates();
    const std::size_t blocks = setting.viewer.host().allocator().liveBlocks();

    const std::string text = WithoutBodyEnd(whole);
    for (auto _ : state) {
        if (!setting.Read(text)) {
            state.SkipWithError("the handler did not take the file");
            break;
        }
        setting.viewer.KeepLogShort(state);
    }
    if (gState.stateRegistry != nullptr) state.SkipWithError("a file without its body end was shown");
    if (setting.viewer.host().allocator().liveBlocks() != blocks) state.SkipWithError("the reads left blocks behind");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    setting.viewer.Healthy(state);
}
BENCHMARK(ReadHighlightFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

void OpenWithHighlightFile(benchmark::State& state) {
    ReaderSetting setting;
    std::vector<GeneratedHit> expected;
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    for (auto _ : state) {
        if (!setting.Read(text)) {
            state.SkipWithError("the handler did not take the file");
            break;
        }
        setting.viewer.KeepLogShort(state);
    }
    if (!ShowsHits(setting.view, expected)) state.SkipWithError("the view does not show the file's hits");
    test::DropStates();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    setting.viewer.Healthy(state);
}
BENCHMARK(OpenWithHighlightFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

}  // namespace
}  // namespace lumiver::bench
