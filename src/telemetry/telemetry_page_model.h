#pragma once
// The telemetry page (TS_TSBS): the value grid SG_TSBS, the lamp panels and the battery gauge with
// its cap, showing the last record decoded for the selected module. Also keeps the two values the
// logging side reads after a display: the last capacity retention and the single-query serial text.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "link/clock.h"
#include "link/text_grid.h"
#include "telemetry/lamps.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

class TelemetryPageModel {
public:
  static constexpr int kColumns = 6;
  static constexpr int kRows = 19;
  // Layout of SG_TSBS in pixels.
  static constexpr std::array<int, kColumns> kColumnWidths{90, 100, 60, 90, 100, 60};
  static constexpr int kRowHeight = 20;
  // Value cells (column, row) of the fields that are not one per row.
  static constexpr int kLeftValueColumn = 1;
  static constexpr int kRightValueColumn = 4;

  // Writes the row names and units; value cells empty, lamps silver, gauge white with a lime bar at 0.
  TelemetryPageModel();

  // Row names (columns 0 and 3) and units (columns 2 and 5) of a telemetry grid of 6 x 19 cells.
  static void writeNamesAndUnits(link::TextGrid& grid);

  // Shows one record: record time, values, others lamps, battery state lamps and gauges, alarm,
  // balance, protection, failure, then SOC and the counters. `seqNumText` is the text of the
  // module-number box at that moment; it becomes the single-query serial text.
  void show(const TelemetryRecord& record, const link::DateTime& now, const std::string& seqNumText);

  // The module-table path decodes records too; the last capacity retention follows whichever came last.
  void noteCapacityRetention(std::uint32_t retention) { lastCapacityRetention_ = retention; }

  const link::TextGrid& grid() const { return grid_; }
  link::TextGrid& grid() { return grid_; }
  const LampPanel& lamps() const { return lamps_; }
  const BatteryGauge& gauge() const { return gauge_; }
  bool hasRecord() const { return hasRecord_; }
  std::uint32_t lastCapacityRetention() const { return lastCapacityRetention_; }
  const std::string& singleQuerySerialText() const { return singleQuerySerialText_; }

  // The window repaints lamps and gauges after a record (grid cells report through the grid's own onChange).
  std::function<void()> onChange;

private:
  link::TextGrid grid_{kColumns, kRows};
  LampPanel lamps_;
  BatteryGauge gauge_;
  bool hasRecord_ = false;
  std::uint32_t lastCapacityRetention_ = 0;
  std::string singleQuerySerialText_;
};

} // namespace bms::telemetry
