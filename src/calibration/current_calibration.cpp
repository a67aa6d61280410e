/*
 * Fills and fits the current calibration grids. takeCurrentSample writes sampled currents from
 * telemetry into the sampled rows, and loadReferencePoints fills the measured rows from the
 * settings file. computeCurrentCoefficients pairs those rows through collectPoints, fits each
 * direction and writes the coefficients into the to-write rows. The grid is shared state: a fit
 * reads whatever the two kinds of row hold when it runs.
 */
#include "calibration/current_calibration.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "link/message.h"

namespace bms::calibration {

namespace {

// Truncates toward zero, so 12345.6 gives 12345 and -3.7 gives -3.
long long truncated(double v) { return static_cast<long long>(std::trunc(v)); }

void writeLine(link::TextGrid& grid, int column, int kRow, int bRow, const Line& line, bool negateOffset) {
  // The gain is scaled by 10000 before truncating, so k = 1.23456 is written as 12345.
  grid.setCell(column, kRow, std::to_string(truncated(line.k * 10000)));
  grid.setCell(column, bRow, std::to_string(truncated(negateOffset ? -line.b : line.b)));
}

DirectionResult fitDirection(link::TextGrid& grid, int column, Layout layout) {
  const std::vector<Point> points = collectPoints(grid, column, layout);
  const bool discharge = column == kDischargeColumn;
  DirectionResult result;
  if (layout == Layout::FivePoint) {
    result.main = fitLine(points);
    // A failed fit leaves the to-write cells untouched.
    if (result.main) writeLine(grid, column, row::kFiveK + 1, row::kFiveB + 1, *result.main, discharge);
    return result;
  }
  const auto fit = fitTwoStage(points);
  if (!fit) return result;
  result.main = fit->main;
  result.second = fit->second;
  writeLine(grid, column, row::kSixK + 1, row::kSixB + 1, fit->main, discharge);
  // SK and SB are written only when the two-stage fit returned a second line.
  if (fit->second) writeLine(grid, column, row::kSixSk + 1, row::kSixSb + 1, *fit->second, discharge);
  return result;
}

void loadColumnPoints(link::TextGrid& grid, const link::PrivateProfile& settings, std::string_view section,
                      int firstKey, int count, long long fallBack) {
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(firstKey + i);
    // Key number n goes into row 2i + 1, a measured row. With firstKey 7 and count 5, keys 7-11
    // fill rows 1, 3, 5, 7 and 9.
    grid.setCell(kChargeColumn, 2 * i + 1, std::to_string(settings.readInt(section, BMS_TR("Charge") + number, fallBack)));
    grid.setCell(kDischargeColumn, 2 * i + 1, std::to_string(settings.readInt(section, "DisCharge" + number, fallBack)));
  }
}

constexpr std::string_view k3USection = "3UCurrentAdjust";
constexpr std::string_view kBmsSection = "BMSCurrentAdjust";

} // namespace

int takeCurrentSample(CalibrationGrids& grids, int& pointCounter, int layoutFlag,
                      const telemetry::TelemetryRecord& record) {
  const auto layout = layoutOf(layoutFlag);
  if (!layout) return 0;
  const int points = *layout == Layout::SixPoint ? 6 : 5;
  pointCounter += 1;
  // The counter wraps back to 1 past the layout's point count and also resets from any value below
  // 1. In five-point, 5 becomes 6 and then 1, so the sample goes to row 2.
  if (pointCounter > points || pointCounter < 1) pointCounter = 1;
  const int r = 2 * pointCounter;
  // A zero current counts as charge.
  const int column = record.currentMa < 0 ? kDischargeColumn : kChargeColumn;
  grids.currentGrid(*layout).setCell(column, r, std::to_string(record.currentMa));
  return r;
}

std::vector<Point> collectPoints(const link::TextGrid& grid, int column, Layout layout) {
  const int count = layout == Layout::SixPoint ? 6 : 5;
  std::vector<Point> points;
  for (int i = 1; i <= count; ++i) {
    const long long x = link::integer32(grid.cell(column, 2 * i)).value_or(0);
    const long long y = link::integer32(grid.cell(column, 2 * i - 1)).value_or(0);
    // A zero in either row drops the point, whether it comes from an empty cell, non-numeric text
    // or an actual 0.
    if (x != 0 && y != 0) points.push_back({static_cast<double>(x), static_cast<double>(y)});
  }
  return points;
}

CurrentFitResult computeCurrentCoefficients(CalibrationGrids& grids, int layoutFlag, link::StatusLine& status) {
  CurrentFitResult result;
  const auto layout = layoutOf(layoutFlag);
  if (!layout) return result;
  link::TextGrid& grid = grids.currentGrid(*layout);
  result.charge = fitDirection(grid, kChargeColumn, *layout);
  // The charge fit runs and reports before the discharge fit, so the discharge message is the last
  // one on the status line.
  if (result.charge.main) status.success(message::kChargeFitted);
  else status.failure(message::kChargeFailed);
  result.discharge = fitDirection(grid, kDischargeColumn, *layout);
  if (result.discharge.main) status.success(message::kDischargeFitted);
  else status.failure(message::kDischargeFailed);
  return result;
}

link::Message deviationText(const DirectionResult& result) {
  if (!result.main) return {};
  auto mA = [](double v) {
    char text[32];
    // One decimal place, so 12.34 gives "12.3 mA".
    std::snprintf(text, sizeof text, "%.1f mA", v);
    return std::string(text);
  };
  if (!result.second) return link::Message(BMS_TR("max. deviation %1"), mA(result.main->largestDeviation));
  return link::Message(BMS_TR("max. deviation K/B %1, SK/SB %2"), mA(result.main->largestDeviation),
                       mA(result.second->largestDeviation));
}

void loadFivePointReferences(CalibrationGrids& grids, const link::PrivateProfile& settings) {
  loadColumnPoints(grids.fivePoint, settings, k3USection, 7, 5, 10);
}

void loadReferencePoints(CalibrationGrids& grids, const link::PrivateProfile& settings, int edition) {
  // Only the 3U edition fills the five-point grid. BMS fills only the six-point grid and uses a
  // fall-back of 5 instead of 10.
  if (edition == kEdition3U) {
    loadColumnPoints(grids.sixPoint, settings, k3USection, 1, 6, 10);
    loadFivePointReferences(grids, settings);
  } else if (edition == kEditionBms) {
    loadColumnPoints(grids.sixPoint, settings, kBmsSection, 1, 6, 5);
  }
}

} // namespace bms::calibration
