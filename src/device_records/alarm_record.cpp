/*
 * Decodes alarm records and record frames from a module's flash history, then turns each record
 * into the text cells of one grid row. decodeRecordFrame reads the three counts after the status
 * byte and hands each slot that fits to decodeRecord. The layout flag decides whether a record
 * carries separate protection and fault words or one alarm word, and it travels with the record.
 * rowTexts later uses that flag to pick longAlarmText or shortAlarmText. The text tables and
 * headers are constant arrays, shared out as spans.
 */
#include "device_records/alarm_record.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "link/little_endian.h"
#include "link/message.h"

namespace bms::device_records {

namespace {

using link::byteAt;
using link::readI16;
using link::readI32;
using link::readU16;
using link::readU32;

constexpr std::array<std::string_view, 21> kProtection = {
    "PROTECT_PACK_OV",    "PROTECT_BATT_OV",     "PROTECT_CELL_OV",    "PROTECT_PACK_UV",  "PROTECT_BATT_UV",
    "PROTECT_CELL_UV",    "PROTECT_CHG_OC",      "PROTECT_DIS_OC",     "PROTECT_CHG_OT",   "PROTECT_DIS_OT",
    "PROTECT_CHG_UT",     "PROTECT_DIS_UT",      "PROTECT_SOC_L ",     "ALARM_CHG_SHORT",  "PROTECT_SHORT",
    "PROTECT_REV",        "PROTECT_CHG_UTOC",    "PROTECT_CHG_UTOC1",  "PROTECT_CHG_UTOV  ",
    "PROTECT_CHG_SHORT  ", "PROTECT_PSP        "};

constexpr std::array<std::string_view, 13> kFault = {
    "FAULT_V_SENSOR",  "FAULT_T_SENSOR", "FAULT_CHG",         "FAULT_DIS",         "FAULT_CELL_BAD",
    "FAULT_HEATER",    "FAULT_END_LIFE", "FAULT_SW_OFF",      "FAULT_CHG_LIMIT",   "FAULT_REV",
    "FAULT_536_COMM   ", "FAULT_BQ_SLEEP   ", "FAULT_SWITCH_OFF   "};

// Protection entries 0..18, fault entries 0..9, one empty entry.
constexpr std::array<std::string_view, 30> kShortAlarm = [] {
  std::array<std::string_view, 30> t{};
  // Short-layout bits 0..18 take the protection texts, and bits 19..28 take fault texts 0..9, so
  // short bit 21 shows kFault[2].
  for (std::size_t i = 0; i < 19; ++i) t[i] = kProtection[i];
  for (std::size_t i = 0; i < 10; ++i) t[19 + i] = kFault[i];
  // Bit 29 adds nothing. Bits 30 and 31 lie beyond the table, so bitTexts shows them as "BIT30"
  // and "BIT31".
  t[29] = "";
  return t;
}();

// Each header array holds kColumns entries, in the same order as the cells rowTexts pushes.
constexpr std::array<std::string_view, kColumns> kGridHeaders = {
    BMS_TR("Num"),         BMS_TR("Start Time"),  BMS_TR("End TIme"),    BMS_TR("Mode"),        BMS_TR("Current"), BMS_TR("Voltage"), BMS_TR("Capacity"), BMS_TR("Alarm"),
    BMS_TR("Ambient Temp"), BMS_TR("Batt Temp.1"), BMS_TR("Batt Temp.2"), BMS_TR("Batt Temp.3"), BMS_TR("Batt Temp.4"), BMS_TR("Vol.1"),  BMS_TR("Vol.2"),    BMS_TR("Vol.3"),
    BMS_TR("Vol.4"),       BMS_TR("Vol.5"),       BMS_TR("Vol.6"),       BMS_TR("Vol.7"),       BMS_TR("Vol.8"),   BMS_TR("Vol.9"),   BMS_TR("Vol.10"),   BMS_TR("Vol.11"),
    BMS_TR("Vol.12"),      BMS_TR("Vol.13"),      BMS_TR("Vol.14"),      BMS_TR("Vol.15"),      BMS_TR("Vol.16")};

constexpr std::array<std::string_view, kColumns> kFileHeaders = {
    BMS_TR("  Num"),       BMS_TR("  Start Time"), "  End Time",  "  MOode",     BMS_TR("Current"), BMS_TR("Voltage"), BMS_TR("Capacity"), BMS_TR("Alarm"),
    BMS_TR("Ambient Temp"), BMS_TR("Batt Temp.1"), BMS_TR("Batt Temp.2"), BMS_TR("Batt Temp.3"), BMS_TR("Batt Temp.4"), BMS_TR("Vol.1"),  BMS_TR("Vol.2"),    BMS_TR("Vol.3"),
    BMS_TR("Vol.4"),       BMS_TR("Vol.5"),       BMS_TR("Vol.6"),       BMS_TR("Vol.7"),       BMS_TR("Vol.8"),   BMS_TR("Vol.9"),   BMS_TR("Vol.10"),   BMS_TR("Vol.11"),
    BMS_TR("Vol.12"),      BMS_TR("Vol.13"),      BMS_TR("Vol.14"),      BMS_TR("Vol.15"),      BMS_TR("Vol.16")};

// Eight bytes starting at `at`: the year is a little-endian u16 and the rest are single bytes,
// with the weekday in byte 3.
DeviceTime readTime(std::span<const std::uint8_t> b, std::size_t at) {
  DeviceTime t;
  t.year = readU16(b, at);
  t.month = byteAt(b, at + 2);
  t.weekday = byteAt(b, at + 3);
  t.day = byteAt(b, at + 4);
  t.hour = byteAt(b, at + 5);
  t.minute = byteAt(b, at + 6);
  t.second = byteAt(b, at + 7);
  return t;
}

} // namespace

std::span<const std::string_view> protectionTexts() { return kProtection; }
std::span<const std::string_view> faultTexts() { return kFault; }
std::span<const std::string_view> shortAlarmTexts() { return kShortAlarm; }
std::span<const std::string_view> gridHeaders() { return kGridHeaders; }
std::span<const std::string_view> fileHeaders() { return kFileHeaders; }

std::size_t recordSize(bool longLayout) { return longLayout ? kLongRecordSize : kShortRecordSize; }

// Offsets worked through for the long layout: protection 32, fault 36, ambient 40, temperatures
// 42..49, spare 50..51, cells 52..83, for 84 bytes in all. For the short layout the alarm word
// sits at 32 and everything after it moves back 4 bytes, so the cells fill 48..79, for 80 bytes.
AlarmRecord decodeRecord(std::span<const std::uint8_t> b, bool longLayout) {
  AlarmRecord r;
  r.longLayout = longLayout;
  r.start = readTime(b, 0);
  r.end = readTime(b, 8);
  r.state = readU32(b, 16);
  r.current = readI32(b, 20);
  r.voltage = readI32(b, 24);
  r.capacity = readI32(b, 28);
  std::size_t at = 32;
  if (longLayout) {
    r.protection = readU32(b, at);
    r.fault = readU32(b, at + 4);
    at += 8;
  } else {
    r.alarm = readU32(b, at);
    at += 4;
  }
  r.ambient = readI16(b, at);
  for (std::size_t i = 0; i < r.temperatures.size(); ++i) r.temperatures[i] = readI16(b, at + 2 + 2 * i);
  // at + 2 skips the ambient value, and 8 skips the four temperatures; the extra 2 skips the spare
  // bytes.
  const std::size_t cells = at + 2 + 2 * r.temperatures.size() + 2; // two spare bytes before the cells
  for (std::size_t i = 0; i < r.cells.size(); ++i) r.cells[i] = readU16(b, cells + 2 * i);
  return r;
}

RecordFrame decodeRecordFrame(std::span<const std::uint8_t> frame, bool longLayout) {
  RecordFrame f;
  const std::span<const std::uint8_t> data =
      frame.size() > kRecordDataOffset ? frame.subspan(kRecordDataOffset) : std::span<const std::uint8_t>{};
  f.total = readU16(data, 0);
  f.delivered = readU16(data, 2);
  f.count = readU16(data, 4);
  const std::size_t size = recordSize(longLayout);
  // The checksum byte ends the frame; slots must lie wholly before it.
  const std::size_t payload = frame.size() > kRecordDataOffset + 1 ? frame.size() - kRecordDataOffset - 1 : 0;
  const std::size_t held = payload > kFrameHeaderSize ? (payload - kFrameHeaderSize) / size : 0;
  // The record count trusts the smallest of three limits: the claimed count, the five slots a
  // frame has, and the whole slots actually present.
  const std::size_t usable = std::min<std::size_t>({f.count, kSlotsPerFrame, held});
  for (std::size_t i = 0; i < usable; ++i)
    f.records.push_back(decodeRecord(data.subspan(kFrameHeaderSize + i * size, size), longLayout));
  return f;
}

std::string timestampText(const DeviceTime& t) {
  char buf[64];
  // With %u and no padding, month 12, day 1 and 0:5:9 print as "12-1 0:5:9". The weekday field is
  // never read.
  std::snprintf(buf, sizeof buf, "%u-%u-%u %u:%u:%u ", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  return buf;
}

std::string thousandthsText(std::int32_t value) {
  char buf[64];
  // Fifteen significant digits hide the binary rounding of the multiplication: 1234 prints
  // "1.234", 0 prints "0", and -1 prints "-0.001".
  std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(value) * 0.001);
  return buf;
}

std::string stateText(std::uint32_t state) {
  switch (state) {
  case 0: return "STATUS_IDLE";
  case 1: return "STATUS_CHG";
  case 2: return "STATUS_DIS";
  case 4: return "STATUS_FULL";
  // Values are matched exactly, not as bits, so 3 shows "STATUS_3" rather than a mix of the names
  // for 1 and 2.
  default: return "STATUS_" + std::to_string(state);
  }
}

// Bits are tested from 0 to 31 and their texts are joined with no separator. For example, word 5
// against kFault gives kFault[0] directly followed by kFault[2], and word 0 gives "".
std::string bitTexts(std::uint32_t word, std::span<const std::string_view> table) {
  std::string out;
  for (unsigned bit = 0; bit < 32; ++bit) {
    if ((word >> bit & 1U) == 0) continue;
    if (bit < table.size())
      out += table[bit];
    else
      out += "BIT" + std::to_string(bit);
  }
  return out;
}

std::string longAlarmText(std::uint32_t protection, std::uint32_t fault) {
  // These two pairs are checked before any bit decoding. So 15/15, which would otherwise list bits
  // 0..3 of both tables, shows only "PowerON ". If exactly one word is zero, the result starts or
  // ends with the separating space.
  if (protection == 0 && fault == 0) return "ShutDown ";
  if (protection == 15 && fault == 15) return "PowerON ";
  return bitTexts(protection, kProtection) + " " + bitTexts(fault, kFault);
}

// The 30-entry merged table is used, so bits 19..28 read as fault texts.
std::string shortAlarmText(std::uint32_t alarm) { return bitTexts(alarm, kShortAlarm); }

// Cells: 1 number, 2 times, 1 state, 3 scaled values, 1 alarm, 1 ambient, 4 temperatures, 16
// cells, for 29 in all, which matches kColumns. The ambient, temperatures and cells are printed as
// raw integers, without scaling.
std::vector<std::string> rowTexts(int number, const AlarmRecord& r) {
  std::vector<std::string> row;
  row.reserve(kColumns);
  row.push_back(std::to_string(number));
  row.push_back(timestampText(r.start));
  row.push_back(timestampText(r.end));
  row.push_back(stateText(r.state));
  row.push_back(thousandthsText(r.current));
  row.push_back(thousandthsText(r.voltage));
  row.push_back(thousandthsText(r.capacity));
  row.push_back(r.longLayout ? longAlarmText(r.protection, r.fault) : shortAlarmText(r.alarm));
  row.push_back(std::to_string(r.ambient));
  for (std::int16_t t : r.temperatures) row.push_back(std::to_string(t));
  for (std::uint16_t v : r.cells) row.push_back(std::to_string(v));
  return row;
}

} // namespace bms::device_records
