#pragma once
// A run of equal values of a series is drawn as a horizontal line, which its first and last points
// draw whole: the points between change nothing in the picture and cost time at every redraw (a
// temperature or a state of charge stays put for minutes).

#include <vector>

#include "trends/trends_model.h"

namespace bms::trends {

// The points of `series` (time order) less those inside a run of three or more equal values.
std::vector<SeriesPoint> withoutFlatRunInsides(const std::vector<SeriesPoint>& series);

} // namespace bms::trends
