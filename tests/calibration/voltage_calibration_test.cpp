/*
 * Checks computeVoltageGains and voltageGain. For each row of the voltage grid, column 4 gets the
 * measured value times the read gain divided by the sampled value, truncated, or 10000 where the
 * gain cannot be computed. takeVoltageSample fills column 2 from a telemetry record.
 */
#include <gtest/gtest.h>

#include "calibration/voltage_calibration.h"

namespace bms::calibration {
namespace {

struct GainCase {
  const char* measured;
  const char* sampled;
  const char* read;
  const char* expected;
};

TEST(VoltageCalibration, ComputeGains) {
  // The expected values show the rules. 3300 × 10000 / 3250 = 10153.8 gives 10153. An empty or
  // zero measured value, or an empty sampled one, leaves 10000. An empty read gain counts as
  // 10000. Text that is not a 32-bit integer counts as 3000 when measured or sampled, and as 10000
  // when read.
  const GainCase cases[] = {
      {"3300", "3250", "10000", "10153"}, {"52000", "51800", "9980", "10018"}, {"abc", "3300", "10000", "9090"},
      {"0", "3250", "9000", "10000"},     {"3300", "", "9000", "10000"},       {"", "3300", "9000", "10000"},
      {"3300", "3250", "", "10153"},      {"-3300", "3250", "10000", "-10153"},
      // Beyond 32 bits a text is not an integer: 3000 × 10000 / 3300.
      {"5000000000", "3300", "10000", "9090"}, {"3300", "5000000000", "10000", "11000"},
      {"3300", "3300", "4294967297", "10000"},
  };
  CalibrationGrids g;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.voltage.setCell(1, r, cases[i].measured);
    g.voltage.setCell(2, r, cases[i].sampled);
    g.voltage.setCell(3, r, cases[i].read);
  }
  computeVoltageGains(g);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(g.voltage.cell(4, static_cast<int>(i) + 1), cases[i].expected) << "row " << i + 1;
  EXPECT_EQ(g.voltage.cell(4, 17), "10000"); // an untouched row
}

TEST(VoltageCalibration, ProductWrapsInThirtyTwoBits) {
  // 300000 × 10000 = 3e9 wraps to -1294967296 before the division.
  EXPECT_EQ(voltageGain(300000, 10000, 3000), -1294967296 / 3000);
  // A sampled value of zero gives the neutral 10000 instead of dividing.
  EXPECT_EQ(voltageGain(3300, 10000, 0), 10000);
}

TEST(VoltageCalibration, SampleFillsColumnTwo) {
  telemetry::TelemetryRecord r;
  r.packMv = -52000;
  // Row 1 takes packMv and rows 2 to 17 take the 16 cells; 65535 is kept as an unsigned value, not
  // read as negative.
  for (std::size_t i = 0; i < 16; ++i) r.cellMv[i] = static_cast<std::uint16_t>(3200 + i);
  r.cellMv[15] = 65535;
  CalibrationGrids g;
  takeVoltageSample(g, r);
  EXPECT_EQ(g.voltage.cell(2, 1), "-52000");
  EXPECT_EQ(g.voltage.cell(2, 2), "3200");
  EXPECT_EQ(g.voltage.cell(2, 17), "65535");
}

} // namespace
} // namespace bms::calibration
