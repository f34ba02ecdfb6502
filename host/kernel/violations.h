// Misuses of the boundary the reference viewer noticed (unbalanced frames,
// frees of unknown blocks, unknown handles, ...), one line each. Every part
// that checks its callers is given this list when it is made.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvhost {

class Violations {
public:
    void note(std::string what) { lines_.push_back(std::move(what)); }
    const std::vector<std::string>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace orvhost
