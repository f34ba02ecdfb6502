// The fenced blocks of a Markdown document, for the tests that run the
// examples of the project's docs so that the docs cannot go stale.
#pragma once

#include <string>
#include <vector>

namespace pdf_test {

struct FencedBlock {
    std::string info;  // the word after the opening fence ("sh", "highlight-file"), or empty
    std::string body;  // the lines between the fences, each ending in a line feed
    int line = 0;      // the line of the opening fence, from 1
};

// The blocks fenced with ``` lines, in document order.
std::vector<FencedBlock> FencedBlocks(const std::string& markdown);

// The blocks of one info word.
std::vector<FencedBlock> FencedBlocks(const std::string& markdown, const std::string& info);

// A block's lines, without their line feeds.
std::vector<std::string> Lines(const std::string& body);

}  // namespace pdf_test
