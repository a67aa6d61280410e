/*
 * Builds trend points either from a decoded telemetry record or from the 37 stored module-record
 * values. The sixteen cells and eight temperatures are reduced to their extremes. Each trend
 * series is mapped to its display texts and to the value a point holds for it. kTexts is indexed
 * by the series' enum value, so its rows follow that order.
 */
#include "trends/trend_point.h"

#include <algorithm>

#include "link/message.h"
#include "telemetry/cell_bars.h"

namespace bms::trends {

namespace {

struct SeriesText {
  std::string_view name;
  std::string_view unit;
  std::string_view column;
};

constexpr std::array<SeriesText, kTrendSeries.size()> kTexts = {{
    {BMS_TR("Pack voltage"), BMS_TR("mV"), "PACK"},
    {BMS_TR("Current"), BMS_TR("mA"), "I"},
    {BMS_TR("SOC"), "%", "SOC"},
    {BMS_TR("Highest cell"), BMS_TR("mV"), "CellMax"},
    {BMS_TR("Lowest cell"), BMS_TR("mV"), "CellMin"},
    {BMS_TR("Highest temperature"), "°C", "TempMax"},
    {BMS_TR("Lowest temperature"), "°C", "TempMin"},
}};

const SeriesText& texts(TrendSeries series) { return kTexts[static_cast<std::size_t>(series)]; }

// Module-record entries of the values a point takes.
constexpr std::size_t kPack = 0, kFirstCell = 2, kCurrent = 18, kFirstTemperature = 19, kSoc = 33;

void setCells(TrendPoint& p, std::span<const std::uint16_t, telemetry::kCells> cells) {
  const auto bars = telemetry::cellBars(cells, 0);
  // With no highest value, hasCells stays false and the cell fields keep their defaults, and value
  // then reports nothing for both cell series.
  p.hasCells = bars.highestMv.has_value();
  if (!p.hasCells) return;
  p.highestCellMv = *bars.highestMv;
  p.lowestCellMv = *bars.lowestMv;
}

template <typename Range> void setTemperatures(TrendPoint& p, const Range& temperatures) {
  // The range always holds eight elements here, so both iterators can be dereferenced, and every
  // entry counts.
  const auto [low, high] = std::minmax_element(temperatures.begin(), temperatures.end());
  p.lowestTemperature = static_cast<std::int32_t>(*low);
  p.highestTemperature = static_cast<std::int32_t>(*high);
}

} // namespace

std::string_view seriesName(TrendSeries series) { return texts(series).name; }
std::string_view seriesUnit(TrendSeries series) { return texts(series).unit; }
std::string_view seriesColumn(TrendSeries series) { return texts(series).column; }

std::optional<std::int32_t> value(const TrendPoint& p, TrendSeries series) {
  switch (series) {
  case TrendSeries::PackVoltage: return p.packMv;
  case TrendSeries::Current: return p.currentMa;
  case TrendSeries::Soc: return p.soc;
  case TrendSeries::HighestCell: return p.hasCells ? std::optional(p.highestCellMv) : std::nullopt;
  case TrendSeries::LowestCell: return p.hasCells ? std::optional(p.lowestCellMv) : std::nullopt;
  case TrendSeries::HighestTemperature: return p.highestTemperature;
  case TrendSeries::LowestTemperature: return p.lowestTemperature;
  }
  // Reached only for a series value outside the enum's named ones.
  return std::nullopt;
}

TrendPoint trendPoint(std::int64_t time, const telemetry::TelemetryRecord& r) {
  TrendPoint p;
  p.time = time;
  p.packMv = r.packMv;
  p.currentMa = r.currentMa;
  p.soc = r.soc;
  setCells(p, r.cellMv);
  setTemperatures(p, r.temperatures);
  return p;
}

// The positions follow moduleEntries: pack 0, battery 1, cells 2..17, current 18, temperatures
// 19..26, then others, alarm, protection, failure, balance and state, which puts SOC at 33.
TrendPoint trendPoint(std::int64_t time, std::span<const std::int64_t, 37> values) {
  TrendPoint p;
  p.time = time;
  p.packMv = static_cast<std::int32_t>(values[kPack]);
  p.currentMa = static_cast<std::int32_t>(values[kCurrent]);
  // Each stored 64-bit value is narrowed to its field's width, and the cells to 16-bit unsigned.
  p.soc = static_cast<std::int32_t>(values[kSoc]);
  std::array<std::uint16_t, telemetry::kCells> cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint16_t>(values[kFirstCell + i]);
  setCells(p, cells);
  setTemperatures(p, values.subspan<kFirstTemperature, 8>());
  return p;
}

} // namespace bms::trends
