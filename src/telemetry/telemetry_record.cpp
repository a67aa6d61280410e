/*
 * Decodes the data part of a telemetry answer into a TelemetryRecord. It then derives the 37
 * module-table entries, their display text and the colour a stored record gives a battery picture.
 */
#include "telemetry/telemetry_record.h"

#include <algorithm>

#include "link/frame.h"
#include "link/little_endian.h"

namespace bms::telemetry {

TelemetryRecord decodeTelemetry(std::span<const std::uint8_t> frame) {
  using namespace link;
  // Offsets count from the start of the data: pack and battery voltage are 4 bytes each, 16 cells
  // of 2 bytes span 8..39, the current sits at 40, and 8 temperatures span 44..59. The 4-byte
  // status words start at 60, followed by state and SOC at 2 bytes each and three counters ending
  // at 95.
  constexpr std::size_t d = kResponseDataOffset;
  TelemetryRecord r;
  r.packMv = readI32(frame, d + 0);
  r.batteryMv = readI32(frame, d + 4);
  for (std::size_t i = 0; i < r.cellMv.size(); ++i) r.cellMv[i] = readU16(frame, d + 8 + 2 * i);
  r.currentMa = readI32(frame, d + 40);
  for (std::size_t i = 0; i < r.temperatures.size(); ++i) r.temperatures[i] = readI16(frame, d + 44 + 2 * i);
  r.others = readU32(frame, d + 60);
  r.alarm = readU32(frame, d + 64);
  r.protection = readU32(frame, d + 68);
  r.failure = readU32(frame, d + 72);
  r.balance = readU32(frame, d + 76);
  r.state = readU16(frame, d + 80);
  r.soc = readU16(frame, d + 82);
  r.retention = readU32(frame, d + 84);
  r.dischargeCount = readU32(frame, d + 88);
  r.totalDischarge = readU32(frame, d + 92);
  const std::size_t serialAt = d + TelemetryRecord::kSize;
  // Runs only when bytes follow the record. The serial is capped at kSerialSize, never takes the
  // frame's last byte, and is cut at its first zero. Example: five bytes after the record, 'A' 'B'
  // 0 'C' 'x', give the serial AB when kSerialSize is 4 or more.
  if (frame.size() > serialAt) {
    const auto serial = frame.subspan(serialAt, std::min(TelemetryRecord::kSerialSize, frame.size() - serialAt - 1));
    r.serial.assign(serial.begin(), std::find(serial.begin(), serial.end(), 0));
  }
  return r;
}

// Entry layout: 0 and 1 are the voltages, 2..17 the cells, 18 the current, 19..26 the
// temperatures, and 27..36 the ten unsigned words cast to int32.
std::array<std::int32_t, 37> moduleEntries(const TelemetryRecord& r) {
  std::array<std::int32_t, 37> e{};
  e[0] = r.packMv;
  e[1] = r.batteryMv;
  for (std::size_t i = 0; i < 16; ++i) e[2 + i] = r.cellMv[i];
  e[18] = r.currentMa;
  for (std::size_t i = 0; i < 8; ++i) e[19 + i] = r.temperatures[i];
  const std::uint32_t words[] = {r.others, r.alarm,           r.protection,    r.failure,         r.balance,
                                 r.state,  r.soc,             r.retention,     r.dischargeCount,  r.totalDischarge};
  for (std::size_t i = 0; i < std::size(words); ++i) e[27 + i] = static_cast<std::int32_t>(words[i]);
  return e;
}

// Entries 0, 1 and 18..26 are signed. entryText prints every other entry back as uint32, so an
// alarm word 0xFFFFFFFF stored as -1 prints 4294967295.
bool entryIsSigned(std::size_t entry) { return entry <= 1 || (entry >= 18 && entry <= 26); }

std::string entryText(std::int32_t value, std::size_t entry) {
  return entryIsSigned(entry) ? std::to_string(value) : std::to_string(static_cast<std::uint32_t>(value));
}

std::optional<link::Colour> batteryStateColour(std::uint16_t state) {
  switch (state) {
  case 0: return state_colour::kIdle;
  case 1: return state_colour::kCharge;
  case 2: return state_colour::kDischarge;
  case 4: return state_colour::kFull;
  // State 3 and any value above 4 give no colour.
  default: return std::nullopt;
  }
}

// An alarm overrides the state colour, and protection or failure overrides both. For example,
// state 1 with a nonzero alarm and zero protection and failure gives kAlarm. An unknown state with
// no flags gives the system window colour.
link::Colour storedStateColour(const TelemetryRecord& r) {
  link::Colour c = batteryStateColour(r.state).value_or(link::colour::kSystemWindow);
  if (r.alarm) c = state_colour::kAlarm;
  if (r.protection || r.failure) c = state_colour::kProtectOrFail;
  return c;
}

} // namespace bms::telemetry
