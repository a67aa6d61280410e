#pragma once
// Thins a long run of points for a picture of a given number of pixel columns: of each column's
// points only those that hold the lowest or the highest value of a series stay, in time order, so
// a day of a module polled at line speed (100,000 points and more) is drawn from a few thousand
// and its spikes stay visible. A range with no more than kKeepAllPerColumn points a column on
// average is kept whole: thinning it would save nothing worth having. Runs on the history thread as
// the rows are read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "trends/trend_point.h"

namespace bms::trends {

class ColumnDecimation {
public:
  static constexpr std::size_t kKeepAllPerColumn = 4;

  // The range [from, to] (local seconds) split into `columns` equal columns (at least one).
  ColumnDecimation(std::int64_t from, std::int64_t to, std::size_t columns);

  // The next point, in time order; points outside the range are left out.
  void add(const TrendPoint& point);
  // The points kept, oldest first; the decimation starts empty again.
  std::vector<TrendPoint> take();

private:
  std::size_t columnOf(std::int64_t time) const;
  void thin(const TrendPoint& point);
  void closeColumn();

  std::int64_t from_, to_;
  std::size_t columns_;
  std::optional<std::size_t> column_; // of the points gathered
  // The column's points that hold a lowest or a highest value, by series: [2 * series] lowest,
  // [2 * series + 1] highest.
  std::array<std::optional<TrendPoint>, 2 * kTrendSeries.size()> extremes_{};
  std::vector<TrendPoint> kept_;
  std::vector<TrendPoint> all_; // every point, while there are few
  bool thinning_ = false;
};

} // namespace bms::trends
