// Cell texts of the alarm grid: timestamps, thousandths, states, the alarm column of both layouts,
// and where each field sits in a record.

#include <gtest/gtest.h>

#include "device_records/alarm_record.h"

namespace bms::device_records {
namespace {

TEST(AlarmTexts, TimestampsHaveNoLeadingZerosAndATrailingSpace) {
  struct Case {
    DeviceTime t;
    const char* text;
  };
  const Case cases[] = {
      {{2013, 8, 1, 5, 9, 3, 7}, "2013-8-5 9:3:7 "},
      {{2024, 12, 6, 31, 23, 59, 58}, "2024-12-31 23:59:58 "},
      {{2020, 1, 0, 10, 0, 0, 0}, "2020-1-10 0:0:0 "},
      {{65535, 255, 9, 255, 255, 255, 255}, "65535-255-255 255:255:255 "},
  };
  // Each field prints in decimal without padding, even out-of-range values such as 255. The third
  // field of DeviceTime never appears in the text.
  for (const Case& c : cases) EXPECT_EQ(timestampText(c.t), c.text);
}

TEST(AlarmTexts, ThousandthsInShortestForm) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {{2500, "2.5"},       {0, "0"},         {-500, "-0.5"},       {-1500, "-1.5"},
                        {1, "0.001"},        {53123, "53.123"}, {100000, "100"},     {-120000, "-120"},
                        {2147483647, "2147483.647"}, {-2147483647 - 1, "-2147483.648"}, {10, "0.01"}};
  // The text drops trailing zeros and the point along with them. The ends of the int32 range print
  // without overflow: the lowest value, -2147483648, becomes "-2147483.648".
  for (const Case& c : cases) EXPECT_EQ(thousandthsText(c.value), c.text) << c.value;
}

TEST(AlarmTexts, StatesByValueAndUnknownStatesByNumber) {
  EXPECT_EQ(stateText(0), "STATUS_IDLE");
  EXPECT_EQ(stateText(1), "STATUS_CHG");
  EXPECT_EQ(stateText(2), "STATUS_DIS");
  EXPECT_EQ(stateText(4), "STATUS_FULL");
  // Values without a name print as "STATUS_" followed by the full unsigned number.
  EXPECT_EQ(stateText(3), "STATUS_3");
  EXPECT_EQ(stateText(4000000000U), "STATUS_4000000000");
}

TEST(AlarmTexts, AlarmColumnOfLongRecords) {
  struct Case {
    std::uint32_t protection, fault;
    const char* text;
  };
  // 0/0 and 15/15 are whole-record marks. Otherwise the protection texts are joined in bit order
  // with no separator, then a single space, then the fault texts. Some table entries carry their
  // own trailing spaces, as the bit-12 and bit-20 cases show.
  const Case cases[] = {
      {0, 0, "ShutDown "},
      {15, 15, "PowerON "},
      {15, 0, "PROTECT_PACK_OVPROTECT_BATT_OVPROTECT_CELL_OVPROTECT_PACK_UV "},
      {0, 15, " FAULT_V_SENSORFAULT_T_SENSORFAULT_CHGFAULT_DIS"},
      {1U << 0 | 1U << 7, 0, "PROTECT_PACK_OVPROTECT_DIS_OC "},
      {1U << 0 | 1U << 7, 1U << 1, "PROTECT_PACK_OVPROTECT_DIS_OC FAULT_T_SENSOR"},
      {1U << 12, 1U << 12, "PROTECT_SOC_L  FAULT_SWITCH_OFF   "},
      {1U << 20, 1U << 10, "PROTECT_PSP         FAULT_536_COMM   "},
      // Bits without a text show their number.
      {1U << 21 | 1U << 31, 1U << 13, "BIT21BIT31 BIT13"},
      {1U << 5 | 1U << 25, 0, "PROTECT_CELL_UVBIT25 "},
  };
  for (const Case& c : cases) EXPECT_EQ(longAlarmText(c.protection, c.fault), c.text) << c.protection << "/" << c.fault;
}

TEST(AlarmTexts, AlarmColumnOfShortRecords) {
  struct Case {
    std::uint32_t alarm;
    const char* text;
  };
  // One 32-bit word in this layout. Bits 0 to 18 are protection texts, bits 19 to 28 are fault
  // texts, bit 29 has an empty entry, and bits 30 and 31 print as BIT followed by their number.
  // There are no whole-record marks and no space between the groups, so 15 is not PowerON.
  const Case cases[] = {
      {0, ""},
      {15, "PROTECT_PACK_OVPROTECT_BATT_OVPROTECT_CELL_OVPROTECT_PACK_UV"},
      {1U << 18, "PROTECT_CHG_UTOV  "},
      {1U << 19, "FAULT_V_SENSOR"},
      {1U << 28, "FAULT_REV"},
      {1U << 7 | 1U << 20, "PROTECT_DIS_OCFAULT_T_SENSOR"},
      {1U << 29, ""}, // the table's last entry is empty
      {1U << 30 | 1U << 31 | 1U << 0, "PROTECT_PACK_OVBIT30BIT31"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortAlarmText(c.alarm), c.text) << c.alarm;
}

TEST(AlarmTexts, TextTablesHaveTheirSizes) {
  // 21 protection entries cover bits 0 to 20, so bit 21 of a long record prints as BIT21. 13 fault
  // entries cover bits 0 to 12, so bit 13 prints as BIT13. The short table starts its faults at
  // index 19.
  EXPECT_EQ(protectionTexts().size(), 21u);
  EXPECT_EQ(faultTexts().size(), 13u);
  EXPECT_EQ(shortAlarmTexts().size(), 30u);
  EXPECT_EQ(shortAlarmTexts()[19], faultTexts()[0]);
  EXPECT_EQ(shortAlarmTexts()[18], protectionTexts()[18]);
}

// A long and a short record with every field at its offset, little-endian.
std::vector<std::uint8_t> handRecord(bool longLayout) {
  // Both layouts use 8-byte start and end times, then state, current, voltage and capacity as
  // 32-bit words. Next come one alarm word (short) or separate protection and fault words (long).
  // Then ambient, four temperatures, two spare bytes and sixteen cells, each 16 bits. That gives
  // 36+12+32 = 80 bytes short and 40+12+32 = 84 long.
  std::vector<std::uint8_t> b(longLayout ? 84 : 80, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, 2013, 2);
  b[2] = 8, b[3] = 1, b[4] = 5, b[5] = 9, b[6] = 3, b[7] = 7;
  put(8, 2014, 2);
  b[10] = 12, b[11] = 2, b[12] = 31, b[13] = 23, b[14] = 59, b[15] = 1;
  put(16, 2, 4);
  // Stored as the 32-bit two's complement of -1500, so it decodes back to "-1.5".
  put(20, static_cast<std::uint32_t>(-1500), 4);
  put(24, 53123, 4);
  put(28, 2500, 4);
  std::size_t at = 32;
  if (longLayout) {
    put(32, 1U << 0 | 1U << 7, 4);
    put(36, 1U << 1, 4);
    at = 40;
  } else {
    put(32, 1U << 0 | 1U << 20, 4);
    at = 36;
  }
  put(at, static_cast<std::uint32_t>(-5), 2);
  // The temperatures run from -10 to -7. row[9] = "-10" and row[12] = "-7" show they are read as
  // signed 16-bit values.
  for (std::uint32_t i = 0; i < 4; ++i) put(at + 2 + 2 * i, static_cast<std::uint32_t>(20 + static_cast<int>(i) - 30), 2);
  put(at + 10, 0xFFFF, 2); // spare bytes: never shown
  // The last cell value, 33300, exceeds 32767. row[28] = "33300" therefore shows that cells are
  // read unsigned.
  for (std::uint32_t i = 0; i < 16; ++i) put(at + 12 + 2 * i, 3300 + i * 2000, 2); // up to 33300: unsigned
  return b;
}

TEST(AlarmTexts, RowOfEachLayoutFromItsOffsets) {
  for (bool longLayout : {true, false}) {
    // 29 cells per row: the given number, both times, state, current, voltage, capacity, alarm,
    // ambient, four temperatures and sixteen cells.
    const auto row = rowTexts(7, decodeRecord(handRecord(longLayout), longLayout));
    ASSERT_EQ(row.size(), 29u);
    EXPECT_EQ(row[0], "7");
    EXPECT_EQ(row[1], "2013-8-5 9:3:7 ");
    EXPECT_EQ(row[2], "2014-12-31 23:59:1 ");
    EXPECT_EQ(row[3], "STATUS_DIS");
    EXPECT_EQ(row[4], "-1.5");
    EXPECT_EQ(row[5], "53.123");
    EXPECT_EQ(row[6], "2.5");
    // The short word sets bit 0 and bit 20. Bit 20 is the second fault text, the same
    // FAULT_T_SENSOR that the long record gets from its fault bit 1.
    EXPECT_EQ(row[7], longLayout ? "PROTECT_PACK_OVPROTECT_DIS_OC FAULT_T_SENSOR" : "PROTECT_PACK_OVFAULT_T_SENSOR");
    EXPECT_EQ(row[8], "-5");
    EXPECT_EQ(row[9], "-10");
    EXPECT_EQ(row[12], "-7");
    EXPECT_EQ(row[13], "3300");
    EXPECT_EQ(row[28], "33300");
  }
}

TEST(AlarmTexts, ShortRecordsReadPastTheirEndAsZero) {
  const std::vector<std::uint8_t> half(9, 0x11);
  // Nine bytes of 0x11 are decoded as a long record, so the start year reads bytes 0 and 1 as
  // 0x1111.
  const AlarmRecord r = decodeRecord(half, true);
  EXPECT_EQ(r.start.year, 0x1111);
  EXPECT_EQ(r.end.year, 0x11); // bytes 8, 9: one inside, one past the end
  // Fields lying wholly past the end, such as the last cell, read as 0.
  EXPECT_EQ(r.cells[15], 0);
}

} // namespace
} // namespace bms::device_records
