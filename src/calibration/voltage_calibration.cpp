/*
 * Fills the voltage grid's sample column from telemetry and computes its gain column from the
 * measured, read and sampled values.
 */
#include "calibration/voltage_calibration.h"

#include "link/private_profile.h"

namespace bms::calibration {

namespace {

bool emptyOrZero(const std::string& text) { return text.empty() || text == "0"; }

// Text that link::integer32 cannot read as a 32-bit integer takes the caller's fall-back.
std::int32_t as32(const std::string& text, std::int32_t fallBack) { return link::integer32(text).value_or(fallBack); }

} // namespace

std::int32_t voltageGain(std::int32_t measured, std::int32_t readGain, std::int32_t sampled) {
  if (sampled == 0) return kNeutralGain;
  // The product is widened to 64 bits, then cut back to 32 bits before dividing; for example, 3300
  // × 10000 / 3000 gives 11000.
  const auto product = static_cast<std::int32_t>(static_cast<std::int64_t>(measured) * readGain);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(product) / sampled);
}

void computeVoltageGains(CalibrationGrids& grids) {
  link::TextGrid& g = grids.voltage;
  for (int r = 1; r <= 17; ++r) {
    // Without both a measured and a sampled value, the row keeps the neutral gain text.
    if (emptyOrZero(g.cell(1, r)) || emptyOrZero(g.cell(2, r))) {
      g.setCell(4, r, "10000");
      continue;
    }
    const std::int32_t gain = voltageGain(as32(g.cell(1, r), 3000), as32(g.cell(3, r), kNeutralGain), as32(g.cell(2, r), 3000));
    g.setCell(4, r, std::to_string(gain));
  }
}

void takeVoltageSample(CalibrationGrids& grids, const telemetry::TelemetryRecord& record) {
  grids.voltage.setCell(2, 1, std::to_string(record.packMv));
  for (int i = 0; i < 16; ++i) grids.voltage.setCell(2, i + 2, std::to_string(record.cellMv[static_cast<std::size_t>(i)]));
}

} // namespace bms::calibration
