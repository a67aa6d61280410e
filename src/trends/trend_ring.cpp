/*
 * A fixed vector used circularly; a push into a full ring overwrites the oldest point and counts
 * it dropped.
 */
#include "trends/trend_ring.h"

#include <algorithm>

namespace bms::trends {

// At least one slot, so the modulo never divides by zero.
TrendRing::TrendRing(std::size_t capacity) : points_(std::max<std::size_t>(capacity, 1)) {}

void TrendRing::push(const TrendPoint& point) {
  if (size_ < points_.size()) {
    points_[(start_ + size_) % points_.size()] = point;
    ++size_;
    return;
  }
  points_[start_] = point;
  ++dropped_;
  start_ = (start_ + 1) % points_.size();
}

void TrendRing::clear() {
  start_ = 0;
  size_ = 0;
}

} // namespace bms::trends
