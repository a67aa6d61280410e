/*
 * Tests how TelemetryPageModel shows one decoded telemetry record. The record's values go into a
 * 6×19 text grid, its word bits light named lamps, and its state and words colour a battery gauge.
 * Records come from decodeTelemetry on answer frames built byte by byte. The tests check
 * little-endian decoding and signed versus unsigned fields, the fixed name and unit cells, and
 * each lamp table against the bit it follows. They also check the precedence among state, alarm,
 * protection and failure colours, that a later record overwrites everything the earlier one set,
 * and the values the page keeps for logging.
 */
#include "telemetry/telemetry_page_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "record_bytes.h"

namespace bms::telemetry {
namespace {

using test::RecordBytes;
using test::wordsRecord;
namespace off = test::offset;

// Fixed record time for tests that do not look at the time cell.
constexpr link::DateTime kNow{2026, 3, 4, 5, 6, 7};
// The colour the tests expect from an alarm, protection or failure lamp whose bit is clear.
constexpr link::Colour kLampClear = 0x80FF00;

// One field written as raw bytes at `offset`, plus the (column, row) cell where its text must
// appear.
struct DecodeCase {
  const char* what;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  int column, row;
  const char* text;
};

TEST(TelemetryPage, ValuesAreDecodedLittleEndianWithTheirSigns) {
  // Worked values: bytes {0x2C, 0x0D} read as 0x0D2C = 3372. Bytes {0xF6, 0xFF} read as 0xFFF6,
  // which is -10 when signed. The balance bytes read as 0x80008001 = 2147483648 + 32768 + 1 =
  // 2147516417, so all 32 bits show.
  const DecodeCase cases[] = {
      {"pack voltage is little-endian", off::kPack, {0x00, 0x10, 0x00, 0x00}, 1, 0, "4096"},
      {"battery voltage", off::kBattery, {0x00, 0xC8, 0x00, 0x00}, 1, 1, "51200"},
      {"negative current", off::kCurrent, {0x24, 0xFA, 0xFF, 0xFF}, 1, 18, "-1500"},
      {"cell voltage 0xFFFF is unsigned", off::kCell1, {0xFF, 0xFF}, 1, 2, "65535"},
      {"cell 16", off::kCell1 + 30, {0x2C, 0x0D}, 1, 17, "3372"},
      {"temperature is signed 16-bit", off::kTemp1, {0xF6, 0xFF}, 4, 0, "-10"},
      {"temperature 8", off::kTemp1 + 14, {0x19, 0x00}, 4, 7, "25"},
      {"alarm word with bit 31 is unsigned", off::kAlarm, {0x00, 0x00, 0x00, 0x80}, 4, 9, "2147483648"},
      {"others word", off::kOthers, {0x05, 0x00, 0x00, 0x00}, 4, 8, "5"},
      {"protection word", off::kProtection, {0x00, 0x00, 0x01, 0x00}, 4, 10, "65536"},
      {"failure word", off::kFailure, {0xFF, 0xFF, 0xFF, 0xFF}, 4, 11, "4294967295"},
      {"balance word shows all 32 bits", off::kBalance, {0x01, 0x80, 0x00, 0x80}, 4, 12, "2147516417"},
      {"battery state", off::kState, {0x04, 0x00}, 4, 13, "4"},
      {"SOC", off::kSoc, {0x39, 0x00}, 4, 14, "57"},
      {"capacity retention", off::kRetention, {0x60, 0x00, 0x00, 0x00}, 4, 15, "96"},
      {"discharge count", off::kDischargeCount, {0xE8, 0x03, 0x00, 0x00}, 4, 16, "1000"},
      {"total discharge", off::kTotalDischarge, {0x10, 0x27, 0x00, 0x00}, 4, 17, "10000"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBytes bytes;
    // Only this field's bytes are set. Every other field decodes as zero, so the checked cell
    // depends on this case alone.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) bytes.data.at(c.offset + i) = c.bytes[i];
    TelemetryPageModel page;
    // "1" is the serial text passed with the record.
    page.show(decodeTelemetry(bytes.frame()), kNow, "1");
    EXPECT_EQ(page.grid().cell(c.column, c.row), c.text);
  }
}

TEST(TelemetryPage, AShortFrameLetThroughReadsZerosBeyondItsEnd) {
  // A foreign-address answer is not length-checked: only the pack and battery voltage arrived.
  RecordBytes bytes;
  bytes.u32(off::kPack, 52000).u32(off::kBattery, 51200);
  // Only the first 8 data bytes go into the frame: the pack voltage at offset 0 and the battery
  // voltage at offset 4.
  link::Bytes data(bytes.data.begin(), bytes.data.begin() + 8);
  // The answer comes from address 7, not the default address 1 that RecordBytes::frame uses.
  const link::Bytes shortFrame = link::buildResponse(7, 0x83, 0, data);
  const TelemetryRecord r = decodeTelemetry(shortFrame);
  EXPECT_EQ(r.packMv, 52000);
  EXPECT_EQ(r.batteryMv, 51200);
  EXPECT_EQ(r.currentMa, 0);
  EXPECT_EQ(r.temperatures[7], 0);
  EXPECT_EQ(r.alarm, 0u);
  EXPECT_EQ(r.state, 0u);
  EXPECT_EQ(r.soc, 0u);
  EXPECT_EQ(r.totalDischarge, 0u);
  EXPECT_EQ(r.serial, "");

  TelemetryPageModel page;
  page.show(r, kNow, "7");
  EXPECT_EQ(page.grid().cell(1, 0), "52000");
  // The current and total-discharge cells show 0 because those fields lie beyond the 8 bytes that
  // arrived.
  EXPECT_EQ(page.grid().cell(1, 18), "0");
  EXPECT_EQ(page.grid().cell(4, 17), "0");
  EXPECT_EQ(page.lamps().colour("S_IdleStatus"), 0xF1D2B4u) << "state 0 is idle";
}

TEST(TelemetryPage, SerialAnswerCarriesTheSerialTextAndTheSameRecord) {
  struct Case {
    const char* serial;
    const char* expected;
  };
  // The 20-character serial fills every serial byte. The decoder must stop at kSerialSize rather
  // than look for a zero. The empty serial is sent as 20 zero bytes and must decode to empty text.
  const Case cases[] = {{"BMS-2024-0001", "BMS-2024-0001"},
                        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"}, // all 20 bytes, no terminating zero
                        {"", ""}};
  RecordBytes bytes;
  // The record part is the same for every case, so pack and SOC must decode unchanged whatever
  // serial follows.
  bytes.u32(off::kPack, 4096).u16(off::kSoc, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    const TelemetryRecord r = decodeTelemetry(bytes.serialFrame(c.serial));
    EXPECT_EQ(r.serial, c.expected);
    EXPECT_EQ(r.packMv, 4096);
    EXPECT_EQ(r.soc, 80u);
  }
}

TEST(TelemetryPage, NamesAndUnitsAreWrittenOnceWithTheirBlanks) {
  TelemetryPageModel page;
  const link::TextGrid& g = page.grid();
  // Columns 0 and 3 hold names, columns 1 and 4 hold values, and columns 2 and 5 hold units. Rows
  // 0–18 cover pack, battery, 16 cells and current on the left. On the right they cover 8
  // temperatures, then the words, SOC, counters and record time.
  EXPECT_EQ(g.columns(), 6);
  EXPECT_EQ(g.rows(), 19);
  struct Cell {
    int column, row;
    const char* text;
  };
  const Cell cells[] = {
      {0, 0, "  PACK     VOLT"},   {0, 1, "  BATT     VOLT"},   {0, 2, "CELL [1]   VOLT"},
      {0, 10, "CELL [9]   VOLT"},  {0, 11, "CELL [10]  VOLT"},  {0, 17, "CELL [16]  VOLT"},
      {0, 18, "CURRENT"},          {2, 0, "mV"},               {2, 17, "mV"},
      {2, 18, "mA"},               {3, 0, "CELL [1]   TEMP."}, {3, 7, "CELL [8]   TEMP."},
      {3, 8, "OTHERS"},            {3, 9, "ALARM      STATE"}, {3, 10, "PROTECT  STATE"},
      {3, 11, "   FAIL        STATE"}, {3, 12, "BALANCE  STATE"}, {3, 13, "BATTERY  STATE"},
      {3, 14, "SOC"},              {3, 15, "SOC.HEALTH"},      {3, 16, "DISCHG.TIMES"},
      {3, 17, "TOTLE  DISCHG.SOC"}, {3, 18, "RECORD  TIME"},   {5, 0, "Degree"},
      {5, 7, "Degree"},            {5, 8, ""},                 {5, 9, ""},
      {5, 13, ""},                 {5, 14, "%"},               {5, 15, "%"},
      {5, 16, "Times"},            {5, 17, "AH"},              {5, 18, ""},
  };
  for (const Cell& c : cells) EXPECT_EQ(g.cell(c.column, c.row), c.text) << "(" << c.column << ", " << c.row << ")";
  // Every value cell in both value columns must be empty before any record is shown.
  for (int row = 0; row < 19; ++row) {
    EXPECT_EQ(g.cell(1, row), "") << "value cells start empty";
    EXPECT_EQ(g.cell(4, row), "") << "value cells start empty";
  }
  EXPECT_EQ(TelemetryPageModel::kColumnWidths, (std::array<int, 6>{90, 100, 60, 90, 100, 60}));
  EXPECT_EQ(TelemetryPageModel::kRowHeight, 20);
}

TEST(TelemetryPage, BeforeTheFirstRecordEveryLampIsSilverAndTheGaugeWhite) {
  TelemetryPageModel page;
  EXPECT_FALSE(page.hasRecord());
  std::vector<std::string_view> names;
  for (const auto& l : kOthersLamps) names.push_back(l.lamp);
  for (const auto& r : kAlarmProtectionRows) {
    names.push_back(r.alarmLamp);
    names.push_back(r.protectionLamp);
  }
  for (const auto& l : kFailureLamps) names.push_back(l.lamp);
  for (const auto& l : kStateLamps) names.push_back(l.lamp);
  // 5 others lamps, an alarm and a protection lamp for each of 20 rows, 8 failure lamps and 4
  // state lamps, which makes 57 names.
  EXPECT_EQ(names.size(), 5u + 40u + 8u + 4u);
  for (std::string_view n : names) EXPECT_EQ(page.lamps().colour(n), 0xC0C0C0u) << n;
  EXPECT_EQ(page.gauge().back, 0xFFFFFFu);
  EXPECT_EQ(page.gauge().bar, 0x00FF00u);
  EXPECT_EQ(page.gauge().progress, 0);
}

TEST(TelemetryPage, AlarmWordEightLightsNoLampButTurnsBothGaugesAlarmColour) {
  TelemetryPageModel page;
  // Alarm 8 is bit 3. EachSingleBitLightsOnlyItsOwnVisibleLamp shows that bit 3 has no alarm lamp,
  // yet any nonzero alarm word still gives the gauge the alarm colour.
  page.show(wordsRecord(0, 8, 0, 0), kNow, "1");
  EXPECT_EQ(page.grid().cell(4, 9), "8");
  for (const auto& row : kAlarmProtectionRows) {
    EXPECT_EQ(page.lamps().colour(row.alarmLamp), kLampClear) << row.alarmLamp;
    EXPECT_EQ(page.lamps().colour(row.protectionLamp), kLampClear) << row.protectionLamp;
  }
  EXPECT_EQ(page.gauge().back, 0xFFD0FFu);
  EXPECT_EQ(page.gauge().capBack, 0xFFD0FFu);
}

TEST(TelemetryPage, ProtectionBit16LightsProtect17WhileAlarmBit16LightsNothing) {
  TelemetryPageModel page;
  // Bit 16 is set in both words. Protection lamps exist up to bit 19 but alarm lamps stop at bit
  // 15, and lamp numbers are bit + 1.
  page.show(wordsRecord(0, 0x00010000, 0x00010000, 0), kNow, "1");
  EXPECT_EQ(page.lamps().colour("S_Protect17"), 0x6A6AFFu);
  EXPECT_EQ(page.lamps().colour("S_Alarm18"), kLampClear);
  EXPECT_EQ(page.lamps().colour("S_Protect16"), kLampClear);
  EXPECT_EQ(page.lamps().colour("S_Protect18"), kLampClear);
  EXPECT_EQ(page.gauge().back, 0x6A6AFFu) << "protection wins over the alarm";
  EXPECT_EQ(page.gauge().capBack, 0x6A6AFFu);
}

TEST(TelemetryPage, EachSingleBitLightsOnlyItsOwnVisibleLamp) {
  const std::set<std::string> everyAlarmLamp = [] {
    std::set<std::string> s;
    for (const auto& r : kAlarmProtectionRows) s.emplace(r.alarmLamp);
    return s;
  }();
  // One bit is set in all three words at once. Each lit lamp's name must be its bit + 1, and at
  // most one lamp of each kind may light.
  for (int bit = 0; bit < 32; ++bit) {
    SCOPED_TRACE(::testing::Message() << "bit " << bit);
    const std::uint32_t w = 1u << bit;
    TelemetryPageModel page;
    page.show(wordsRecord(0, w, w, w), kNow, "1");
    // Bits without a lamp: alarm bits 3, 13 and 16–31; protection bits 3, 13 and 20–31; failure
    // bits 6 and 9–31.
    const bool alarmLamp = bit <= 15 && bit != 3 && bit != 13;
    const bool protectionLamp = bit <= 19 && bit != 3 && bit != 13;
    const bool failureLamp = bit <= 8 && bit != 6;
    int litAlarm = 0, litProtection = 0, litFailure = 0;
    for (const auto& r : kAlarmProtectionRows) {
      if (page.lamps().colour(r.alarmLamp) == 0xFFD0FFu) {
        ++litAlarm;
        EXPECT_EQ(r.alarmLamp, "S_Alarm" + std::to_string(bit + 1));
      }
      if (page.lamps().colour(r.protectionLamp) == 0x6A6AFFu) {
        ++litProtection;
        EXPECT_EQ(r.protectionLamp, "S_Protect" + std::to_string(bit + 1));
      }
    }
    for (const auto& l : kFailureLamps)
      if (page.lamps().colour(l.lamp) == 0x6A6AFFu) {
        ++litFailure;
        EXPECT_EQ(l.lamp, "S_Fail" + std::to_string(bit + 1));
      }
    EXPECT_EQ(litAlarm, alarmLamp ? 1 : 0);
    EXPECT_EQ(litProtection, protectionLamp ? 1 : 0);
    EXPECT_EQ(litFailure, failureLamp ? 1 : 0);
  }
  EXPECT_EQ(everyAlarmLamp.count("S_Alarm17"), 0u) << "the alarm lamps skip number 17";
}

TEST(TelemetryPage, OthersLampsFollowTheirBits) {
  TelemetryPageModel page;
  page.show([] {
    TelemetryRecord r;
    // The word is 0xFFFFFFF5, so bits 0, 2 and 4 are set and bits 1 and 3 are clear.
    r.others = 0b10101u | 0xFFFFFFE0u; // bits 5..31 have no lamp
    return r;
  }(), kNow, "1");
  // A set others bit shows 0x80FF00 and a clear one shows 0xF1D2B4, unlike the clear colour of the
  // alarm lamps.
  const std::pair<const char*, link::Colour> expected[] = {{"S_Heater", 0x80FF00},     {"S_ChgFullT", 0xF1D2B4},
                                                           {"S_Adjusted_V", 0x80FF00}, {"S_Adjusted_C", 0xF1D2B4},
                                                           {"S_Chg_Limit", 0x80FF00}};
  for (const auto& [lamp, colour] : expected) EXPECT_EQ(page.lamps().colour(lamp), colour) << lamp;
  // The cell shows the whole 32-bit word, with the bits that have no lamp included.
  EXPECT_EQ(page.grid().cell(4, 8), "4294967285");
}

TEST(TelemetryPage, StateOneWithFailureEndsProtectionColouredAndKeepsTheChargeLamp) {
  TelemetryPageModel page;
  // Failure 1 gives the gauge the protection colour. The state lamps still follow state 1, so only
  // the charge lamp leaves silver.
  page.show(wordsRecord(1, 0, 0, 1), kNow, "1");
  EXPECT_EQ(page.gauge().back, 0x6A6AFFu);
  EXPECT_EQ(page.gauge().capBack, 0x6A6AFFu);
  EXPECT_EQ(page.lamps().colour("S_ChgStatus"), 0x80D98Du);
  EXPECT_EQ(page.lamps().colour("S_IdleStatus"), 0xC0C0C0u);
  EXPECT_EQ(page.lamps().colour("S_Fail1"), 0x6A6AFFu);
}

TEST(TelemetryPage, StateOutsideTheTableLeavesStateLampsSilverAndGaugesWhiteAndLight3D) {
  TelemetryPageModel page;
  page.show(wordsRecord(4, 0, 0, 0), kNow, "1"); // first a full module
  // The full state lit its lamp first. A state outside the table must turn that lamp back to
  // silver, not just leave it as it was.
  page.show(wordsRecord(3, 0, 0, 0), kNow, "1");
  for (const auto& l : kStateLamps) EXPECT_EQ(page.lamps().colour(l.lamp), 0xC0C0C0u) << l.lamp;
  EXPECT_EQ(page.gauge().back, 0xFFFFFFu);
  EXPECT_EQ(page.gauge().capBack, link::colour::kSystem3DLight);
}

TEST(TelemetryPage, GaugeColoursFollowThePrecedenceOfTheWords) {
  struct Case {
    std::uint16_t state;
    std::uint32_t alarm, protection, failure;
    link::Colour back, cap;
  };
  // A nonzero failure or protection word beats the alarm word, and the alarm word beats the state.
  // Failure 0x200 (bit 9) and 0x40 (bit 6) light no lamp but still colour the gauge. States 3 and
  // 65535 lie outside the table.
  const Case cases[] = {
      {0, 0, 0, 0, 0xF1D2B4, 0xF1D2B4},
      {1, 0, 0, 0, 0x80D98D, 0x80D98D},
      {2, 0, 0, 0, 0xFFFFAA, 0xFFFFAA},
      {4, 0, 0, 0, 0x80FF00, 0x80FF00},
      {3, 0, 0, 0, 0xFFFFFF, link::colour::kSystem3DLight},
      {65535, 0, 0, 0, 0xFFFFFF, link::colour::kSystem3DLight},
      {3, 0x80000000, 0, 0, 0xFFD0FF, 0xFFD0FF},
      {2, 1, 0, 0, 0xFFD0FF, 0xFFD0FF},
      {2, 1, 0x00100000, 0, 0x6A6AFF, 0x6A6AFF}, // bit 20 has no lamp but still counts
      {0, 1, 0, 0x200, 0x6A6AFF, 0x6A6AFF},
      {3, 0, 0, 0x40, 0x6A6AFF, 0x6A6AFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << c.state << " alarm " << c.alarm << " protection "
                                      << c.protection << " failure " << c.failure);
    TelemetryPageModel page;
    page.show(wordsRecord(c.state, c.alarm, c.protection, c.failure), kNow, "1");
    EXPECT_EQ(page.gauge().back, c.back);
    EXPECT_EQ(page.gauge().capBack, c.cap);
    EXPECT_EQ(page.gauge().bar, 0x00FF00u);
    // gaugeForRecord, called directly on the four words, must agree with the gauge the page
    // builds.
    const BatteryGauge direct = gaugeForRecord(c.state, c.alarm, c.protection, c.failure);
    EXPECT_EQ(direct.back, c.back);
    EXPECT_EQ(direct.capBack, c.cap);
  }
}

TEST(TelemetryPage, SocCountersRecordTimeAndTheValuesKeptForLogging) {
  TelemetryPageModel page;
  int changes = 0;
  // onChange must fire once for each show, not once for each cell written.
  page.onChange = [&] { ++changes; };
  RecordBytes bytes;
  bytes.u16(off::kSoc, 57).u32(off::kRetention, 93).u32(off::kDischargeCount, 12).u32(off::kTotalDischarge, 340);
  page.show(bytes.decoded(), link::DateTime{2026, 12, 13, 9, 5, 7}, "12");
  EXPECT_EQ(page.gauge().progress, 57);
  EXPECT_EQ(page.grid().cell(4, 14), "57");
  EXPECT_EQ(page.grid().cell(4, 15), "93");
  EXPECT_EQ(page.grid().cell(4, 16), "12");
  EXPECT_EQ(page.grid().cell(4, 17), "340");
  // The record time is written with dashes in both the date and the time, and each field below the
  // year takes two digits.
  EXPECT_EQ(page.grid().cell(4, 18), "2026-12-13 09-05-07");
  EXPECT_EQ(page.lastCapacityRetention(), 93u);
  // The serial text passed to show is kept as given.
  EXPECT_EQ(page.singleQuerySerialText(), "12");
  EXPECT_TRUE(page.hasRecord());
  EXPECT_EQ(changes, 1);

  page.noteCapacityRetention(71); // a record stored by the module-table path
  EXPECT_EQ(page.lastCapacityRetention(), 71u);
  EXPECT_EQ(page.grid().cell(4, 15), "93") << "the page keeps showing its own record";
}

TEST(TelemetryPage, ANewRecordOverwritesEveryValueLampAndGauge) {
  TelemetryPageModel page;
  RecordBytes first;
  // The current 0xFFFFFC18 is -1000 as a signed 32-bit value. The protection, failure and alarm
  // bits light S_Protect1, S_Fail1 and S_Alarm2.
  first.u32(off::kPack, 53000).u32(off::kCurrent, 0xFFFFFC18).u32(off::kProtection, 1).u32(off::kFailure, 1)
      .u32(off::kAlarm, 2).u16(off::kState, 1).u16(off::kSoc, 90);
  page.show(first.decoded(), kNow, "3");
  ASSERT_EQ(page.grid().cell(1, 18), "-1000");
  ASSERT_EQ(page.lamps().colour("S_Protect1"), 0x6A6AFFu);

  std::vector<std::pair<int, int>> changed;
  // The handler is installed only after the first show, so it records only the cells that the
  // second show writes.
  page.grid().onChange = [&](int c, int r) { changed.emplace_back(c, r); };
  RecordBytes second;
  // The second record sets only pack, state 2 (discharge) and SOC 10. Every other field is zero,
  // so each value, lamp and gauge colour left from the first record must be replaced.
  second.u32(off::kPack, 52000).u16(off::kState, 2).u16(off::kSoc, 10);
  page.show(second.decoded(), link::DateTime{2026, 3, 4, 5, 6, 8}, "4");

  EXPECT_EQ(page.grid().cell(1, 0), "52000");
  EXPECT_EQ(page.grid().cell(1, 18), "0");
  EXPECT_EQ(page.grid().cell(4, 10), "0");
  EXPECT_EQ(page.lamps().colour("S_Protect1"), kLampClear);
  EXPECT_EQ(page.lamps().colour("S_Fail1"), kLampClear);
  EXPECT_EQ(page.lamps().colour("S_Alarm2"), kLampClear);
  EXPECT_EQ(page.lamps().colour("S_ChgStatus"), 0xC0C0C0u);
  EXPECT_EQ(page.lamps().colour("S_DisStatus"), 0xFFFFAAu);
  EXPECT_EQ(page.gauge().back, 0xFFFFAAu);
  EXPECT_EQ(page.gauge().progress, 10);
  EXPECT_EQ(page.singleQuerySerialText(), "4");
  // These are the cells whose text differs between the two records: pack, current, alarm,
  // protection, failure, state, SOC and time.
  const std::pair<int, int> mustChange[] = {{1, 0}, {1, 18}, {4, 9}, {4, 10}, {4, 11}, {4, 13}, {4, 14}, {4, 18}};
  for (const auto& cell : mustChange)
    EXPECT_NE(std::find(changed.begin(), changed.end(), cell), changed.end())
        << "(" << cell.first << ", " << cell.second << ") not reported";
  EXPECT_EQ(std::count(changed.begin(), changed.end(), std::pair{0, 0}), 0) << "names are not rewritten";
}

} // namespace
} // namespace bms::telemetry
