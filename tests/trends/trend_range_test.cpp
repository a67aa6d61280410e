// The shown time range: the span, zooming about a time, panning, never beyond the span before now.

#include <gtest/gtest.h>

#include "trends/trend_range.h"

namespace bms::trends {
namespace {

constexpr std::int64_t kNow = 100'000;

TEST(TrendRange, FollowsTheClockOverTheWholeSpan) {
  TrendRange r;
  EXPECT_EQ(r.shown(kNow), (TimeRange{kNow - 3600, kNow}));
  r.setSpan(TrendSpan::Hours24);
  EXPECT_EQ(r.shown(kNow + 5), (TimeRange{kNow + 5 - 86400, kNow + 5}));
  EXPECT_FALSE(r.zoomed());
}

TEST(TrendRange, ZoomKeepsTheTimeUnderThePointerInPlace) {
  TrendRange r;
  r.zoom(0.5, kNow - 1800, kNow); // the middle
  EXPECT_EQ(r.shown(kNow), (TimeRange{kNow - 2700, kNow - 900}));
  EXPECT_TRUE(r.zoomed());
  EXPECT_FALSE(r.following());
  // Left behind in the past, it stays there as the clock goes on.
  EXPECT_EQ(r.shown(kNow + 100), (TimeRange{kNow - 2700, kNow - 900}));

  r.zoom(0.0001, kNow - 1800, kNow);
  EXPECT_EQ(r.shown(kNow).to - r.shown(kNow).from, TrendRange::kMinWidth);
  r.zoom(1000, kNow - 1800, kNow); // out beyond the span: the whole span, following again
  EXPECT_EQ(r.shown(kNow), (TimeRange{kNow - 3600, kNow}));
  EXPECT_TRUE(r.following());
}

TEST(TrendRange, ZoomAboutNowKeepsFollowingTheClock) {
  TrendRange r;
  r.zoom(0.25, kNow, kNow);
  EXPECT_TRUE(r.following());
  EXPECT_EQ(r.shown(kNow + 30), (TimeRange{kNow + 30 - 900, kNow + 30}));
}

TEST(TrendRange, PanStopsAtTheEndsOfTheSpan) {
  TrendRange r;
  r.zoom(0.5, kNow - 1800, kNow);
  r.pan(-600, kNow);
  EXPECT_EQ(r.shown(kNow), (TimeRange{kNow - 3300, kNow - 1500}));
  r.pan(-10'000, kNow);
  EXPECT_EQ(r.shown(kNow), (TimeRange{kNow - 3600, kNow - 1800}));
  r.pan(+10'000, kNow); // up to now: follows the clock again
  EXPECT_EQ(r.shown(kNow), (TimeRange{kNow - 1800, kNow}));
  EXPECT_TRUE(r.following());
  // A range left at the span's start slides on with it.
  r.pan(-10'000, kNow);
  EXPECT_EQ(r.shown(kNow + 60), (TimeRange{kNow + 60 - 3600, kNow + 60 - 1800}));
  r.reset();
  EXPECT_FALSE(r.zoomed());
}

} // namespace
} // namespace bms::trends
