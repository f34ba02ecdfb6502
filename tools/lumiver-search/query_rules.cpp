// The query rules the verbs' help repeats.

#include "verbs.h"

namespace lumiver_search {

const char kQueryRules[] =
    "How a query is read:\n"
    "  - Words, separated by spaces, and phrases in double quotes (\"search hits\"); a document\n"
    "    matches when every word and every phrase occurs in it, on any of its pages.\n"
    "  - Each word and phrase is matched by the rules of lumiver-view find (lumiver-view find\n"
    "    --help): whole words unless --substring, Unicode NFKC with case folding, punctuation at\n"
    "    words' ends left out, a word hyphenated at a line's end joined again.\n"
    "  - Everything typed is text to find: OR, NEAR(, *, -, :, ^ and a quote without its\n"
    "    partner are parts of words, never operators.\n"
    "  - A query without words (empty, or only quotes and spaces) is refused.\n";

}  // namespace lumiver_search
