// The trends of the modules without a window: record times as numbers, rings of fixed size, the
// history asked for and merged with the ring, series thinned for a chart, the CSV text.

#include <gtest/gtest.h>

#include <algorithm>

#include "telemetry/cell_bars.h"
#include "trends/column_decimation.h"
#include "trends/local_time.h"
#include "trends/trend_gaps.h"
#include "trends/trends_model.h"

namespace bms::trends {
namespace {

TrendPoint at(std::int64_t time, std::int32_t pack = 52000) {
  TrendPoint p;
  p.time = time;
  p.packMv = pack;
  p.hasCells = true;
  p.highestCellMv = 3310;
  p.lowestCellMv = 3290;
  return p;
}

std::vector<std::int64_t> times(const std::vector<TrendPoint>& points) {
  std::vector<std::int64_t> out;
  for (const TrendPoint& p : points) out.push_back(p.time);
  return out;
}

TEST(LocalTime, ReadsTheDatabaseAndRecordTimeFormsAndRefusesTheRest) {
  const std::int64_t base = localSeconds({2026, 12, 13, 9, 5, 7});
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {"2026-12-13 09:05:07", base},
      {"2026-12-13T09:05:07", base},
      {"2026-12-13 09-05-07", base}, // the record time of the CSV files
      {"2026-12-13 09:05", base - 7},
      {"2026-12-13", base - (9 * 3600 + 5 * 60 + 7)},
      {"2024-02-29 00:00:00", localSeconds({2024, 2, 29, 0, 0, 0})},
      {"2026-02-29", std::nullopt},
      {"2026-12-13 24:00:00", std::nullopt},
      {"2026-12-13 09:60", std::nullopt},
      {"2026-12-13 09:05:07x", std::nullopt},
      {"2026-12-13 -9:05", std::nullopt},
      {"2026-12-13 09:05-07", std::nullopt},
      {"13.12.2026", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLocalTime(c.text), c.seconds) << c.text;
  EXPECT_EQ(localSeconds({2026, 12, 14, 0, 0, 0}) - localSeconds({2026, 12, 13, 0, 0, 0}), 86400);
  EXPECT_EQ(databaseTimeText(base), "2026-12-13 09:05:07");
  EXPECT_EQ(databaseTimeText(localSeconds({1969, 12, 31, 23, 59, 59})), "1969-12-31 23:59:59");
}

TEST(TrendPoint, TakesTheExtremesOfThePresentCellsAndOfTheTemperatures) {
  telemetry::TelemetryRecord r;
  r.packMv = 52100;
  r.currentMa = -1500;
  r.soc = 57;
  r.cellMv.fill(3300);
  r.cellMv[3] = 3250;
  r.cellMv[9] = telemetry::kNoCell;
  r.temperatures = {20, 21, -5, 30, 22, 22, 22, 22};
  const TrendPoint p = trendPoint(100, r);
  EXPECT_EQ(p.highestCellMv, 3300);
  EXPECT_EQ(p.lowestCellMv, 3250);
  EXPECT_EQ(p.highestTemperature, 30);
  EXPECT_EQ(p.lowestTemperature, -5);

  // The same from the 37 values of a database row.
  std::array<std::int64_t, 37> values{};
  values[0] = 52100;
  for (std::size_t c = 0; c < 16; ++c) values[2 + c] = r.cellMv[c];
  values[18] = -1500;
  for (std::size_t t = 0; t < 8; ++t) values[19 + t] = r.temperatures[t];
  values[33] = 57;
  EXPECT_EQ(trendPoint(100, std::span<const std::int64_t, 37>(values)), p);

  r.cellMv.fill(telemetry::kNoCell);
  const TrendPoint none = trendPoint(100, r);
  EXPECT_FALSE(value(none, TrendSeries::HighestCell));
  EXPECT_EQ(value(none, TrendSeries::Soc), 57);
}

TEST(TrendRing, KeepsTheNewestPointsOfAFixedNumber) {
  TrendRing ring(3);
  for (int t = 1; t <= 7; ++t) ring.push(at(t));
  EXPECT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring.oldest().time, 5);
  EXPECT_EQ(ring.newest().time, 7);
  EXPECT_EQ(ring.dropped(), 4u);
}

TEST(TrendsModel, MemoryStaysBoundedHoweverLongItRuns) {
  TrendsModel model(100);
  // A day of every address at one record a second would be millions of points.
  for (std::int64_t t = 0; t < 2000; ++t)
    for (int address = -1; address <= TrendsModel::kMaxAddress + 1; ++address) model.add(address, at(t));
  for (int address = 0; address <= TrendsModel::kMaxAddress; ++address) {
    ASSERT_NE(model.ring(address), nullptr);
    EXPECT_EQ(model.ring(address)->size(), 100u);
    EXPECT_EQ(model.ring(address)->capacity(), 100u);
  }
  EXPECT_EQ(model.ring(-1), nullptr);
  EXPECT_EQ(model.ring(TrendsModel::kMaxAddress + 1), nullptr);
}

// The shown module's history is asked for once per span, merged before the ring, and asked for
// again only when the ring has let go of points the history does not reach.
class TrendsHistory : public ::testing::Test {
protected:
  static constexpr std::int64_t kNow = 1'000'000;
  TrendsModel model{5};

  HistoryResult answer(const HistoryRequest& r, std::vector<std::int64_t> pointTimes) {
    HistoryResult result{r.id, {}, {}};
    for (std::int64_t t : pointTimes) result.points.push_back(at(t));
    return result;
  }
};

TEST_F(TrendsHistory, AsksForTheSpanOfTheShownModuleOnceAndMergesItBeforeTheRing) {
  EXPECT_FALSE(model.historyToLoad(kNow)) << "no module shown";
  model.select(3);
  const auto request = model.historyToLoad(kNow);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->address, 3);
  EXPECT_EQ(request->from, kNow - 3600);
  EXPECT_EQ(request->to, kNow);
  EXPECT_FALSE(model.historyToLoad(kNow + 1)) << "one read at a time";

  // Records arrive meanwhile; the log has some of them too (written after the read began).
  model.add(3, at(kNow - 10));
  model.add(3, at(kNow - 5));
  model.add(4, at(kNow - 7)); // another module
  ASSERT_TRUE(model.historyLoaded(answer(*request, {kNow - 4000, kNow - 3000, kNow - 100, kNow - 10}), kNow));
  EXPECT_EQ(model.historyState(), HistoryState::Loaded);

  // History up to the ring's oldest point, then the ring; nothing twice.
  EXPECT_EQ(times(model.points({kNow - 3600, kNow})), (std::vector<std::int64_t>{kNow - 3000, kNow - 100, kNow - 10, kNow - 5}));
  EXPECT_EQ(times(model.points({kNow - 200, kNow - 6})), (std::vector<std::int64_t>{kNow - 100, kNow - 10}));
  EXPECT_FALSE(model.historyToLoad(kNow + 60)) << "what is held covers the span";

  // A longer span reaches further back: asked for again.
  model.range().setSpan(TrendSpan::Hours8);
  const auto longer = model.historyToLoad(kNow + 60);
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->from, kNow + 60 - 8 * 3600);
}

// Another line (port or replay): the recent points of every module go, and neither the log's older
// points nor anything before the change is shown with what the new line brings.
TEST_F(TrendsHistory, AnotherLineStartsEveryTraceAfresh) {
  model.select(2);
  const auto first = model.historyToLoad(kNow);
  ASSERT_TRUE(first);
  ASSERT_TRUE(model.historyLoaded(answer(*first, {kNow - 100}), kNow));
  model.add(2, at(kNow - 5));
  model.add(7, at(kNow - 5));

  model.startLine(kNow);
  EXPECT_EQ(model.ring(2), nullptr);
  EXPECT_EQ(model.ring(7), nullptr);
  EXPECT_EQ(model.selected(), 2);
  model.add(2, at(kNow + 1));
  const auto again = model.historyToLoad(kNow + 2);
  ASSERT_TRUE(again) << "the history is asked for again";
  EXPECT_EQ(again->from, kNow) << "from the change on";
  ASSERT_TRUE(model.historyLoaded(answer(*again, {kNow - 100, kNow + 1}), kNow + 2));
  EXPECT_EQ(times(model.points({kNow - 3600, kNow + 2})), (std::vector<std::int64_t>{kNow + 1}));
}

TEST_F(TrendsHistory, AsksAgainOnceTheRingHasLetGoOfPointsTheHistoryDoesNotReach) {
  model.select(1);
  const auto first = model.historyToLoad(kNow);
  ASSERT_TRUE(first);
  ASSERT_TRUE(model.historyLoaded(answer(*first, {kNow - 50}), kNow));
  for (int i = 1; i <= 5; ++i) model.add(1, at(kNow + i)); // fills the ring of 5
  EXPECT_FALSE(model.historyToLoad(kNow + 10));
  model.add(1, at(kNow + 6)); // the point at kNow + 1 goes: the log has it, the history does not
  const auto again = model.historyToLoad(kNow + 10);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->to, kNow + 10);
}

TEST_F(TrendsHistory, AnAnswerForAModuleNoLongerShownIsDroppedAndAFailureIsRetriedLater) {
  model.select(1);
  const auto forOne = model.historyToLoad(kNow);
  model.select(2);
  const auto forTwo = model.historyToLoad(kNow);
  ASSERT_TRUE(forOne && forTwo);
  EXPECT_FALSE(model.historyLoaded(answer(*forOne, {kNow - 10}), kNow));
  EXPECT_EQ(model.historySize(), 0u);

  HistoryResult failed{forTwo->id, {}, "database is locked"};
  EXPECT_TRUE(model.historyLoaded(std::move(failed), kNow));
  EXPECT_EQ(model.historyState(), HistoryState::Failed);
  EXPECT_EQ(model.historyError(), "database is locked");
  EXPECT_FALSE(model.historyToLoad(kNow + TrendsModel::kRetrySeconds - 1));
  EXPECT_TRUE(model.historyToLoad(kNow + TrendsModel::kRetrySeconds));
}

TEST_F(TrendsHistory, TheRevisionTellsThePageWhenTheShownModuleChanged) {
  model.select(1);
  const auto before = model.revision();
  model.add(2, at(kNow));
  EXPECT_EQ(model.revision(), before);
  model.add(1, at(kNow));
  EXPECT_GT(model.revision(), before);
}

TEST(SeriesPoints, ThinsALongSeriesToTheLowestAndHighestOfEachSlice) {
  std::vector<TrendPoint> points;
  for (std::int64_t t = 0; t < 1000; ++t) points.push_back(at(t, 52000 + static_cast<std::int32_t>(t % 10)));
  points[500].packMv = 40000; // a dip of one record
  const auto all = seriesPoints(points, TrendSeries::PackVoltage, {0, 999}, 2000);
  EXPECT_EQ(all.size(), 1000u);
  const auto thin = seriesPoints(points, TrendSeries::PackVoltage, {0, 999}, 100);
  EXPECT_LE(thin.size(), 100u);
  EXPECT_GE(thin.size(), 90u);
  EXPECT_TRUE(std::is_sorted(thin.begin(), thin.end(), [](auto& a, auto& b) { return a.time < b.time; }));
  EXPECT_NE(std::find(thin.begin(), thin.end(), SeriesPoint{500, 40000}), thin.end()) << "the dip stays";
  // Outside the range nothing; a point without cells has no cell value.
  points[10].hasCells = false;
  EXPECT_EQ(seriesPoints(points, TrendSeries::LowestCell, {5, 14}, 100).size(), 9u);
}

// A trace is cut where records are further apart than three usual intervals (at least 10 s): the
// window was closed or the line down; one line across would show values nobody measured.
TEST(TrendGaps, ATraceIsCutWhereRecordsStop) {
  std::vector<TrendPoint> points;
  for (std::int64_t t : {100, 102, 104, 106, 200, 202, 204, 211}) points.push_back(at(t));
  EXPECT_EQ(gapSeconds(points), 10) << "three times 2 s is less than the least gap";
  const std::vector<TimeRange> found = gaps(points, gapSeconds(points));
  EXPECT_EQ(found, (std::vector<TimeRange>{{106, 200}})) << "7 s is no gap";

  std::vector<TrendPoint> slow;
  for (std::int64_t t : {0, 20, 40, 60, 140}) slow.push_back(at(t));
  EXPECT_EQ(gapSeconds(slow), 60);
  EXPECT_EQ(gaps(slow, gapSeconds(slow)), (std::vector<TimeRange>{{60, 140}}));

  // A thinned series keeps only some points; it is cut at the same gaps.
  const std::vector<SeriesPoint> series = {{100, 1}, {106, 2}, {200, 3}, {211, 4}};
  const auto pieces = splitAtGaps(series, found);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (std::vector<SeriesPoint>{{100, 1}, {106, 2}}));
  EXPECT_EQ(pieces[1], (std::vector<SeriesPoint>{{200, 3}, {211, 4}}));
  EXPECT_EQ(splitAtGaps(series, {}).size(), 1u);
}

TEST(TrendsCsv, OneLinePerPointAsTheRecordFilesAreWritten) {
  TrendPoint p = at(localSeconds({2026, 12, 13, 9, 5, 7}));
  p.currentMa = -1500;
  p.soc = 57;
  p.highestTemperature = 31;
  p.lowestTemperature = -2;
  TrendPoint noCells = p;
  noCells.hasCells = false;
  EXPECT_EQ(trendsCsv({p, noCells}),
            "RecordTime,PACK,I,SOC,CellMax,CellMin,TempMax,TempMin,\r\n"
            "2026-12-13 09:05:07,52000,-1500,57,3310,3290,31,-2,\r\n"
            "2026-12-13 09:05:07,52000,-1500,57,,,31,-2,\r\n");
}


// A day at line speed is thinned to each column's lowest and highest values: a spike of any
// series survives, and a column keeps a handful of points whatever it held.
TEST(ColumnDecimation, KeepsEachColumnsExtremesInTimeOrder) {
  ColumnDecimation thinned(0, 999, 10); // columns of 100 s
  for (std::int64_t t = -5; t < 1005; ++t) {
    TrendPoint p = at(t, 52000 + static_cast<std::int32_t>(t % 7));
    if (t == 437) p.packMv = 60000;        // a spike
    if (t == 612) p.lowestTemperature = -40; // a dip of another series
    thinned.add(p);
  }
  const auto kept = thinned.take();
  ASSERT_FALSE(kept.empty());
  EXPECT_LE(kept.size(), 10u * 2 * kTrendSeries.size());
  EXPECT_GE(kept.front().time, 0) << "points before the range are left out";
  EXPECT_LE(kept.back().time, 999) << "points after the range are left out";
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](const TrendPoint& a, const TrendPoint& b) { return a.time < b.time; }));
  const auto has = [&](std::int64_t t) {
    return std::any_of(kept.begin(), kept.end(), [t](const TrendPoint& p) { return p.time == t; });
  };
  EXPECT_TRUE(has(437));
  EXPECT_TRUE(has(612));
  // Every column's lowest and highest pack voltage stays.
  for (std::int64_t column = 0; column < 10; ++column) {
    std::int32_t low = 1 << 30, high = -(1 << 30);
    for (const TrendPoint& p : kept)
      if (p.time / 100 == column) low = std::min(low, p.packMv), high = std::max(high, p.packMv);
    EXPECT_EQ(low, 52000) << column;
    EXPECT_EQ(high, column == 4 ? 60000 : 52006) << column;
  }
  EXPECT_TRUE(thinned.take().empty()) << "starts empty again";

  // A few points a column on average: all kept.
  for (std::int64_t t = 0; t < 40; ++t) thinned.add(at(t * 25));
  EXPECT_EQ(thinned.take().size(), 40u);
}

// A request with columns brings a first sample at once, then the thinned range; zoomed in past its
// detail, the shown range is read again, finer, and drawn over the history.
TEST_F(TrendsHistory, AFirstSampleIsShownAtOnceAndAZoomReadsItsRangeFiner) {
  model.select(3);
  model.range().setSpan(TrendSpan::Hours24);
  const auto request = model.historyToLoad(kNow);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->columns, TrendsModel::kHistoryColumns);

  HistoryResult sample = answer(*request, {kNow - 80000, kNow - 40000});
  sample.sample = true;
  const auto revision = model.revision();
  ASSERT_TRUE(model.historyLoaded(std::move(sample), kNow));
  EXPECT_GT(model.revision(), revision);
  EXPECT_EQ(model.historyState(), HistoryState::Loading) << "the rest is still read";
  EXPECT_EQ(times(model.points({kNow - 86400, kNow})), (std::vector<std::int64_t>{kNow - 80000, kNow - 40000}));
  EXPECT_FALSE(model.historyToLoad(kNow + 1));

  ASSERT_TRUE(model.historyLoaded(answer(*request, {kNow - 80000, kNow - 60000, kNow - 40000, kNow - 20000}), kNow));
  EXPECT_EQ(model.historyState(), HistoryState::Loaded);
  EXPECT_FALSE(model.historyToLoad(kNow + 1)) << "the whole span at its detail";

  // Zoomed to a tenth around kNow - 40000: that range is read again.
  model.range().zoom(0.1, kNow - 40000, kNow + 1);
  const TimeRange shown = model.range().shown(kNow + 1);
  const auto finer = model.historyToLoad(kNow + 1);
  ASSERT_TRUE(finer);
  EXPECT_EQ(finer->from, shown.from);
  EXPECT_EQ(finer->to, shown.to);
  EXPECT_EQ(finer->columns, TrendsModel::kHistoryColumns);
  ASSERT_TRUE(model.historyLoaded(answer(*finer, {kNow - 40001, kNow - 40000, kNow - 39999}), kNow + 1));
  EXPECT_EQ(times(model.points({kNow - 86400, kNow})),
            (std::vector<std::int64_t>{kNow - 80000, kNow - 60000, kNow - 40001, kNow - 40000, kNow - 39999, kNow - 20000}));
  EXPECT_FALSE(model.historyToLoad(kNow + 2)) << "the shown range is held at its detail";
}

} // namespace
} // namespace bms::trends
