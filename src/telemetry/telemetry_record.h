#pragma once
// The live-measurement record a module sends in answer to 0x03: 96 bytes after the status byte
// (0x83), or the same followed by a 20-byte serial number (0x92). Values are raw integers.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/colour.h"

namespace bms::telemetry {

struct TelemetryRecord {
  std::int32_t packMv = 0;
  std::int32_t batteryMv = 0;
  std::array<std::uint16_t, 16> cellMv{};
  std::int32_t currentMa = 0;
  std::array<std::int16_t, 8> temperatures{};
  std::uint32_t others = 0;
  std::uint32_t alarm = 0;
  std::uint32_t protection = 0;
  std::uint32_t failure = 0;
  std::uint32_t balance = 0;
  std::uint16_t state = 0;
  std::uint16_t soc = 0;
  std::uint32_t retention = 0;
  std::uint32_t dischargeCount = 0;
  std::uint32_t totalDischarge = 0;
  std::string serial; // 0x92 only: the 20 serial bytes up to the first zero

  static constexpr std::size_t kSize = 96;
  static constexpr std::size_t kSerialSize = 20;
};

// Decodes the record from a response frame (data from byte 8); fields past the frame's end read as 0.
TelemetryRecord decodeTelemetry(std::span<const std::uint8_t> frame);

// The 37 values in module-record order: pack, battery, cells 1..16, current, temperatures 1..8, others,
// alarm, protection, failure, balance, state, SOC, retention, discharge count, total discharge.
// Each is kept in 32 bits (unsigned fields as their bit pattern).
std::array<std::int32_t, 37> moduleEntries(const TelemetryRecord& record);
// Whether module-record entry i holds a signed field (pack, battery, current, temperatures).
bool entryIsSigned(std::size_t entry);
// Text of entry i as logs and grids show it: signed or unsigned decimal by the field's type.
std::string entryText(std::int32_t value, std::size_t entry);

namespace state_colour {
inline constexpr link::Colour kIdle = 0xF1D2B4;
inline constexpr link::Colour kCharge = 0x80D98D;
inline constexpr link::Colour kDischarge = 0xFFFFAA;
inline constexpr link::Colour kFull = 0x80FF00;
inline constexpr link::Colour kAlarm = 0xFFD0FF;
inline constexpr link::Colour kProtectOrFail = 0x6A6AFF;
inline constexpr link::Colour kCommLost = 0xB0ACB9;
} // namespace state_colour

// Colour of a battery state (0 idle, 1 charge, 2 discharge, 4 full); nothing for other values.
std::optional<link::Colour> batteryStateColour(std::uint16_t state);

// The colour a stored record gives its module: state colour (system window colour for an unknown
// state), overridden by a non-zero alarm word, then by a non-zero protection or failure word.
link::Colour storedStateColour(const TelemetryRecord& record);

} // namespace bms::telemetry
