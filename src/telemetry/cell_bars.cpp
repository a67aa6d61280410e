/*
 * Turns sixteen cell voltages and a balance word into bars, taking the highest, lowest and spread
 * over the fitted cells only, and formats the spread line. CellBarsModel keeps the last result for
 * a page and calls onChange on each show.
 */
#include "telemetry/cell_bars.h"

#include <algorithm>

namespace bms::telemetry {

CellBars cellBars(std::span<const std::uint16_t, kCells> cells, std::uint32_t balance) {
  CellBars out;
  for (std::size_t i = 0; i < kCells; ++i) {
    CellBar& bar = out.bars[i];
    bar.mv = cells[i];
    bar.missing = cells[i] == kNoCell;
    if (bar.missing) continue;
    bar.balancing = (balance >> i & 1U) != 0;
    const int number = static_cast<int>(i) + 1;
    // Strict comparisons keep the first cell of a voltage: cells 3 and 9 both at 3312 mV give
    // highestCell 3.
    if (!out.highestMv || bar.mv > *out.highestMv) {
      out.highestMv = bar.mv;
      out.highestCell = number;
    }
    if (!out.lowestMv || bar.mv < *out.lowestMv) {
      out.lowestMv = bar.mv;
      out.lowestCell = number;
    }
  }
  if (!out.highestMv) return out;
  out.spreadMv = *out.highestMv - *out.lowestMv;
  if (*out.spreadMv == 0) return out; // all alike: nothing stands out
  for (CellBar& bar : out.bars) {
    if (bar.missing) continue;
    bar.highest = bar.mv == *out.highestMv;
    bar.lowest = bar.mv == *out.lowestMv;
  }
  return out;
}

CellBars cellBars(std::span<const std::int32_t, 37> entries) {
  std::array<std::uint16_t, kCells> cells{};
  // The entries are narrowed to 16 bits, so an entry holding 65535 still reads as a missing cell.
  for (std::size_t i = 0; i < kCells; ++i) cells[i] = static_cast<std::uint16_t>(entries[2 + i]);
  return cellBars(cells, static_cast<std::uint32_t>(entries[31]));
}

link::Message spreadText(const CellBars& bars) {
  std::string cells;
  for (std::size_t i = 0; i < kCells; ++i)
    if (bars.bars[i].missing) cells += (cells.empty() ? "" : ", ") + std::to_string(i + 1);
  link::Message missing = link::Message::value("");
  // A single comma in the list decides between the singular and plural text.
  if (!cells.empty())
    missing = link::Message(cells.find(',') == std::string::npos ? BMS_TR("; missing cell %1") : BMS_TR("; missing cells %1"),
                            cells);
  // With no fitted cell the list follows the dash: "Spread -; missing cells 1, 2, ...".
  if (!bars.spreadMv) return link::Message(BMS_TR("Spread -%1"), missing);
  return link::Message(BMS_TR("Spread %1 mV  (highest cell %2: %3 mV, lowest cell %4: %5 mV%6)"), *bars.spreadMv,
                       *bars.highestCell, *bars.highestMv, *bars.lowestCell, *bars.lowestMv, missing);
}

void CellBarsModel::show(const TelemetryRecord& record) { set(cellBars(record.cellMv, record.balance)); }

void CellBarsModel::show(std::span<const std::int32_t, 37> entries) { set(cellBars(entries)); }

void CellBarsModel::set(CellBars bars) {
  bars_ = std::move(bars);
  // Once anything is shown, empty stays false.
  empty_ = false;
  if (onChange) onChange();
}

} // namespace bms::telemetry
