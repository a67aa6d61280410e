/*
 * Tries steps of 1, 2 and 5 times ever larger powers of ten, and returns the first one whose
 * rounded-out span fits in maxIntervals.
 */
#include "trends/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace bms::trends {

int AxisTicks::count() const { return static_cast<int>(std::lround((max - min) / step)) + 1; }

AxisTicks roundTicks(double low, double high, int maxIntervals) {
  if (!std::isfinite(low) || !std::isfinite(high)) return {};
  if (high < low) std::swap(low, high);
  maxIntervals = std::max(1, maxIntervals);
  const auto span = [&](double step) {
    AxisTicks t{std::floor(low / step) * step, std::ceil(high / step) * step, step};
    if (t.max <= t.min) t.max = t.min + step; // a flat line still gets an axis of one step
    return t;
  };
  // The search starts at the decade of the range per interval, never below 1. Example: for 3..47
  // with five intervals, steps 1, 2 and 5 need 44, 23 and 10 intervals, so step 10 wins with 0..50
  // in five.
  for (double decade = std::pow(10.0, std::max(0.0, std::floor(std::log10(std::max(1.0, (high - low) / maxIntervals)))));;
       decade *= 10) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const AxisTicks t = span(factor * decade);
      if (t.count() - 1 <= maxIntervals) return t;
    }
  }
}

} // namespace bms::trends
