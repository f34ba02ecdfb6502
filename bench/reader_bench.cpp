// The whole reader, from the open-parameter value to the hit list the
// document view shows, over the same generated files as its baselines
// (xml_baselines.cpp).
#include <string>
#include <vector>

#include "bench_viewer.h"
#include "boundary/state.h"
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

void ReadHighlightFile(benchmark::State& state) {
    BenchViewer viewer;
    orvhost::Host& host = viewer.host();
    std::vector<GeneratedHit> expected;
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    // The display selects the first page's hits. That page has only a few
    // words: the reference viewer lays out every character of a page for
    // each selection, and that is its cost, not the reader's.
    orvhost::SyntheticDocument description;
    description.pages = {orvhost::NumberedWords(1), orvhost::NumberedWords(10)};
    description.pageWidth = 30000;
    Document document = host.documents().open(description);
    DocView view = host.views().open(document);
    const Atom key = host.atom(kParamKeyXml);

    for (auto _ : state) {
        std::optional<Bool16> taken = orvhost::CallPlugin(&HighlightParamHandler, key, text.data(),
                                                          static_cast<std::uint32_t>(text.size()), view);
        if (!taken.has_value() || *taken != 1) {
            state.SkipWithError("the handler did not take the file");
            break;
        }
        viewer.KeepLogShort(state);
    }
    if (!ShowsHits(view, expected)) state.SkipWithError("the view does not show the file's hits");
    while (gState.stateRegistry != nullptr) {
        StateRegistryEntry* entry = gState.stateRegistry;
        HighlightListFree(static_cast<HighlightState*>(entry->data)->hitList);
        StateRegistryRemove(entry->key, entry->keyAtom1, entry->keyAtom2);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    viewer.Healthy(state);
}
BENCHMARK(ReadHighlightFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

}  // namespace
}  // namespace lumiver::bench
