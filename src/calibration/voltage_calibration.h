#pragma once
// Voltage calibration on SG_VKB: the sample taken from a telemetry record and the new gains
// computed from measured and sampled voltages.

#include <cstdint>
#include <string>

#include "calibration/calibration_grids.h"
#include "telemetry/telemetry_record.h"

namespace bms::calibration {

// measured × gain / sampled in signed 32-bit arithmetic, product first (wrapping as 32-bit), the
// quotient truncated toward zero. A sampled value of 0 gives the neutral gain.
std::int32_t voltageGain(std::int32_t measured, std::int32_t readGain, std::int32_t sampled);

// For each of rows 1-17: "10000" in column 4 when column 1 or column 2 is empty or "0";
// otherwise measured (column 1, else 3000) × read gain (column 3, else 10000) / sampled
// (column 2, else 3000), each taken as a decimal integer with those fall-backs.
void computeVoltageGains(CalibrationGrids& grids);

// A telemetry record as the voltage sample: pack voltage (signed) into column 2 row 1, the 16 cell
// voltages into column 2 rows 2-17.
void takeVoltageSample(CalibrationGrids& grids, const telemetry::TelemetryRecord& record);

} // namespace bms::calibration
