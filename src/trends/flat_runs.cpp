/*
 * Keeps the first and last points and each point that differs from either neighbour. For values
 * 5,5,5,5,6 the output is 5,5,6.
 */
#include "trends/flat_runs.h"

namespace bms::trends {

std::vector<SeriesPoint> withoutFlatRunInsides(const std::vector<SeriesPoint>& series) {
  std::vector<SeriesPoint> out;
  out.reserve(series.size());
  for (std::size_t i = 0; i < series.size(); ++i) {
    const bool inside = i > 0 && i + 1 < series.size() && series[i - 1].value == series[i].value &&
                        series[i + 1].value == series[i].value;
    if (!inside) out.push_back(series[i]);
  }
  return out;
}

} // namespace bms::trends
