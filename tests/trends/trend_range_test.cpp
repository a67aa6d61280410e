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

// The whole span fitted to young data: from the first point to the end rounded up to a round step
// of at most a tenth of the width, so that the axis stays put for a while as points come.
TEST(TrendRange, FitToDataEndsAtARoundTimeAFewStepsAhead) {
  constexpr std::int64_t kRound = 3600 * 1000; // a multiple of every step
  struct Case {
    std::int64_t now, first;
    TimeRange fitted;
  };
  const Case cases[] = {
      {kRound, kRound - 10, {kRound - 60, kRound}},              // the least width, already at a step
      {kRound + 1, kRound - 10, {kRound + 5 - 60, kRound + 5}},  // a minute: steps of 5 s
      {kRound + 4, kRound - 10, {kRound + 5 - 60, kRound + 5}},  // the same axis for the next seconds
      {kRound + 1, kRound - 300, {kRound - 300, kRound + 30}},   // 5 minutes: 30 s
      {kRound + 61, kRound - 1200, {kRound - 1200, kRound + 120}}, // 21 minutes: 2 minutes
      {kRound + 1, kRound - 3000, {kRound - 3000, kRound + 300}}, // 50 minutes: 5 minutes
      {kRound + 1, kRound - 3400, {kRound + 1 - 3600, kRound + 1}}, // the step would reach past the span
      {kRound + 1, kRound - 3599, {kRound + 1 - 3600, kRound + 1}},
  };
  for (const Case& c : cases) {
    const TimeRange span{c.now - 3600, c.now};
    const TimeRange fitted = fitToData(span, c.first);
    EXPECT_EQ(fitted, c.fitted) << c.now - kRound << " " << c.first - kRound;
    EXPECT_GE(fitted.to, c.now);
    EXPECT_LE(10 * (fitted.to - c.now), std::max<std::int64_t>(60, c.now - c.first)) << "at most a tenth empty";
  }
}

} // namespace
} // namespace bms::trends
