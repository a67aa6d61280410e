#pragma once
// The recent points of one module in a ring of fixed size: the oldest point goes when a new one
// comes into a full ring, so the memory a module takes is bounded however long the window runs.

#include <cstddef>
#include <vector>

#include "trends/trend_point.h"

namespace bms::trends {

class TrendRing {
public:
  explicit TrendRing(std::size_t capacity);

  void push(const TrendPoint& point);
  void clear();

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return points_.size(); }
  bool empty() const { return size_ == 0; }
  // Points that made room for newer ones since the ring was made.
  std::size_t dropped() const { return dropped_; }
  // Point i, 0 = the oldest kept.
  const TrendPoint& at(std::size_t i) const { return points_[(start_ + i) % points_.size()]; }
  const TrendPoint& oldest() const { return at(0); }
  const TrendPoint& newest() const { return at(size_ - 1); }

private:
  std::vector<TrendPoint> points_;
  std::size_t start_ = 0;
  std::size_t size_ = 0;
  std::size_t dropped_ = 0;
};

} // namespace bms::trends
