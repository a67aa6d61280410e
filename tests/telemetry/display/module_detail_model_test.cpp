/*
 * Tests ModuleDetailModel, a 6-column, 19-row grid of one module's record entries with a caption,
 * lamps and a gauge. It checks the starting labels and layout, and the caption built from the slot
 * and the serial text the caller passes. Every 32-bit entry is shown signed. Lamps and gauge match
 * TelemetryPageModel for the same record.
 */
#include "telemetry/module_detail_model.h"

#include <gtest/gtest.h>

#include "record_bytes.h"
#include "telemetry/telemetry_page_model.h"

namespace bms::telemetry {
namespace {

using test::RecordBytes;
namespace off = test::offset;

// The time text is passed to show unchanged and appears at column 4, row 18.
constexpr const char* kTime = "2026-12-13 09-05-07";

TEST(ModuleDetail, StartsWithItsOwnNamesUnitsAndLayout) {
  ModuleDetailModel d;
  // Before any show, the caption is only the label and the slot is −1.
  EXPECT_EQ(d.caption().text(), "Serial Number");
  EXPECT_EQ(d.slot(), -1);
  const link::TextGrid& g = d.grid();
  EXPECT_EQ(g.columns(), 6);
  EXPECT_EQ(g.rows(), 19);
  // Columns 0 and 3 hold labels, 1 and 4 values, 2 and 5 units. The value cells start empty.
  EXPECT_EQ(g.cell(3, 11), "FAIL        STATE");
  EXPECT_EQ(g.cell(0, 0), "  PACK     VOLT");
  EXPECT_EQ(g.cell(0, 11), "CELL [10]  VOLT");
  EXPECT_EQ(g.cell(3, 9), "ALARM      STATE");
  EXPECT_EQ(g.cell(2, 17), "mV");
  EXPECT_EQ(g.cell(2, 18), "mA");
  EXPECT_EQ(g.cell(5, 7), "Degree");
  EXPECT_EQ(g.cell(5, 15), "%");
  EXPECT_EQ(g.cell(5, 16), "Times");
  EXPECT_EQ(g.cell(5, 17), "AH");
  EXPECT_EQ(g.cell(1, 0), "");
  EXPECT_EQ(ModuleDetailModel::kColumnWidths, (std::array<int, 6>{120, 90, 40, 120, 110, 40}));
  EXPECT_EQ(ModuleDetailModel::kRowHeight, 25);
  // The gauge starts as a default BatteryGauge, which has a white back and a green bar.
  EXPECT_EQ(d.gauge(), BatteryGauge{});
  EXPECT_EQ(d.gauge().back, 0xFFFFFFu);
  EXPECT_EQ(d.gauge().bar, 0x00FF00u);
  // The detail view uses its own row labels, not the table's: row 15 reads "Connection Reverse"
  // here.
  EXPECT_EQ(ModuleDetailModel::rowLabel(kAlarmProtectionRows[15]), "Connection Reverse");
  EXPECT_EQ(ModuleDetailModel::rowLabel(kAlarmProtectionRows[14]), "Dischg Short Circuit");
}

TEST(ModuleDetail, CaptionNamesTheModuleAndTheSerialEntryTheCallerPicked) {
  ModuleDetailModel d;
  const auto entries = moduleEntries(TelemetryRecord{});
  int changes = 0;
  d.onChange = [&] { ++changes; };
  // Module 33 is slot 32; its serial number is list entry 32, the first of the list's second column.
  d.show(32, entries, kTime, "SN-B-00");
  EXPECT_EQ(d.caption().text(), "Module [33]   Serial Number:  SN-B-00");
  EXPECT_EQ(d.slot(), 32);
  d.show(0, entries, kTime, "");
  // The caption shows slot + 1 and the serial text as given, even when it is empty. Each show
  // fires onChange once, so there are 2 changes.
  EXPECT_EQ(d.caption().text(), "Module [1]   Serial Number:  ");
  EXPECT_EQ(changes, 2);
}

TEST(ModuleDetail, EveryValueIsSignedSoBit31ReadsNegative) {
  RecordBytes bytes;
  bytes.u32(off::kPack, 53600)
      .u32(off::kBattery, 51200)
      .u16(off::kCell1, 0xFFFF)
      .u16(off::kCell1 + 30, 3301)
      .put(off::kCurrent, {0x24, 0xFA, 0xFF, 0xFF})
      .u16(off::kTemp1, 0xFFF6)
      .u16(off::kTemp1 + 14, 31)
      .u32(off::kOthers, 3)
      .u32(off::kAlarm, 0x80000000)
      .u32(off::kProtection, 0xFFFFFFFF)
      .u32(off::kFailure, 2)
      .u32(off::kBalance, 0x8000)
      .u16(off::kState, 2)
      .u16(off::kSoc, 57)
      .u32(off::kRetention, 96)
      .u32(off::kDischargeCount, 15)
      .u32(off::kTotalDischarge, 700);
  const TelemetryRecord r = bytes.decoded();
  ModuleDetailModel d;
  d.show(4, moduleEntries(r), kTime, "X");
  struct Cell {
    int column, row;
    const char* text;
  };
  // Cell 1 (0xFFFF) shows 65535 because 16-bit cells are widened without a sign. The temperature
  // 0xFFF6 shows −10, and the 32-bit words 0x80000000 and 0xFFFFFFFF show −2147483648 and −1.
  const Cell cells[] = {
      {1, 0, "53600"}, {1, 1, "51200"}, {1, 2, "65535"}, {1, 17, "3301"}, {1, 18, "-1500"},
      {4, 0, "-10"},   {4, 7, "31"},    {4, 8, "3"},     {4, 9, "-2147483648"}, {4, 10, "-1"},
      {4, 11, "2"},    {4, 12, "32768"}, {4, 13, "2"},   {4, 14, "57"}, {4, 15, "96"},
      {4, 16, "15"},   {4, 17, "700"},  {4, 18, kTime},
  };
  for (const Cell& c : cells) EXPECT_EQ(d.grid().cell(c.column, c.row), c.text) << "(" << c.column << ", " << c.row << ")";

  TelemetryPageModel page;
  page.show(r, link::DateTime{}, "1");
  EXPECT_EQ(page.grid().cell(4, 9), "2147483648") << "the page shows the same word unsigned";
  // The gauge's progress is the SOC, 57.
  EXPECT_EQ(d.gauge().progress, 57);
}

TEST(ModuleDetail, LampsAndGaugesMatchThePageForTheSameRecord) {
  struct Case {
    std::uint16_t state;
    std::uint32_t others, alarm, protection, failure;
  };
  // These cases run through each state and through single, mixed and all-ones words, so that every
  // lamp group and gauge rule is compared with the page.
  const Case cases[] = {
      {1, 0, 0, 0, 0},           {0, 0x1F, 0, 0, 0},         {4, 0, 8, 0, 0},         {3, 0, 0, 0, 0},
      {1, 0, 0, 0, 1},           {2, 0, 0x10000, 0x10000, 0}, {0, 0, 0xFFFFFFFF, 0, 0}, {3, 0, 0, 0x100000, 0x40},
      {2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << c.state << " alarm " << c.alarm << " protection "
                                      << c.protection << " failure " << c.failure);
    TelemetryRecord r = test::wordsRecord(c.state, c.alarm, c.protection, c.failure, 42);
    r.others = c.others;
    TelemetryPageModel page;
    page.show(r, link::DateTime{}, "1");
    ModuleDetailModel d;
    d.show(10, moduleEntries(r), kTime, "S");
    EXPECT_EQ(d.lamps(), page.lamps());
    EXPECT_EQ(d.gauge(), page.gauge());
    // The gauge's back colour comes from gaugeForRecord, applied to the state and the three status
    // words.
    EXPECT_EQ(d.gauge().back, gaugeForRecord(c.state, c.alarm, c.protection, c.failure).back);
  }
}

TEST(ModuleDetail, StateEntryOutsideSixteenBitsLightsNoStateLamp) {
  auto entries = moduleEntries(test::wordsRecord(1, 0, 0, 0));
  // Entry 32 holds the state, shown at column 4, row 13.
  entries[32] = 65536 + 1;
  ModuleDetailModel d;
  d.show(0, entries, kTime, "");
  // A state outside 16 bits lights no state lamp, and the gauge keeps its white back with the
  // system 3D-light cap.
  for (const auto& l : kStateLamps) EXPECT_EQ(d.lamps().colour(l.lamp), 0xC0C0C0u) << l.lamp;
  EXPECT_EQ(d.gauge().back, 0xFFFFFFu);
  EXPECT_EQ(d.gauge().capBack, link::colour::kSystem3DLight);
  EXPECT_EQ(d.grid().cell(4, 13), "65537");
}

} // namespace
} // namespace bms::telemetry
