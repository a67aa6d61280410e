/*
 * Tests how RunStateModel colours the slot of one polled module across poll rounds. A round is
 * resetForPolling, then markPolled, then showStored if an answer came, then recolour. The expected
 * SlotLook values are read back with slot. An answered slot takes the colour storedStateColour
 * gives its record and a lime bar filled to its SOC. A slot that stays silent on a later round
 * turns grey and loses its detail view but keeps its labels.
 */
#include "telemetry/run_state_model.h"

#include <gtest/gtest.h>

#include "record_bytes.h"

namespace bms::telemetry {
namespace {

using test::RecordBytes;
namespace off = test::offset;

// One poll round for slot 4: the request, the answer (if any), then the next poll step recolours it.
SlotLook pollSlot4(RunStateModel& m, const TelemetryRecord* answer) {
  m.resetForPolling();
  m.markPolled(4);
  if (answer) m.showStored(4, *answer);
  // An answered round passes the record's stored colour; a silent round passes kCommLost. So
  // `answer != nullptr` selects both the answered flag and the colour.
  m.recolour(4, answer != nullptr, answer ? storedStateColour(*answer) : state_colour::kCommLost);
  return m.slot(4);
}

TEST(RunStateColours, AnsweredSlotTakesItsStateColourWithALimeBarAtTheSoc) {
  struct Case {
    const char* what;
    std::uint16_t state;
    std::uint32_t alarm, protection, failure;
    link::Colour back;
  };
  const Case cases[] = {
      {"charge, no alarm", 1, 0, 0, 0, 0x80D98D},
      {"idle", 0, 0, 0, 0, 0xF1D2B4},
      {"discharge", 2, 0, 0, 0, 0xFFFFAA},
      {"full", 4, 0, 0, 0, 0x80FF00},
      {"unknown state", 3, 0, 0, 0, link::colour::kSystemWindow},
      {"alarm over state", 1, 4, 0, 0, 0xFFD0FF},
      {"alarm 4 and failure 1", 1, 4, 0, 1, 0x6A6AFF},
      {"protection over alarm", 0, 1, 8, 0, 0x6A6AFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunStateModel m;
    // The SOC is fixed at 63 in every case, so each case must give progress 63 and the lime bar
    // whatever its back colour.
    const TelemetryRecord r = test::wordsRecord(c.state, c.alarm, c.protection, c.failure, 63);
    const SlotLook look = pollSlot4(m, &r);
    EXPECT_EQ(look.batteryBack, c.back);
    EXPECT_EQ(look.capBack, c.back);
    EXPECT_EQ(look.batteryBar, 0x00FF00u);
    EXPECT_EQ(look.progress, 63);
    EXPECT_TRUE(m.canShowDetail(4));
  }
}

TEST(RunStateColours, SilentSlotTurnsGreyEmptiesItsBarAndCannotBeOpened) {
  RunStateModel m;
  RecordBytes earlier;
  // Battery 51000 mV, current 250 mA and state 1 (charge) form the last record this slot answered.
  earlier.u32(off::kBattery, 51000).u32(off::kCurrent, 250).u16(off::kSoc, 80).u16(off::kState, 1);
  const TelemetryRecord r = earlier.decoded();
  pollSlot4(m, &r);
  ASSERT_TRUE(m.canShowDetail(4));

  // In the second round there is no resetForPolling and no showStored. Only `recolour(…, false,
  // …)` runs, so the grey look below comes from the missing answer alone.
  m.markPolled(4);
  m.recolour(4, false, storedStateColour(r));
  const SlotLook& look = m.slot(4);
  EXPECT_EQ(look.batteryBack, 0xB0ACB9u);
  EXPECT_EQ(look.capBack, 0xB0ACB9u);
  EXPECT_EQ(look.batteryBar, 0xB0ACB9u);
  EXPECT_EQ(look.progress, 0);
  EXPECT_FALSE(m.canShowDetail(4));
  EXPECT_EQ(look.voltageLabel, "V  51000mV") << "labels keep the last stored record";
  EXPECT_EQ(look.currentLabel, "I  250mA");
}

TEST(RunStateColours, WhiteSlotsCannotBeOpened) {
  RunStateModel m;
  EXPECT_FALSE(m.canShowDetail(0)) << "never polled";
  m.resetForPolling();
  EXPECT_FALSE(m.canShowDetail(63)) << "polling just started";
  // Slot 63 is reset but not polled yet, so its cap keeps the 3D-light system colour and its
  // voltage label keeps only its prefix.
  EXPECT_EQ(m.slot(63).capBack, link::colour::kSystem3DLight);
  EXPECT_EQ(m.slot(63).voltageLabel, "V ");
}

TEST(RunStateColours, VoltageLabelShowsTheBatteryVoltageNotThePackVoltage) {
  RunStateModel m;
  RecordBytes bytes;
  // The current bytes read little-endian as 0xFFFFFA24, which is -1500 as a signed 32-bit value.
  // The pack voltage (53600) differs from the battery voltage so the label shows which one it
  // uses.
  bytes.u32(off::kPack, 53600).u32(off::kBattery, 51200).put(off::kCurrent, {0x24, 0xFA, 0xFF, 0xFF}).u16(off::kSoc, 57);
  m.resetForPolling();
  m.markPolled(9);
  m.showStored(9, bytes.decoded());
  EXPECT_EQ(m.slot(9).voltageLabel, "V  51200mV");
  EXPECT_EQ(m.slot(9).currentLabel, "I  -1500mA");
  EXPECT_EQ(m.slot(9).batteryBack, 0x00FFFFu) << "yellow until the next poll step";
  EXPECT_EQ(m.slot(9).progress, 57);
}

} // namespace
} // namespace bms::telemetry
