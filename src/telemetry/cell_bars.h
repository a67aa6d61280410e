#pragma once
// The sixteen cell voltages of a record as bars: the highest and lowest cell marked, the spread
// between them, and the cells whose balance bit is set. A cell that reads 65535 is not fitted: it
// is missing, not a tall bar, and takes no part in the highest, lowest or spread.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "link/message.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

inline constexpr std::uint16_t kNoCell = 0xFFFF;
inline constexpr std::size_t kCells = 16;

struct CellBar {
  std::uint16_t mv = 0;
  bool missing = true;
  bool highest = false;   // equal to the highest present cell (none while all are equal)
  bool lowest = false;    // equal to the lowest present cell (none while all are equal)
  bool balancing = false; // a present cell whose balance bit (bit n - 1 for cell n) is set
  bool operator==(const CellBar&) const = default;
};

struct CellBars {
  std::array<CellBar, kCells> bars{};
  // Over the present cells; nothing when every cell is missing. The cell numbers are 1..16, the
  // first cell of that voltage.
  std::optional<std::uint16_t> highestMv, lowestMv;
  std::optional<int> highestCell, lowestCell;
  std::optional<int> spreadMv;
};

CellBars cellBars(std::span<const std::uint16_t, kCells> cells, std::uint32_t balance);
// From entries 2..17 (cells) and 31 (balance word) of a module record.
CellBars cellBars(std::span<const std::int32_t, 37> entries);

// "Spread 42 mV  (highest cell 7: 3312 mV, lowest cell 3: 3270 mV)", or "Spread -" without cells;
// the missing cells are named after "; missing cell 5" or "; missing cells 5, 12".
link::Message spreadText(const CellBars& bars);

// The bars of the record a page shows; the window draws them.
class CellBarsModel {
public:
  void show(const TelemetryRecord& record);
  void show(std::span<const std::int32_t, 37> entries);

  const CellBars& bars() const { return bars_; }
  bool empty() const { return empty_; } // nothing shown yet

  std::function<void()> onChange;

private:
  void set(CellBars bars);
  CellBars bars_;
  bool empty_ = true;
};

} // namespace bms::telemetry
