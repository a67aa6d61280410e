// A series drawn without the points inside its runs of equal values: the same line from fewer points.

#include <gtest/gtest.h>

#include "trends/flat_runs.h"

namespace bms::trends {
namespace {

std::vector<SeriesPoint> series(const std::vector<std::int32_t>& values) {
  std::vector<SeriesPoint> out;
  for (std::size_t i = 0; i < values.size(); ++i) out.push_back({static_cast<std::int64_t>(10 * i), values[i]});
  return out;
}

std::vector<std::int64_t> timesOf(const std::vector<SeriesPoint>& points) {
  std::vector<std::int64_t> times;
  for (const SeriesPoint& p : points) times.push_back(p.time);
  return times;
}

TEST(FlatRuns, ARunKeepsItsEndsAndEveryChangeStays) {
  struct Case {
    std::vector<std::int32_t> values;
    std::vector<std::int64_t> kept; // times
  };
  const Case cases[] = {
      {{}, {}},
      {{5}, {0}},
      {{5, 5}, {0, 10}},
      {{5, 5, 5}, {0, 20}},
      {{5, 5, 5, 5, 7}, {0, 30, 40}},              // the run's last point, then the step up
      {{7, 5, 5, 5, 5}, {0, 10, 40}},
      {{5, 6, 5, 6}, {0, 10, 20, 30}},             // no run: all stay
      {{5, 5, 9, 5, 5, 5}, {0, 10, 20, 30, 50}},   // a spike between two runs stays
      {{1, 2, 3, 4}, {0, 10, 20, 30}},             // a slope is no run
  };
  for (const Case& c : cases) {
    const auto kept = withoutFlatRunInsides(series(c.values));
    EXPECT_EQ(timesOf(kept), c.kept) << ::testing::PrintToString(c.values);
    // Whatever goes, the line through what stays passes through every point left out.
    for (const SeriesPoint& p : series(c.values)) {
      auto after = std::lower_bound(kept.begin(), kept.end(), p.time,
                                    [](const SeriesPoint& k, std::int64_t t) { return k.time < t; });
      ASSERT_NE(after, kept.end());
      if (after->time == p.time) continue;
      ASSERT_NE(after, kept.begin());
      EXPECT_EQ(std::prev(after)->value, p.value);
      EXPECT_EQ(after->value, p.value);
    }
  }
}

} // namespace
} // namespace bms::trends
