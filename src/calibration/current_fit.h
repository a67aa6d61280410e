#pragma once
// Least-squares lines through current reference points (x sampled by the module, y measured, mA).

#include <optional>
#include <span>
#include <vector>

namespace bms::calibration {

struct Point {
  double x = 0;
  double y = 0;
};

struct Line {
  double k = 0;
  double b = 0;
  // Largest |y − (k·x + b)| over the points the line was fitted through, in mA.
  double largestDeviation = 0;
};

// No point: nothing. One point: k = y / x, b = 0. Two or more: the ordinary least-squares line,
// nothing when D = Sx² − n·Sxx is 0.
std::optional<Line> fitLine(std::span<const Point> points);

struct TwoStageFit {
  Line main;                  // K and B: through all points
  std::optional<Line> second; // SK and SB: through the first points; none for a single point
};

// The fit of the six-point layout. With n used points, stage 1 (SK, SB) goes through the first
// min(3, n − 1) points and stage 2 (K, B) through all n; with six points that is points 1-3 and
// 1-6. A single point gives K = y / x, B = 0 and no second line. Fails when there is no point or
// either stage has D = 0.
std::optional<TwoStageFit> fitTwoStage(std::span<const Point> points);

// Largest |y − (k·x + b)| over `points`.
double largestDeviation(std::span<const Point> points, double k, double b);

} // namespace bms::calibration
