// The value axes of the trends read in round numbers whatever the values span.

#include <gtest/gtest.h>

#include <cmath>

#include "trends/axis_ticks.h"

namespace bms::trends {

void PrintTo(const AxisTicks& t, std::ostream* out) { *out << "{" << t.min << ".." << t.max << " by " << t.step << "}"; }

namespace {

TEST(AxisTicks, RoundStepsAndEndsThatHoldTheValues) {
  struct Case {
    double low, high;
    AxisTicks expected;
  };
  const Case cases[] = {
      {42, 67, {40, 70, 10}},           // a SOC between 42 and 67 %
      {0, 100, {0, 100, 20}},           // SOC from empty to full
      {-3, 104, {-50, 150, 50}},        // SOC with its margin beyond both ends
      {3281, 3342, {3280, 3360, 20}},   // cell voltages in mV
      {52100, 53900, {52000, 54000, 500}},
      {-15234, 20011, {-20000, 30000, 10000}}, // current in mA, charging and discharging
      {25, 25, {25, 26, 1}},            // a flat line
      {24.2, 25.7, {24, 26, 1}},        // never a step below a whole unit
      {67, 42, {40, 70, 10}},           // ends given the other way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    EXPECT_EQ(roundTicks(c.low, c.high), c.expected);
  }
}

TEST(AxisTicks, EveryTickIsAMultipleOfARoundStep) {
  for (double low = -2000; low < 60000; low += 977.3) {
    for (double width : {0.0, 0.4, 3.0, 17.0, 250.0, 4321.0, 99999.0}) {
      const AxisTicks t = roundTicks(low, low + width);
      SCOPED_TRACE(testing::Message() << low << " +" << width << ": " << testing::PrintToString(t));
      EXPECT_LE(t.min, low);
      EXPECT_GE(t.max, low + width);
      EXPECT_LE(t.count(), 6);
      EXPECT_GE(t.count(), 2);
      const double mantissa = t.step / std::pow(10.0, std::floor(std::log10(t.step)));
      EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << mantissa;
      EXPECT_EQ(std::fmod(t.min, t.step), 0.0);
      EXPECT_EQ(std::fmod(t.max, t.step), 0.0);
    }
  }
}

} // namespace
} // namespace bms::trends
