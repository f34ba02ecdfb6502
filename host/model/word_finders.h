// The word finders the document model makes. A document makes finders of the
// versions it was given and no others; for another version the model gives
// null or, when a test asks for it, raises. Every finder is counted, so a test
// sees each one destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/kernel/violations.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

class OpenDocument;

struct WordFinderRecord {
    Document document;
    std::uint32_t version;
    bool destroyed = false;
};

class WordFinders {
public:
    explicit WordFinders(Violations& violations) : violations_(violations) {}

    enum class Refusal { kNull, kRaise };
    // What asking for a version the document cannot make does.
    void setRefusal(Refusal refusal) { refusal_ = refusal; }

    // The entries' work, returning the code to raise (0 for none). A finder
    // the model does not know, or one destroyed already, is a violation.
    ErrorCode make(OpenDocument& document, std::uint32_t version, WordFinder* out);
    ErrorCode destroy(WordFinder finder);

    // Every finder made, in order, and how many are not destroyed yet.
    const std::vector<WordFinderRecord>& made() const { return made_; }
    std::size_t live() const;

private:
    Violations& violations_;
    Refusal refusal_ = Refusal::kNull;
    // A finder's handle is its index in made_ plus one.
    std::vector<WordFinderRecord> made_;
};

}  // namespace orvhost
