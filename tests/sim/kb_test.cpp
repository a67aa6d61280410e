// Coefficient block: written blocks are kept and read back, and they scale what the module reports.

#include <gtest/gtest.h>

#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

struct LayoutCase {
  bool sixPoint;
  std::size_t size;
  std::uint16_t readLength;
};

class KbLayouts : public ::testing::TestWithParam<LayoutCase> {};

// A block of the module's own layout is written with command 0x08 and read back with 0x07; byte 7
// of the write answer is 0 on acceptance, as the refusal test below contrasts with 2.
TEST_P(KbLayouts, WrittenBlockComesBack) {
  auto modules = Bus::defaultModules({1});
  modules[0].sixPointKb = GetParam().sixPoint;
  Bus bus(modules, 1);
  link::Bytes block(GetParam().size);
  // Each byte gets a distinct pattern value, wrapping modulo 256 (i = 40 gives 283, stored as 27),
  // so a shifted or truncated read-back cannot match by chance.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);

  const auto written = test::ask(bus, link::buildFrame(1, 0x08, block));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0][7], 0);

  const auto read = test::ask(bus, link::bareQuery(1, 0x07));
  ASSERT_EQ(read.size(), 1u);
  // In both cases the length field exceeds the data size by 5: 66 gives 71 and 58 gives 63.
  EXPECT_EQ(link::lengthField(read[0]), GetParam().readLength);
  EXPECT_EQ(test::dataOf(read[0]), block);
}

TEST_P(KbLayouts, BlockOfTheOtherLayoutIsRefusedAndNotStored) {
  auto modules = Bus::defaultModules({1});
  modules[0].sixPointKb = GetParam().sixPoint;
  Bus bus(modules, 1);
  const link::Bytes before = bus.module(1)->kb().bytes();
  // Sends the other layout's size: a six-point module expects 66 bytes and gets 58, the other
  // expects 58 and gets 66.
  const link::Bytes other(GetParam().sixPoint ? 58 : 66, 0x22);

  const auto written = test::ask(bus, link::buildFrame(1, 0x08, other));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0][7], 2);
  // The stored bytes must be unchanged, so a refused write leaves no partial copy behind.
  EXPECT_EQ(bus.module(1)->kb().bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Sim, KbLayouts,
                         ::testing::Values(LayoutCase{true, 66, 71}, LayoutCase{false, 58, 63}));

TEST(Kb, DefaultBlockIsNeutral) {
  for (bool six : {true, false}) {
    const KbBlock kb(six);
    for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(kb.voltageGain(i), 10000);
    EXPECT_EQ(kb.chargeGain(), 10000);
    EXPECT_EQ(kb.chargeOffset(), 0);
    EXPECT_EQ(kb.dischargeGain(), 10000);
    EXPECT_EQ(kb.temperatureGain(0), 10000);
    EXPECT_EQ(kb.temperatureGain(7), 10000);
  }
}

TEST(Kb, WrittenGainsScaleTheReportedMeasurements) {
  Bus plain(Bus::defaultModules({1}), 4);
  Bus calibrated(Bus::defaultModules({1}), 4);
  KbBlock kb(true);
  // Starting from the default bytes leaves every other coefficient neutral, so only the first
  // cell's gain differs between the two buses.
  link::Bytes block = kb.bytes();
  block[2] = 0xF8; // cell 1 gain 11000 = 0x2AF8
  block[3] = 0x2A;
  test::ask(calibrated, link::buildFrame(1, 0x08, block));

  // Both buses use seed 4, so their raw models agree; 43 samples from 0 to 294000 ms compare them
  // along the way.
  for (std::int64_t t = 0; t < 300'000; t += 7'000) {
    const Telemetry raw = plain.module(1)->measure(t);
    const Telemetry cal = calibrated.module(1)->measure(t);
    // Integer arithmetic truncates: a raw 3301 mV becomes 3301 * 11000 / 10000 = 3631.
    EXPECT_EQ(cal.cellMv[0], raw.cellMv[0] * 11000 / 10000);
    EXPECT_EQ(cal.cellMv[1], raw.cellMv[1]);
    // The battery voltage shifts by exactly the first cell's change, so it is computed from the
    // calibrated cells.
    EXPECT_EQ(cal.batteryMv, raw.batteryMv + cal.cellMv[0] - raw.cellMv[0]);
  }
}

} // namespace
} // namespace bms::sim
