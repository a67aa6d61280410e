#pragma once
// Where a module's trace must not be joined: between two records further apart than three of its
// usual intervals (at least kMinGapSeconds), the window was closed, the line was down or the module
// did not answer. A line across such a gap would show values nobody measured.

#include <cstdint>
#include <vector>

#include "trends/trend_point.h"
#include "trends/trends_model.h"

namespace bms::trends {

inline constexpr std::int64_t kMinGapSeconds = 10;

// The shortest time between two records that counts as a gap: three times the median interval of
// `points` (oldest first), and at least kMinGapSeconds.
std::int64_t gapSeconds(const std::vector<TrendPoint>& points);

// The times after which a gap begins: each point followed by the next only after more than `gap`.
std::vector<TimeRange> gaps(const std::vector<TrendPoint>& points, std::int64_t gap);

// A series cut into the pieces that lie between gaps; each piece is drawn as a line of its own.
std::vector<std::vector<SeriesPoint>> splitAtGaps(const std::vector<SeriesPoint>& series,
                                                  const std::vector<TimeRange>& gaps);

} // namespace bms::trends
