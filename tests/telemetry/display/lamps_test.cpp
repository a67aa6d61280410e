/*
 * Tests the fixed lamp tables and the colour rules built on them. It checks which lamps carry a
 * hint, which alarm and protection rows are hidden or ignore their word, and what colour each
 * single-lamp function gives for a set or clear bit. LampPanel keeps one colour per lamp name,
 * updated by each show call, and answers nullopt for names it does not have.
 */
#include "telemetry/lamps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bms::telemetry {
namespace {

TEST(Lamps, OnlyTheCalibrationLampsCarryTheHint) {
  std::set<std::string_view> hinted;
  for (const auto& l : kOthersLamps)
    if (!l.hint.empty()) {
      hinted.insert(l.lamp);
      EXPECT_EQ(l.hint, "未校准红灯亮，已校准灭");
    }
  // Exactly these three lamps of kOthersLamps have a hint, and they all share the same text.
  EXPECT_EQ(hinted, (std::set<std::string_view>{"S_Adjusted_V", "S_Adjusted_C", "S_Chg_Limit"}));
}

TEST(Lamps, HiddenRowsAndLampsThatNoWordLights) {
  std::set<int> hidden, alarmIgnored, protectionIgnored;
  for (const auto& r : kAlarmProtectionRows) {
    if (!r.shown) {
      hidden.insert(r.bit);
      EXPECT_TRUE(r.label.empty()) << r.name;
    }
    if (!r.alarmFollowsWord) alarmIgnored.insert(r.bit);
    if (!r.protectionFollowsWord) protectionIgnored.insert(r.bit);
  }
  // Bits 3 and 13 are hidden rows with empty labels. Their lamps follow neither word, and the
  // alarm lamps of bits 16 to 19 ignore the alarm word as well.
  EXPECT_EQ(hidden, (std::set<int>{3, 13}));
  EXPECT_EQ(alarmIgnored, (std::set<int>{3, 13, 16, 17, 18, 19}));
  EXPECT_EQ(protectionIgnored, (std::set<int>{3, 13}));
  EXPECT_EQ(kAlarmProtectionRows[15].label, "Reverse Connection ");
  // Lamp names are stored in the table rather than derived from the index: row 16 names S_Alarm18
  // while row 19 names S_Protect20.
  EXPECT_EQ(kAlarmProtectionRows[16].alarmLamp, "S_Alarm18");
  EXPECT_EQ(kAlarmProtectionRows[19].protectionLamp, "S_Protect20");
  EXPECT_EQ(kAlarmProtectionRows[13].name, "ALARM_CHG_SHORT");
}

TEST(Lamps, SingleLampRules) {
  const AlarmProtectionRow& cellOver = kAlarmProtectionRows[2];
  const AlarmProtectionRow& packUnder = kAlarmProtectionRows[3];
  const AlarmProtectionRow& lowTempCharge = kAlarmProtectionRows[16];
  struct Case {
    const char* what;
    link::Colour got, expected;
  };
  const Case cases[] = {
      {"others set", othersLampColour(kOthersLamps[1], 0x2), 0x80FF00},
      {"others clear", othersLampColour(kOthersLamps[1], 0x1), 0xF1D2B4},
      {"alarm set", alarmLampColour(cellOver, 0x4), 0xFFD0FF},
      {"alarm clear", alarmLampColour(cellOver, 0xFFFFFFFB), 0x80FF00},
      {"alarm of a hidden row", alarmLampColour(packUnder, 0x8), 0x80FF00},
      {"alarm bit 16", alarmLampColour(lowTempCharge, 0x10000), 0x80FF00},
      {"protection set", protectionLampColour(cellOver, 0x4), 0x6A6AFF},
      {"protection of a hidden row", protectionLampColour(packUnder, 0x8), 0x80FF00},
      {"protection bit 16", protectionLampColour(lowTempCharge, 0x10000), 0x6A6AFF},
      {"failure bit 8", failureLampColour(kFailureLamps[7], 0x100), 0x6A6AFF},
      {"failure clear", failureLampColour(kFailureLamps[6], 0x100), 0x80FF00},
      {"state lit", stateLampColour(kStateLamps[3], 4), 0x80FF00},
      {"state not lit", stateLampColour(kStateLamps[3], 1), 0xC0C0C0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(kFailureLamps[6].lamp, "S_Fail8");
}

TEST(Lamps, PanelLooksUpLampsByNameAndRejectsUnknownNames) {
  LampPanel panel;
  panel.showOthers(1);
  panel.showState(2);
  panel.showAlarm(1u << 15);
  panel.showProtection(1u << 19);
  panel.showFailure(1u << 5);
  // Each show call sets the colours of its own lamp group only. State 2 colours S_DisStatus
  // 0xFFFFAA, and alarm bit 15 lights S_Alarm16.
  EXPECT_EQ(panel.colour("S_Heater"), 0x80FF00u);
  EXPECT_EQ(panel.colour("S_DisStatus"), 0xFFFFAAu);
  EXPECT_EQ(panel.colour("S_Alarm16"), 0xFFD0FFu);
  EXPECT_EQ(panel.colour("S_Protect20"), 0x6A6AFFu);
  EXPECT_EQ(panel.colour("S_Fail6"), 0x6A6AFFu);
  // Names the panel does not hold, the empty name included, give nullopt rather than a colour.
  EXPECT_EQ(panel.colour("S_Alarm17"), std::nullopt);
  EXPECT_EQ(panel.colour("S_Fail7"), std::nullopt);
  EXPECT_EQ(panel.colour(""), std::nullopt);
}

TEST(Lamps, AlarmLampsOfBits16To19AreClearedByTheProtectionStep) {
  LampPanel panel;
  panel.showAlarm(0xFFFFFFFF);
  // Before any protection step, these lamps keep the starting grey 0xC0C0C0 even with every alarm
  // bit set.
  EXPECT_EQ(panel.colour("S_Alarm18"), 0xC0C0C0u) << "the alarm step does not touch them";
  // Hidden row bit 3 stays green while bit 0 lights S_Alarm1.
  EXPECT_EQ(panel.colour("S_Alarm4"), 0x80FF00u);
  EXPECT_EQ(panel.colour("S_Alarm1"), 0xFFD0FFu);
  panel.showProtection(0);
  // showProtection sets these four alarm lamps green whatever its word, so it must run after
  // showAlarm for them to show anything.
  for (const char* lamp : {"S_Alarm18", "S_Alarm19", "S_Alarm20", "S_Alarm21"}) EXPECT_EQ(panel.colour(lamp), 0x80FF00u);
}

} // namespace
} // namespace bms::telemetry
