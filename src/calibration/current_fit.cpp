/*
 * Fits straight lines to current reference points by ordinary least squares and measures how far
 * the points stray from a line. fitTwoStage runs fitLine twice, over all points and over a leading
 * subset, and fails when either run does.
 */
#include "calibration/current_fit.h"

#include <algorithm>
#include <cmath>

namespace bms::calibration {

double largestDeviation(std::span<const Point> points, double k, double b) {
  double largest = 0;
  for (const Point& p : points) largest = std::max(largest, std::fabs(p.y - (k * p.x + b)));
  return largest;
}

std::optional<Line> fitLine(std::span<const Point> points) {
  const auto n = static_cast<double>(points.size());
  if (points.empty()) return std::nullopt;
  Line line;
  if (points.size() == 1) {
    line.k = points[0].y / points[0].x;
    line.b = 0;
  } else {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Point& p : points) {
      sx += p.x;
      sy += p.y;
      sxx += p.x * p.x;
      sxy += p.x * p.y;
    }
    // D is −n times the spread of x, so it is 0 when every x is equal. For example, (1,2),(2,4)
    // gives D = 9 − 10 = −1, k = (18 − 20)/−1 = 2 and b = (6 − 2·3)/2 = 0.
    const double d = sx * sx - n * sxx;
    if (d == 0) return std::nullopt;
    line.k = (sx * sy - n * sxy) / d;
    line.b = (sy - line.k * sx) / n;
  }
  line.largestDeviation = largestDeviation(points, line.k, line.b);
  return line;
}

std::optional<TwoStageFit> fitTwoStage(std::span<const Point> points) {
  if (points.empty()) return std::nullopt;
  const auto main = fitLine(points);
  if (!main) return std::nullopt;
  TwoStageFit fit{*main, std::nullopt};
  if (points.size() == 1) return fit;
  // Two points give a one-point first stage, so its line is y/x through the origin.
  const std::size_t firstStage = std::min<std::size_t>(3, points.size() - 1);
  const auto second = fitLine(points.first(firstStage));
  if (!second) return std::nullopt;
  fit.second = *second;
  return fit;
}

} // namespace bms::calibration
