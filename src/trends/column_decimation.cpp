/*
 * Keeps every in-range point until there are more than kKeepAllPerColumn per column on average. It
 * then replays them into per-column thinning, where each point updates the lowest and highest
 * holder of every series for its column. Moving into another column flushes those holders into the
 * kept list. take ends the run and hands back whichever list is active.
 */
#include "trends/column_decimation.h"

#include <algorithm>
#include <utility>

namespace bms::trends {

ColumnDecimation::ColumnDecimation(std::int64_t from, std::int64_t to, std::size_t columns)
    : from_(from), to_(std::max(from, to)), columns_(std::max<std::size_t>(columns, 1)) {}

std::size_t ColumnDecimation::columnOf(std::int64_t time) const {
  const auto width = static_cast<double>(to_ - from_ + 1);
  // Maps time linearly onto the columns. With from 0, to 99 and 4 columns, time 50 gives 50 * 4 /
  // 100 = 2; the min keeps `to` itself in the last column.
  const auto column = static_cast<std::size_t>(static_cast<double>(time - from_) * static_cast<double>(columns_) / width);
  return std::min(column, columns_ - 1);
}

void ColumnDecimation::add(const TrendPoint& point) {
  if (point.time < from_ || point.time > to_) return;
  if (thinning_) {
    thin(point);
    return;
  }
  all_.push_back(point);
  if (all_.size() <= kKeepAllPerColumn * columns_) return;
  thinning_ = true;
  for (const TrendPoint& p : all_) thin(p);
  all_.clear();
  all_.shrink_to_fit();
}

void ColumnDecimation::thin(const TrendPoint& point) {
  const std::size_t column = columnOf(point.time);
  // Depends on time order. A point that falls back into an earlier column closes the current one
  // and starts a second set for that column.
  if (column_ != column) {
    closeColumn();
    column_ = column;
  }
  for (std::size_t s = 0; s < kTrendSeries.size(); ++s) {
    const auto v = value(point, kTrendSeries[s]);
    if (!v) continue;
    auto& low = extremes_[2 * s];
    auto& high = extremes_[2 * s + 1];
    if (!low || *v < *value(*low, kTrendSeries[s])) low = point;
    if (!high || *v > *value(*high, kTrendSeries[s])) high = point;
  }
}

void ColumnDecimation::closeColumn() {
  std::vector<TrendPoint> points;
  for (auto& e : extremes_) {
    if (e) points.push_back(*e);
    e.reset();
  }
  // One point may hold several extremes: kept once, in time order.
  std::sort(points.begin(), points.end(), [](const TrendPoint& a, const TrendPoint& b) { return a.time < b.time; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  kept_.insert(kept_.end(), points.begin(), points.end());
}

std::vector<TrendPoint> ColumnDecimation::take() {
  if (!thinning_) return std::exchange(all_, {});
  thinning_ = false;
  closeColumn();
  column_.reset();
  return std::exchange(kept_, {});
}

} // namespace bms::trends
