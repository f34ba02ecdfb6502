// What became of every tag of a highlight file, told from the decisions the
// plug-in's own reader reported while it read the file (src/hlfile/
// reader_trace.h), each hit then checked against the document. The fates are
// described in docs/explain.md.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hlfile/reader_trace.h"

namespace lumiver_view {

struct ExplainedHit {
    std::int32_t page = 0;
    std::int32_t position = 0;
    std::int32_t length = 0;
};

struct ExplainedTag {
    std::uint32_t offset = 0;  // of the tag's own word in the file
    std::uint32_t line = 0, column = 0;  // from 1; the column counts bytes
    std::string text;                    // the tag as written, cut to a readable width
    std::string fate;
    std::string detail;
    // For a fate about a value (not-a-number, waiting), the fate of the hit
    // that followed; else empty.
    std::string then;
    std::optional<ExplainedHit> hit;  // the hit the tag added to the list
};

// A page of the document as the positions count: its words and characters.
struct PageCounts {
    std::uint32_t words = 0;
    std::uint32_t characters = 0;
};

struct Explanation {
    std::vector<ExplainedTag> tags;  // in file order
    std::map<std::string, std::size_t> fates;  // how many tags have each fate
    bool characters = false;  // the hits count characters
    bool shown = false;       // the reader had the display set highlights
    std::string endFate;      // why nothing was shown ("" when shown)
    std::string endDetail;
    std::size_t hitsAdded = 0;
    // Tags of a fate other than hit, read and shown, or nothing shown.
    bool faultFound() const;
};

// The explanation of `text` from the notes its reading gave, against a
// document of `pages`.
Explanation Explain(const std::string& text, const std::vector<lumiver::ReaderNote>& notes,
                    const std::vector<PageCounts>& pages);

// Whether a fate is what a well-made file gives (hit, read, shown, file-end).
bool IsFineFate(const std::string& fate);

}  // namespace lumiver_view
