/*
 * Keeps the automatic-query history as a one-column title grid, filled once by the constructor,
 * and a value grid that add fills one column per record. The row constants put each title and its
 * values on the same row. Every added column sets the scrolled flag and calls onScrollToRightEnd
 * when one is set.
 */
#include "telemetry/auto_query_grid.h"

#include <cstddef>
#include <string>

#include "link/message.h"

namespace bms::telemetry {

namespace {

// Cells 1..16 take rows 3..18, temperatures 1..8 take rows 20..27, and row 28 is the last of the
// 29.
constexpr int kFirstCellRow = 3;
constexpr int kCurrentRow = 19;
constexpr int kFirstTemperatureRow = 20;
constexpr int kRetentionRow = 28;

// "CELL [1]   VOLT" .. "CELL [9]   VOLT", "CELL [10]  VOLT": the name padded to 11 characters.
link::Message cellTitle(int n, bool voltage) {
  if (voltage) return link::Message(n < 10 ? BMS_TR("CELL [%1]   VOLT") : BMS_TR("CELL [%1]  VOLT"), n);
  return link::Message(n < 10 ? BMS_TR("CELL [%1]   TEMP.") : BMS_TR("CELL [%1]  TEMP."), n);
}

} // namespace

AutoQueryGrid::AutoQueryGrid() {
  titles_.setCell(0, 0, BMS_TR("SEQUENCE NUMBER"));
  titles_.setCell(0, 1, BMS_TR("PACK      VOLT"));
  titles_.setCell(0, 2, BMS_TR("BATT      VOLT"));
  for (int n = 1; n <= 16; ++n) titles_.setCaption(0, kFirstCellRow + n - 1, cellTitle(n, true));
  titles_.setCell(0, kCurrentRow, BMS_TR("CURRENT"));
  for (int n = 1; n <= 8; ++n) titles_.setCaption(0, kFirstTemperatureRow + n - 1, cellTitle(n, false));
  titles_.setCell(0, kRetentionRow, BMS_TR("SOC"));
}

bool AutoQueryGrid::add(const TelemetryRecord& record, std::uint32_t lastCapacityRetention, bool automaticQuery) {
  if (!automaticQuery) return false;
  ++counter_;
  const long long n = counter_;
  // Grows 15 columns past the record that needs it: record 16 finds 15 columns and resizes to 30,
  // so records 17..30 need no resize.
  if (grid_.columns() < n) grid_.resize(static_cast<int>(n + 14), kRows);

  const int column = static_cast<int>(n - 1);
  grid_.setCell(column, 0, std::to_string(counter_));
  grid_.setCell(column, 1, std::to_string(record.packMv));
  grid_.setCell(column, 2, std::to_string(record.batteryMv));
  for (std::size_t i = 0; i < record.cellMv.size(); ++i)
    grid_.setCell(column, kFirstCellRow + static_cast<int>(i), std::to_string(record.cellMv[i]));
  grid_.setCell(column, kCurrentRow, std::to_string(record.currentMa));
  for (std::size_t i = 0; i < record.temperatures.size(); ++i)
    grid_.setCell(column, kFirstTemperatureRow + static_cast<int>(i), std::to_string(record.temperatures[i]));
  grid_.setCell(column, kRetentionRow, std::to_string(lastCapacityRetention));

  scrolledToRightEnd_ = true;
  if (onScrollToRightEnd) onScrollToRightEnd();
  return true;
}

} // namespace bms::telemetry
