// The highlight file reader and the open-parameter handler behind it.
//
// The viewer hands the handler the value of an "orvakiv" or "xml" open
// parameter when it opens a document. The reader copies the value (as far
// as its reading needs: runs of standard hit lines are read in the value
// itself), takes it apart into words with the tokenizer, collects the hits
// in a list, settles unit, colour, scrolling and word-finder version, and
// has the display show the hits on the document view. Everything it
// allocates is freed before it returns or before a failure it lets through
// leaves it.
#pragma once

#include <cstdint>

#include "boundary/viewer.h"
#include "hlfile/text.h"  // the text helpers the reader is built on

namespace lumiver {

// The two open-parameter keys the handler takes; both carry the same format.
inline constexpr char kParamKeyOrvakiv[] = "orvakiv";
inline constexpr char kParamKeyXml[] = "xml";

// The sizes of the buffers the question's strings (LUMIVER_STRING_QUESTION*
// of the resource list) are loaded into, when the viewer cannot make the
// word finder a file names.
inline constexpr std::uint16_t kButtonTextSize = 20;
inline constexpr std::uint16_t kQuestionTextSize = 256;
// The kind of alert the question is.
inline constexpr std::uint32_t kAlertQuestion = 2;

// What the viewer calls for a document opened with an open parameter. 1 when
// key is one of the two and a view is given (the value is read when there is
// one); 0 otherwise, with nothing read. A failure the reader lets through
// passes on to the viewer instead.
Bool16 ORVANNE_CALL HighlightParamHandler(Atom key, const char* text, std::uint32_t length,
                                          DocView view);

// Reads the length bytes of text (a NUL among them ends the text early) and
// sets its hits on view. 1 when highlights were set; 0 when the file shows
// nothing, leaving the view's highlighting as it was. A failure raised while
// the hits are shown or the toolbar is brought up to date, or by any viewer
// call outside the reader's own frames, passes on to the caller after the
// reader has freed what it allocated.
Bool16 HighlightFileRead(DocView view, const char* text, std::uint32_t length);

}  // namespace lumiver
