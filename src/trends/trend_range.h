#pragma once
// The time range the trends page shows: the last hour, 8 hours or 24 hours, which the user may zoom
// into (mouse wheel) and pan (drag). The range never leaves the chosen span before now. While its
// right end is at now it follows the clock; panned back into the past it stays where it was put.

#include <cstdint>

namespace bms::trends {

enum class TrendSpan { Hour1, Hours8, Hours24 };
std::int64_t spanSeconds(TrendSpan span);

struct TimeRange {
  std::int64_t from = 0;
  std::int64_t to = 0;
  bool operator==(const TimeRange&) const = default;
};

// The first view of a span fits the data it has: from the first point (`first`) to the range's end
// rounded up to a round time (a step of 5 s, 10 s, 15 s, 30 s, 1, 2, 5, 10, 15 or 30 minutes, at
// most a tenth of the width), at least kMinWidth wide; `range` itself once that would be as wide.
// The end so moves on in steps: new points land inside an axis that stays put meanwhile.
TimeRange fitToData(TimeRange range, std::int64_t first);

class TrendRange {
public:
  static constexpr std::int64_t kMinWidth = 60; // seconds: zooming in stops here

  // A new span shows all of it, following the clock.
  void setSpan(TrendSpan span);
  TrendSpan span() const { return span_; }

  // The range shown at `now`.
  TimeRange shown(std::int64_t now) const;
  bool zoomed() const { return width_ < spanSeconds(span_); }
  bool following() const { return following_; }

  // Scales the width by `factor` (below 1 zooms in) keeping the time `anchor` where it is on the axis.
  void zoom(double factor, std::int64_t anchor, std::int64_t now);
  // Moves the range by `seconds` (negative: into the past).
  void pan(std::int64_t seconds, std::int64_t now);
  // The whole span again, following the clock.
  void reset() { setSpan(span_); }

private:
  void place(std::int64_t from, std::int64_t now);

  TrendSpan span_ = TrendSpan::Hour1;
  std::int64_t width_ = 3600;
  bool following_ = true;
  std::int64_t end_ = 0; // the right end while not following
};

} // namespace bms::trends
