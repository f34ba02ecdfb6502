// The traced reading, the one `lumiver-view explain` runs, takes the route
// the module's reading takes: the same viewer calls and allocation requests
// in the same order, hence the same hits, also when a request is refused;
// and it reports, in the file's order, what became of every hit tag.
#include <string>
#include <vector>

#include "hlfile/reader_trace.h"
#include "reader_support.h"
#include "test_control.h"

namespace lumiver::test {
namespace {

// A file as search engines write it: runs of standard lines over several
// pages, more hits on one page than the reader holds before it hands them
// to the list, arrays that grow by several steps within a run, now and then
// a value too large for a hit, and late on a page a position repeated or a
// smaller one (after which the list adds that page's hits one by one).
struct RunFile {
    std::string text;
    std::vector<std::size_t> tagOffsets;  // of each line's "<loc"
    std::size_t repeated = 0;
    std::size_t tooLarge = 0;
};

RunFile MakeRunFile() {
    RunFile file;
    file.text = "<XML>\n<Body Units=\"words\">\n<highlights>\n";
    auto line = [&](int page, int position, int length) {
        file.tagOffsets.push_back(file.text.size());
        file.text += "<loc pg=\"" + std::to_string(page) + "\" pos=\"" + std::to_string(position) + "\" len=\"" +
                     std::to_string(length) + "\"/>\n";
    };
    const int pageHits[] = {3, 40, 700, 17};
    for (int page = 0; page < 4; ++page) {
        for (int k = 0; k < pageHits[page]; ++k) {
            line(page, 2 * k, 1 + k % 3);
            if (k % 90 == 11) {
                line(page, 70000, 1);
                ++file.tooLarge;
            }
            if (k < pageHits[page] - 60) continue;
            if (k % 25 == 7) {
                line(page, 2 * k, 2);  // the position just read
                ++file.repeated;
            }
            if (k % 40 == 30) line(page, 2 * k - 1, 1);  // below the one before
        }
    }
    file.text += "</highlights>\n</Body>\n</XML>\n";
    return file;
}

void KeepNote(void* context, const ReaderNote& note) {
    if (note.step == ReaderStep::kHitEnd) static_cast<std::vector<ReaderNote>*>(context)->push_back(note);
}

class ReaderTraceRoute : public ReaderTest {
protected:
    struct Reading {
        Outcome outcome;
        std::vector<orvhost::AllocationRequest> requests;
        std::vector<ReaderNote> hitEnds;  // traced only
    };

    // Reads the file, with the trace installed or not, and the n-th
    // allocation request from the start refused (0: none).
    Reading Read(const std::string& text, bool traced, std::uint64_t refused = 0) {
        Reading reading;
        const std::size_t first = host.allocator().requests().size();
        const ReaderTrace trace{&KeepNote, &reading.hitEnds};
        if (traced) SetReaderTrace(&trace);
        if (refused != 0) host.allocator().failAt(refused);
        reading.outcome = Open(text);
        host.allocator().stopFailing();
        SetReaderTrace(nullptr);
        const auto& all = host.allocator().requests();
        reading.requests.assign(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
        DropStates();
        return reading;
    }
};

bool SameRequests(const std::vector<orvhost::AllocationRequest>& a, const std::vector<orvhost::AllocationRequest>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].kind != b[k].kind || a[k].size != b[k].size || a[k].granted != b[k].granted) return false;
    }
    return true;
}

std::size_t CountOutcome(const std::vector<ReaderNote>& notes, ReaderHitOutcome outcome) {
    std::size_t count = 0;
    for (const ReaderNote& note : notes) count += note.value == static_cast<std::int32_t>(outcome) ? 1 : 0;
    return count;
}

TEST_F(ReaderTraceRoute, RunsOfStandardLinesTakeTheModulesRouteAndEachLineIsReported) {
    const RunFile file = MakeRunFile();
    // The atoms are asked at a session's first reading; both come after it.
    static_cast<void>(Read(file.text, false));
    const Reading plain = Read(file.text, false);
    const Reading traced = Read(file.text, true);
    ASSERT_NE(plain.outcome.state, nullptr);
    ASSERT_NE(traced.outcome.state, nullptr);
    EXPECT_EQ(traced.outcome.hits, plain.outcome.hits);
    EXPECT_EQ(traced.outcome.entries, plain.outcome.entries);
    EXPECT_TRUE(SameRequests(traced.requests, plain.requests))
        << traced.requests.size() << " requests traced, " << plain.requests.size() << " by the module";

    // One note for each line, at its tag, in the file's order.
    ASSERT_EQ(traced.hitEnds.size(), file.tagOffsets.size());
    for (std::size_t k = 0; k < file.tagOffsets.size(); ++k) {
        EXPECT_EQ(traced.hitEnds[k].offset, file.tagOffsets[k]) << "line " << k;
    }
    EXPECT_EQ(CountOutcome(traced.hitEnds, ReaderHitOutcome::kAdded), plain.outcome.hits.size());
    EXPECT_EQ(CountOutcome(traced.hitEnds, ReaderHitOutcome::kAlreadyThere), file.repeated);
    EXPECT_EQ(CountOutcome(traced.hitEnds, ReaderHitOutcome::kOutOfRange), file.tooLarge);
    // A note carries its own line's values.
    for (const ReaderNote& note : traced.hitEnds) {
        if (note.value == static_cast<std::int32_t>(ReaderHitOutcome::kOutOfRange)) {
            EXPECT_EQ(note.position, 70000);
        }
    }
}

// Each request refused in turn: both readings ask for the same blocks and
// leave out the same hits, and the traced one names each hit left out.
TEST_F(ReaderTraceRoute, ARefusedRequestLeavesOutTheSameHitsInBothReadings) {
    const RunFile file = MakeRunFile();
    const Reading baseline = Read(file.text, false);
    ASSERT_NE(baseline.outcome.state, nullptr);
    const std::size_t requests = baseline.requests.size();
    ASSERT_GE(requests, 10u) << "pages and hit arrays that grow";
    std::size_t leftOut = 0;
    for (std::uint64_t k = 1; k <= requests; ++k) {
        SCOPED_TRACE("request " + std::to_string(k) + " refused");
        const Reading plain = Read(file.text, false, k);
        const Reading traced = Read(file.text, true, k);
        EXPECT_EQ(traced.outcome.handled, plain.outcome.handled);
        EXPECT_EQ(traced.outcome.hits, plain.outcome.hits);
        EXPECT_TRUE(SameRequests(traced.requests, plain.requests));
        if (plain.outcome.state == nullptr) continue;
        const std::size_t notStored = CountOutcome(traced.hitEnds, ReaderHitOutcome::kNotStored);
        EXPECT_EQ(CountOutcome(traced.hitEnds, ReaderHitOutcome::kAdded), plain.outcome.hits.size());
        leftOut += notStored;
    }
    EXPECT_GT(leftOut, 0u) << "no refusal left out a hit";
}

}  // namespace
}  // namespace lumiver::test
