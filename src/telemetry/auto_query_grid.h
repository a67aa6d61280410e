#pragma once
// The automatic-query history on the page TS_AutoQuery: the title grid SG_AutoQueryTitle (1 x 29)
// and SG_AutoQuery, which gains one column per record shown while the automatic query runs. The
// record counter starts at 0 with the program and is never reset; the grid is never cleared.

#include <cstdint>
#include <functional>

#include "link/text_grid.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

class AutoQueryGrid {
public:
  static constexpr int kRows = 29;
  static constexpr int kInitialColumns = 15;
  // Layout in pixels.
  static constexpr int kTitleColumnWidth = 126;
  static constexpr int kColumnWidth = 65;
  static constexpr int kRowHeight = 19;

  // Writes the row titles; the value grid starts with 15 empty columns.
  AutoQueryGrid();

  // Adds the record as the next column when `automaticQuery` is set; otherwise does nothing.
  // Column n - 1 of record n holds n, the pack and battery voltage, the 16 cell voltages, the current,
  // the 8 temperatures and, in the last row (titled "SOC"), `lastCapacityRetention`. When the grid is
  // narrower than n columns it grows to n + 14. Returns whether a column was added.
  bool add(const TelemetryRecord& record, std::uint32_t lastCapacityRetention, bool automaticQuery);

  std::uint32_t recordCounter() const { return counter_; }
  const link::TextGrid& titles() const { return titles_; }
  const link::TextGrid& grid() const { return grid_; }
  link::TextGrid& grid() { return grid_; }

  // Every added column scrolls the view to the grid's right end; the view clears the property when
  // the user scrolls elsewhere, and follows it through onScrollToRightEnd.
  bool scrolledToRightEnd() const { return scrolledToRightEnd_; }
  void setScrolledToRightEnd(bool atEnd) { scrolledToRightEnd_ = atEnd; }
  std::function<void()> onScrollToRightEnd;

private:
  link::TextGrid titles_{1, kRows};
  link::TextGrid grid_{kInitialColumns, kRows};
  std::uint32_t counter_ = 0;
  bool scrolledToRightEnd_ = false;
};

} // namespace bms::telemetry
