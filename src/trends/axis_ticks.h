#pragma once
// Round ticks for a value axis of whole units (mV, mA, %, degrees): a step of 1, 2 or 5 times a
// power of ten, and ends on multiples of it, so that every tick reads as a round number.

namespace bms::trends {

struct AxisTicks {
  double min = 0;
  double max = 1;
  double step = 1;
  int count() const; // ticks from min to max, both ends included
  bool operator==(const AxisTicks&) const = default;
};

// The smallest such step that spans [low, high] in at most `maxIntervals` steps (never below 1).
AxisTicks roundTicks(double low, double high, int maxIntervals = 5);

} // namespace bms::trends
