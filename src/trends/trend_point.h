#pragma once
// One point of a module's trends: the time and the values the trends page draws, taken from a live
// record or from a row of the record log.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "telemetry/telemetry_record.h"

namespace bms::trends {

enum class TrendSeries { PackVoltage, Current, Soc, HighestCell, LowestCell, HighestTemperature, LowestTemperature };
inline constexpr std::array<TrendSeries, 7> kTrendSeries = {
    TrendSeries::PackVoltage,        TrendSeries::Current,           TrendSeries::Soc, TrendSeries::HighestCell,
    TrendSeries::LowestCell,         TrendSeries::HighestTemperature, TrendSeries::LowestTemperature};

std::string_view seriesName(TrendSeries series);   // "Pack voltage"
std::string_view seriesUnit(TrendSeries series);   // "mV"
std::string_view seriesColumn(TrendSeries series); // the CSV column: "PACK", "I", "SOC", "CellMax", ...

struct TrendPoint {
  std::int64_t time = 0; // local seconds (local_time.h)
  std::int32_t packMv = 0;
  std::int32_t currentMa = 0;
  std::int32_t soc = 0;
  std::int32_t highestCellMv = 0;
  std::int32_t lowestCellMv = 0;
  std::int32_t highestTemperature = 0;
  std::int32_t lowestTemperature = 0;
  bool hasCells = false; // false when every cell reads 65535 (not fitted)
  bool operator==(const TrendPoint&) const = default;
};

// The point's value of a series; nothing for the cell series of a point without cells.
std::optional<std::int32_t> value(const TrendPoint& point, TrendSeries series);

TrendPoint trendPoint(std::int64_t time, const telemetry::TelemetryRecord& record);
// From the 37 values of a module record, as the database rows hold them.
TrendPoint trendPoint(std::int64_t time, std::span<const std::int64_t, 37> values);

} // namespace bms::trends
