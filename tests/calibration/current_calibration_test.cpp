/*
 * Checks the current calibration fit. Measured and sampled pairs in the point rows of each column
 * are fitted to a straight line. The gain, scaled by 10000, and the offset go to the to-write
 * rows: column 1 for charge, and column 2 for discharge with the offset's sign turned. The
 * six-point layout adds a second line, SK and SB, through the first points. A fit that cannot be
 * made leaves the cells as they were and reports failure. The tests also cover the deviation
 * texts, the sample counter shared by both layouts, and the reference points read per edition.
 */
#include <gtest/gtest.h>

#include "calibration/current_calibration.h"
#include "support/temp_dir.h"

namespace bms::calibration {
namespace {

// (measured, sampled) pairs into the point rows of one column.
void enter(link::TextGrid& grid, int column, std::initializer_list<std::pair<const char*, const char*>> points) {
  // Point i puts its measured value in row 2i − 1 and its sampled value in row 2i.
  int i = 1;
  for (const auto& [measured, sampled] : points) {
    grid.setCell(column, 2 * i - 1, measured);
    grid.setCell(column, 2 * i, sampled);
    ++i;
  }
}

struct FiveCase {
  const char* name;
  std::initializer_list<std::pair<const char*, const char*>> points;
  int column;
  bool fits;
  const char* k;
  const char* b;
};

TEST(CurrentCalibration, FivePointStraightLine) {
  // With measured = sampled + 50, the gain is 10000 and the offset is 50 for charge, −50 for
  // discharge. A single point fixes a line through the origin: 2000 / 2050 × 10000 = 9756. Points
  // with an unusable text or a sampled value of 0 are left out. Two points with the same sampled
  // value give no line.
  const FiveCase cases[] = {
      {"worked five points", {{"1000", "1010"}, {"5000", "5030"}, {"10000", "10040"}, {"20000", "20070"}, {"30000", "30100"}},
       1, true, "9970", "-10"},
      {"offset 50 charge", {{"1050", "1000"}, {"2050", "2000"}, {"5050", "5000"}}, 1, true, "10000", "50"},
      {"offset 50 discharge", {{"1050", "1000"}, {"2050", "2000"}, {"5050", "5000"}}, 2, true, "10000", "-50"},
      {"single point", {{"2000", "2050"}}, 1, true, "9756", "0"},
      {"skipped points", {{"", "1000"}, {"2000", "2050"}, {"abc", "500"}, {"900", "0"}}, 1, true, "9756", "0"},
      {"texts beyond 32 bits are skipped", {{"5000000000", "1000"}, {"2000", "2050"}, {"1000", "4294968296"}}, 1, true,
       "9756", "0"},
      {"no point", {}, 1, false, "keep", "keep"},
      {"same sampled value", {{"1000", "1000"}, {"2000", "1000"}}, 2, false, "keep", "keep"},
  };
  for (const auto& c : cases) {
    CalibrationGrids g;
    // "keep" marks the cells that a failed fit must leave alone.
    g.fivePoint.setCell(c.column, 12, "keep");
    g.fivePoint.setCell(c.column, 14, "keep");
    enter(g.fivePoint, c.column, c.points);
    link::StatusLine status;
    const CurrentFitResult r = computeCurrentCoefficients(g, 0, status);
    const DirectionResult& d = c.column == 1 ? r.charge : r.discharge;
    EXPECT_EQ(d.main.has_value(), c.fits) << c.name;
    EXPECT_EQ(g.fivePoint.cell(c.column, 12), c.k) << c.name;
    EXPECT_EQ(g.fivePoint.cell(c.column, 14), c.b) << c.name;
  }
}

TEST(CurrentCalibration, MessagesOfBothDirections) {
  CalibrationGrids g;
  enter(g.fivePoint, 1, {{"2000", "2050"}});
  link::StatusLine status;
  std::vector<std::string> shown;
  status.onChange = [&] { shown.push_back(status.text()); };
  computeCurrentCoefficients(g, 0, status);
  // Each direction shows one message, charge first, and the colour is that of the last message.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "    Succeed to calacute KB of current in charge!");
  EXPECT_EQ(shown[1], "    Fail to calacute KB of current in discharge!");
  EXPECT_EQ(status.colour(), link::colour::kFailure);

  shown.clear();
  // 7 is no layout, so nothing is computed or shown.
  computeCurrentCoefficients(g, 7, status); // unknown layout: nothing
  EXPECT_TRUE(shown.empty());
}

TEST(CurrentCalibration, SixPointTwoStages) {
  CalibrationGrids g;
  // Points 1-3 lie on y = 2x + 10; stage 2 takes all six.
  enter(g.sixPoint, 1, {{"210", "100"}, {"410", "200"}, {"610", "300"}, {"1000", "1000"}, {"2000", "2000"}, {"3000", "3000"}});
  enter(g.sixPoint, 2, {{"210", "100"}, {"410", "200"}, {"610", "300"}, {"1000", "1000"}, {"2000", "2000"}, {"3000", "3000"}});
  link::StatusLine status;
  // On six-point, SK and SB in rows 18 and 20 come from the exact line through points 1–3, y = 2x
  // + 10, which gives 20000 and 10 with no deviation. K and B in rows 14 and 16 fit all six
  // points. Discharge gets the same offsets negated.
  const CurrentFitResult r = computeCurrentCoefficients(g, 1, status);
  ASSERT_TRUE(r.charge.second.has_value());
  EXPECT_EQ(g.sixPoint.cell(1, 14), "9204");
  EXPECT_EQ(g.sixPoint.cell(1, 16), "192");
  EXPECT_EQ(g.sixPoint.cell(1, 18), "20000");
  EXPECT_EQ(g.sixPoint.cell(1, 20), "10");
  EXPECT_EQ(g.sixPoint.cell(2, 16), "-192");
  EXPECT_EQ(g.sixPoint.cell(2, 20), "-10");
  EXPECT_NEAR(r.charge.second->largestDeviation, 0.0, 1e-6);
  EXPECT_GT(r.charge.main->largestDeviation, 100.0);
}

struct StageCase {
  const char* name;
  std::initializer_list<std::pair<const char*, const char*>> points;
  bool fits;
  const char* k;
  const char* b;
  const char* sk;
  const char* sb;
};

TEST(CurrentCalibration, SixPointWithFewerPoints) {
  // With one point, only K and B are set. With two points, SK and SB go through point 1 and the
  // origin (1050 / 1000 gives 10500 and 0), while K and B fit both points. With three, SK/SB runs
  // through points 1–2. If those first points share a sampled value, the direction fails and all
  // four cells keep their text.
  const StageCase cases[] = {
      {"one point: K and B only", {{"2000", "2050"}}, true, "9756", "0", "old", "old"},
      {"two points: stage 1 through point 1", {{"1050", "1000"}, {"2050", "2000"}}, true, "10000", "50", "10500", "0"},
      {"three points: stage 1 through points 1-2",
       {{"210", "100"}, {"410", "200"}, {"1000", "1000"}}, true, "8239", "182", "20000", "10"},
      {"stage 1 with D = 0 fails", {{"1000", "1000"}, {"2000", "1000"}, {"3000", "3000"}}, false, "old", "old", "old", "old"},
      {"no point", {}, false, "old", "old", "old", "old"},
  };
  for (const auto& c : cases) {
    CalibrationGrids g;
    // "old" marks the cells that a step leaves alone.
    for (int r : {14, 16, 18, 20}) g.sixPoint.setCell(1, r, "old");
    enter(g.sixPoint, 1, c.points);
    link::StatusLine status;
    const CurrentFitResult r = computeCurrentCoefficients(g, 1, status);
    EXPECT_EQ(r.charge.main.has_value(), c.fits) << c.name;
    EXPECT_EQ(g.sixPoint.cell(1, 14), c.k) << c.name;
    EXPECT_EQ(g.sixPoint.cell(1, 16), c.b) << c.name;
    EXPECT_EQ(g.sixPoint.cell(1, 18), c.sk) << c.name;
    EXPECT_EQ(g.sixPoint.cell(1, 20), c.sb) << c.name;
  }
}

TEST(CurrentCalibration, LargestDeviation) {
  // The residuals at x = 1, 2 and 3 are 1/6, 1/3 and 1/6, so the largest is 1/3.
  const Point points[] = {{1, 1}, {2, 2}, {3, 4}}; // best line y = 1.5x − 2/3
  const auto line = fitLine(points);
  ASSERT_TRUE(line.has_value());
  EXPECT_DOUBLE_EQ(line->k, 1.5);
  EXPECT_NEAR(line->largestDeviation, 1.0 / 3.0, 1e-12);
}

TEST(CurrentCalibration, DeviationTexts) {
  CalibrationGrids g;
  // These are the three points above scaled by 1000, so the deviation is 1000/3, printed with one
  // decimal as 333.3 mA. A direction without a fit gives an empty text.
  enter(g.fivePoint, 1, {{"1000", "1000"}, {"2000", "2000"}, {"4000", "3000"}}); // best line misses by 1000/3
  enter(g.sixPoint, 1, {{"210", "100"}, {"410", "200"}, {"610", "300"}, {"1000", "1000"}, {"2000", "2000"}, {"3000", "3000"}});
  link::StatusLine status;
  const CurrentFitResult five = computeCurrentCoefficients(g, 0, status);
  EXPECT_EQ(deviationText(five.charge).text(), "max. deviation 333.3 mA");
  EXPECT_EQ(deviationText(five.discharge).text(), "");
  const CurrentFitResult six = computeCurrentCoefficients(g, 1, status);
  // A six-point text names both the K/B deviation and the SK/SB deviation.
  const std::string text = deviationText(six.charge).text();
  EXPECT_TRUE(text.starts_with("max. deviation K/B ")) << text;
  EXPECT_TRUE(text.ends_with(", SK/SB 0.0 mA")) << text;
}

// takeCurrentSample advances the counter and returns the row it filled, 2 × counter. A zero or
// positive current goes to column 1 and a negative one to column 2. Six-point wraps after six, so
// the seventh sample overwrites row 2 with 7000.
TEST(CurrentCalibration, SampleCounterIsSharedAndWraps) {
  CalibrationGrids g;
  int counter = 0;
  telemetry::TelemetryRecord r;
  std::vector<int> rows;
  for (int i = 1; i <= 7; ++i) {
    r.currentMa = i == 3 ? -1500 : 1000 * i;
    rows.push_back(takeCurrentSample(g, counter, 1, r));
  }
  EXPECT_EQ(rows, (std::vector<int>{2, 4, 6, 8, 10, 12, 2}));
  EXPECT_EQ(g.sixPoint.cell(1, 2), "7000");
  EXPECT_EQ(g.sixPoint.cell(2, 6), "-1500");
  EXPECT_EQ(g.sixPoint.cell(1, 6), "");
  r.currentMa = 0;
  EXPECT_EQ(takeCurrentSample(g, counter, 9, r), 0); // unknown layout: counter stays at 1
  // Five-point continues the same counter: 2, 3, 4, 5, then wraps to 1.
  std::vector<int> fiveRows;
  for (int i = 0; i < 5; ++i) fiveRows.push_back(takeCurrentSample(g, counter, 0, r));
  EXPECT_EQ(fiveRows, (std::vector<int>{4, 6, 8, 10, 2}));
  EXPECT_EQ(g.fivePoint.cell(1, 2), "0");
}

TEST(CurrentCalibration, ReferencePointsPerEdition) {
  test::TempDir dir;
  CalibrationGrids missing;
  // Without a file, the BMS edition's six-point points default to 5 and the five-point points to
  // 10.
  const link::PrivateProfile none(dir.path() / "BMSAdjust.ini");
  loadFivePointReferences(missing, none);
  loadReferencePoints(missing, none, kEditionBms);
  EXPECT_EQ(missing.fivePoint.cell(1, 1), "10");
  EXPECT_EQ(missing.fivePoint.cell(2, 9), "10");
  EXPECT_EQ(missing.sixPoint.cell(1, 11), "5");

  link::PrivateProfile ini;
  ini.parse("[3UCurrentAdjust]\r\nCharge1=1000\r\nDisCharge6=-30000\r\nCharge7=700\r\nDisCharge11=-1100\r\n"
            "[BMSCurrentAdjust]\r\nCharge1=2000\r\nDisCharge2=-4000\r\n");
  CalibrationGrids g;
  // In the 3U section, keys 1–6 fill the six-point grid and keys 7–11 the five-point grid, with
  // point n at row 2n − 1. Absent 3U six-point keys give 10, while the BMS edition gives 5.
  loadReferencePoints(g, ini, kEdition3U);
  EXPECT_EQ(g.sixPoint.cell(1, 1), "1000");
  EXPECT_EQ(g.sixPoint.cell(2, 11), "-30000");
  EXPECT_EQ(g.sixPoint.cell(1, 3), "10");
  EXPECT_EQ(g.fivePoint.cell(1, 1), "700");
  EXPECT_EQ(g.fivePoint.cell(2, 9), "-1100");
  g.fivePoint.setCell(1, 1, "edited");
  loadReferencePoints(g, ini, kEditionBms);
  EXPECT_EQ(g.sixPoint.cell(1, 1), "2000");
  EXPECT_EQ(g.sixPoint.cell(2, 3), "-4000");
  EXPECT_EQ(g.sixPoint.cell(1, 5), "5");
  EXPECT_EQ(g.fivePoint.cell(1, 1), "edited"); // BMS leaves the five-point grid
  // Edition 2 matches neither edition, so the grids keep what they had.
  loadReferencePoints(g, ini, 2);
  EXPECT_EQ(g.sixPoint.cell(1, 1), "2000");
}

} // namespace
} // namespace bms::calibration
