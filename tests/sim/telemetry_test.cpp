// The simulated measurements: encoded where the tool reads them, plausible, moving and repeatable.

#include <gtest/gtest.h>

#include <numeric>

#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

using test::i32At;
using test::u16At;
using test::u32At;

TEST(Telemetry, RecordFieldsSitAtTheirOffsets) {
  Bus bus(Bus::defaultModules({2}), 9);
  // The first query at 0 starts the module's clock, so the answer at 70000 matches measure(70000).
  bus.write(link::bareQuery(2, 0x03), 0);
  bus.write(link::bareQuery(2, 0x03), 70'000);
  const auto frames = test::drain(bus);
  ASSERT_EQ(frames.size(), 2u);
  const link::Bytes data = test::dataOf(frames[1]);
  const Telemetry t = bus.module(2)->measure(70'000);

  // Offsets 60, 72, 84 and 92 of the 96 bytes are not checked here.
  ASSERT_EQ(data.size(), 96u);
  EXPECT_EQ(i32At(data, 0), t.packMv);
  EXPECT_EQ(i32At(data, 4), t.batteryMv);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(u16At(data, 8 + 2 * i), t.cellMv[i]);
  EXPECT_EQ(i32At(data, 40), t.currentMa);
  // Temperatures are read as signed 16-bit values, so values below zero would survive the
  // encoding.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(static_cast<std::int16_t>(u16At(data, 44 + 2 * i)), t.temperatures[i]);
  EXPECT_EQ(u32At(data, 64), t.alarm);
  EXPECT_EQ(u32At(data, 68), t.protection);
  EXPECT_EQ(u32At(data, 76), t.balance);
  EXPECT_EQ(u16At(data, 80), t.state);
  EXPECT_EQ(u16At(data, 82), t.soc);
  EXPECT_EQ(u32At(data, 88), t.dischargeCount);
}

TEST(Telemetry, AdcCountsFollowTheMeasurements) {
  Bus bus(Bus::defaultModules({2}), 9);
  const link::Bytes data = test::dataOf(test::ask(bus, link::bareQuery(2, 0x04), 0).at(0));
  const Telemetry t = bus.module(2)->measure(0);
  ASSERT_EQ(data.size(), 54u);
  // Cells use a 5000 mV full scale over 4096 counts: 3300 mV gives about 2703.4, so rounding stays
  // within one count.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(u16At(data, 2 + 2 * i), t.cellMv[i] * 4096.0 / 5000.0, 1.0);
  EXPECT_NEAR(u16At(data, 0), t.packMv * 4096.0 / 60000.0, 1.0);
  // All 27 words of the 54 bytes fit in 12 bits.
  for (std::size_t i = 0; i < 27; ++i) EXPECT_LE(u16At(data, 2 * i), 4095);
}

TEST(Telemetry, ValuesStayPlausibleAndSocFollowsTheCurrent) {
  // Seed 5 and address 1 give a run of 30 minutes sampled each second, 1800 records.
  const TelemetryModel model(5, 1);
  Telemetry previous = model.at(0);
  bool charged = false, discharged = false, alarmed = false, quiet = false;
  for (std::int64_t t = 1'000; t <= 30 * 60'000; t += 1'000) {
    const Telemetry now = model.at(t);
    for (std::uint16_t mv : now.cellMv) {
      ASSERT_GE(mv, 3'100);
      ASSERT_LE(mv, 3'400);
    }
    ASSERT_EQ(now.batteryMv, std::accumulate(now.cellMv.begin(), now.cellMv.end(), 0));
    ASSERT_LE(now.soc, 100);
    for (std::int16_t c : now.temperatures) {
      ASSERT_GE(c, 15);
      ASSERT_LE(c, 45);
    }
    switch (now.state) {
    // The sign of the current must match the state; any other state must report zero current.
    case kStateCharging: ASSERT_GT(now.currentMa, 0); charged = true; break;
    case kStateDischarging: ASSERT_LT(now.currentMa, 0); discharged = true; break;
    default: ASSERT_EQ(now.currentMa, 0);
    }
    // SOC may only rise while charging and only fall while discharging, and only between two
    // consecutive records in the same state.
    if (previous.state == kStateCharging && now.state == kStateCharging) {
      ASSERT_GE(now.soc, previous.soc);
    }
    if (previous.state == kStateDischarging && now.state == kStateDischarging) {
      ASSERT_LE(now.soc, previous.soc);
    }
    (now.alarm != 0 ? alarmed : quiet) = true;
    previous = now;
  }
  EXPECT_TRUE(charged);
  EXPECT_TRUE(discharged);
  EXPECT_TRUE(alarmed);
  EXPECT_TRUE(quiet);
}

TEST(Telemetry, SameSeedSameRecordsOtherSeedOrModuleOtherRecords) {
  const auto record = [](std::uint32_t seed, std::uint8_t address, std::int64_t t) {
    return encodeTelemetry(TelemetryModel(seed, address).at(t));
  };
  EXPECT_EQ(record(7, 1, 12'345), record(7, 1, 12'345));
  EXPECT_NE(record(7, 1, 12'345), record(8, 1, 12'345));
  EXPECT_NE(record(7, 1, 12'345), record(7, 2, 12'345));
  // A different time must change the record too, so the model moves rather than repeating.
  EXPECT_NE(record(7, 1, 12'345), record(7, 1, 42'345));
}

TEST(Telemetry, ModuleTimeCountsFromTheFirstCallOfTheBus) {
  // Both buses use seed 3; their first calls are 5,000,000 ms apart, yet the answers match because
  // module time starts at each bus's first call.
  Bus early(Bus::defaultModules({1}), 3);
  Bus late(Bus::defaultModules({1}), 3);
  const auto a = test::ask(early, link::bareQuery(1, 0x03), 100);
  const auto b = test::ask(late, link::bareQuery(1, 0x03), 5'000'100);
  EXPECT_EQ(a, b);
}

} // namespace
} // namespace bms::sim
