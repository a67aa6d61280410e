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
  for (std::size_t i = 0; i < kCells; ++i) cells[i] = static_cast<std::uint16_t>(entries[2 + i]);
  return cellBars(cells, static_cast<std::uint32_t>(entries[31]));
}

std::string spreadText(const CellBars& bars) {
  std::string missing;
  for (std::size_t i = 0; i < kCells; ++i)
    if (bars.bars[i].missing) missing += (missing.empty() ? "" : ", ") + std::to_string(i + 1);
  if (!missing.empty()) missing = "; missing cell" + std::string(missing.find(',') == std::string::npos ? " " : "s ") + missing;
  if (!bars.spreadMv) return "Spread -" + missing;
  return "Spread " + std::to_string(*bars.spreadMv) + " mV  (highest cell " + std::to_string(*bars.highestCell) +
         ": " + std::to_string(*bars.highestMv) + " mV, lowest cell " + std::to_string(*bars.lowestCell) + ": " +
         std::to_string(*bars.lowestMv) + " mV" + missing + ")";
}

void CellBarsModel::show(const TelemetryRecord& record) { set(cellBars(record.cellMv, record.balance)); }

void CellBarsModel::show(std::span<const std::int32_t, 37> entries) { set(cellBars(entries)); }

void CellBarsModel::set(CellBars bars) {
  bars_ = std::move(bars);
  empty_ = false;
  if (onChange) onChange();
}

} // namespace bms::telemetry
