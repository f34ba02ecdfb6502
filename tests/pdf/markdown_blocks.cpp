/*
 * Collects fenced blocks in one pass over the lines, with a flag for being inside one; the
 * filtered form and the line splitter build on that result.
 */
#include "markdown_blocks.h"

#include <sstream>

namespace pdf_test {

std::vector<FencedBlock> FencedBlocks(const std::string& markdown) {
    std::vector<FencedBlock> blocks;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    bool inside = false;
    while (std::getline(in, line)) {
        ++number;
        // Backticks count only at the very start of a line; inside a block such a line closes it,
        // whatever follows them.
        if (line.rfind("```", 0) == 0) {
            if (inside) {
                inside = false;
                continue;
            }
            inside = true;
            FencedBlock block;
            block.info = line.substr(3);
            const std::size_t space = block.info.find(' ');
            if (space != std::string::npos) block.info.resize(space);
            block.line = number;
            // Stored at the opening fence, so a block never closed is still returned, with the
            // lines up to the end.
            blocks.push_back(block);
            continue;
        }
        if (inside) blocks.back().body += line + "\n";
    }
    return blocks;
}

std::vector<FencedBlock> FencedBlocks(const std::string& markdown, const std::string& info) {
    std::vector<FencedBlock> chosen;
    for (const FencedBlock& block : FencedBlocks(markdown)) {
        if (block.info == info) chosen.push_back(block);
    }
    return chosen;
}

// An empty body gives no lines; blank lines are kept.
std::vector<std::string> Lines(const std::string& body) {
    std::vector<std::string> lines;
    std::istringstream in(body);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace pdf_test
