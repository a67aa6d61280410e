/*
 * gapSeconds derives the threshold from the positive intervals between points. gaps turns each
 * longer interval into a range. splitAtGaps walks a series and those ranges together, both in time
 * order, to cut the series into pieces that are drawn separately.
 */
#include "trends/trend_gaps.h"

#include <algorithm>

namespace bms::trends {

std::int64_t gapSeconds(const std::vector<TrendPoint>& points) {
  std::vector<std::int64_t> steps;
  steps.reserve(points.size());
  for (std::size_t i = 1; i < points.size(); ++i)
    if (const std::int64_t step = points[i].time - points[i - 1].time; step > 0) steps.push_back(step);
  // Fewer than two points with distinct times give the minimum.
  if (steps.empty()) return kMinGapSeconds;
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  // Example: intervals 1, 1, 2 and 60 give the median steps[2] = 2. Three times that is 6, so the
  // minimum of 10 wins, and only intervals over 10 seconds are gaps.
  return std::max(kMinGapSeconds, 3 * *middle);
}

std::vector<TimeRange> gaps(const std::vector<TrendPoint>& points, std::int64_t gap) {
  std::vector<TimeRange> out;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].time - points[i - 1].time > gap) out.push_back({points[i - 1].time, points[i].time});
  return out;
}

std::vector<std::vector<SeriesPoint>> splitAtGaps(const std::vector<SeriesPoint>& series,
                                                  const std::vector<TimeRange>& gaps) {
  std::vector<std::vector<SeriesPoint>> pieces;
  auto gap = gaps.begin();
  for (const SeriesPoint& p : series) {
    bool crossed = false;
    // A point at or past a gap's far end begins a new piece once the piece holds a point before it.
    while (gap != gaps.end() && p.time >= gap->to) {
      crossed = true;
      ++gap;
    }
    if (pieces.empty() || (crossed && !pieces.back().empty())) pieces.emplace_back();
    pieces.back().push_back(p);
  }
  return pieces;
}

} // namespace bms::trends
