// Boxes on a page as the reports give them: left, top, right, bottom in page
// points, y up from the page's bottom edge, to a hundredth of a point.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>

#include "orvanne/base.h"

namespace lumiver_view {

inline double Points(orvanne::Fixed value) {
    return std::round(static_cast<double>(value) / orvanne::kFixedOne * 100) / 100;
}

// [left, top, right, bottom] of a rectangle whose x0, y0 are its left and
// bottom and x1, y1 its right and top.
inline nlohmann::ordered_json BoxJson(const orvanne::FixedRect& box) {
    return nlohmann::ordered_json::array({Points(box.x0), Points(box.y1), Points(box.x1), Points(box.y0)});
}

}  // namespace lumiver_view
