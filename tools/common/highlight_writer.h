// The highlight file for hits found in a document, written in the form the
// search tools recommend: one `<loc pg=N pos=N len=N />` a line, in the order
// given, under a `<Body>` that names the unit, the colour and scrolling when
// set, and the word finder's version 2. `lumiver-view find` and
// `lumiver-search highlights` both write through here, so the same hits give
// the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool_entry.h"  // the format's vocabulary
#include "host/pdf/phrase_search.h"

namespace lumiver_tools {

// The format keeps a position in 16 bits and reads all ones as no position;
// a length is 16 bits too.
inline constexpr std::uint32_t kLastPosition = lumiver::kLastPosition;
inline constexpr std::uint32_t kLongestLength = lumiver::kLastLength;

struct HighlightFileForm {
    bool words = false;  // the unit: words, or characters
    std::string color;   // six hexadecimal digits, or empty for the viewer's default
    std::string mode;    // "active" to scroll the first hits into view, or empty
};

struct WrittenHighlights {
    std::string text;
    std::size_t hits = 0;     // written
    std::size_t pages = 0;    // with a hit written
    std::size_t leftOut = 0;  // beyond what the format can name
};

WrittenHighlights WriteHighlightFile(const std::vector<orvhost::PhraseHit>& hits, const HighlightFileForm& form);

// The file as the viewer is handed it as an open parameter: "KEY=VALUE" on
// one line (the format reads a line break and a space alike).
std::string AsOpenParameter(const std::string& key, std::string file);

}  // namespace lumiver_tools
