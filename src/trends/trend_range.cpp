/*
 * Works out the time range the trends page shows: shown derives it at each call from the span, the
 * width and, when not following, the stored right end; place clamps a start into the span and
 * decides whether to follow; zoom and pan both go through shown and place.
 */
#include "trends/trend_range.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bms::trends {

std::int64_t spanSeconds(TrendSpan span) {
  switch (span) {
  case TrendSpan::Hour1: return 3600;
  case TrendSpan::Hours8: return 8 * 3600;
  case TrendSpan::Hours24: return 24 * 3600;
  }
  // Only for a value outside the enum: falls back to an hour.
  return 3600;
}

void TrendRange::setSpan(TrendSpan span) {
  span_ = span;
  width_ = spanSeconds(span);
  following_ = true;
  end_ = 0;
}

TimeRange TrendRange::shown(std::int64_t now) const {
  if (following_) return {now - width_, now};
  // The span slides on with the clock; a range left behind slides with its start.
  const std::int64_t from = std::max(end_ - width_, now - spanSeconds(span_));
  const std::int64_t to = std::min(from + width_, now);
  return {to - width_, to};
}

void TrendRange::place(std::int64_t from, std::int64_t now) {
  const std::int64_t earliest = now - spanSeconds(span_);
  from = std::clamp(from, earliest, now - width_);
  following_ = from + width_ >= now;
  end_ = from + width_;
}

void TrendRange::zoom(double factor, std::int64_t anchor, std::int64_t now) {
  // The negated test also rejects NaN. Example: width 3600, factor 0.5, anchor 900 s after the
  // start: share 0.25, new width 1800, from = anchor - 450.
  if (!(factor > 0)) return;
  const TimeRange before = shown(now);
  anchor = std::clamp(anchor, before.from, before.to);
  const double share = static_cast<double>(anchor - before.from) / static_cast<double>(width_);
  const auto scaled = static_cast<std::int64_t>(std::llround(static_cast<double>(width_) * factor));
  width_ = std::clamp(scaled, std::min(kMinWidth, spanSeconds(span_)), spanSeconds(span_));
  const auto from = anchor - static_cast<std::int64_t>(std::llround(share * static_cast<double>(width_)));
  // A range still at now goes on following it when zoomed about a point at now.
  if (following_ && anchor >= before.to) return;
  place(from, now);
}

void TrendRange::pan(std::int64_t seconds, std::int64_t now) { place(shown(now).from + seconds, now); }

TimeRange fitToData(TimeRange range, std::int64_t first) {
  constexpr std::array<std::int64_t, 10> kSteps = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
  const std::int64_t width = std::max(range.to - first, TrendRange::kMinWidth);
  std::int64_t step = kSteps.front();
  // The largest step whose tenth fits the width, else 5 s: to 1000 with first 100 gives width 900,
  // step 60, end 1020.
  for (std::int64_t s : kSteps)
    if (10 * s <= width) step = s;
  // Local seconds are positive: a division rounds down.
  const std::int64_t end = (range.to + step - 1) / step * step;
  const std::int64_t from = std::min(first, end - TrendRange::kMinWidth);
  if (end - from >= range.to - range.from) return range;
  return {from, end};
}

} // namespace bms::trends
