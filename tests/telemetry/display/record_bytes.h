#pragma once
// Builds telemetry answers byte by byte, the way a module sends them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "link/frame.h"
#include "telemetry/telemetry_record.h"

namespace bms::test {

// The 96 data bytes of a telemetry record, all zero until written.
struct RecordBytes {
  link::Bytes data = link::Bytes(telemetry::TelemetryRecord::kSize, 0);

  RecordBytes& put(std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) data.at(offset++) = b;
    return *this;
  }
  RecordBytes& u16(std::size_t offset, std::uint16_t v) {
    return put(offset, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  }
  RecordBytes& u32(std::size_t offset, std::uint32_t v) {
    return put(offset, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  }

  // The 0x83 answer of `address`.
  link::Bytes frame(std::uint8_t address = 1) const { return link::buildResponse(address, 0x83, 0, data); }
  // The 0x92 answer: the record followed by the 20 serial bytes (text, zero-padded).
  link::Bytes serialFrame(std::string_view serial, std::uint8_t address = 1) const {
    link::Bytes d = data;
    for (std::size_t i = 0; i < telemetry::TelemetryRecord::kSerialSize; ++i)
      d.push_back(i < serial.size() ? static_cast<std::uint8_t>(serial[i]) : 0);
    return link::buildResponse(address, 0x92, 0, d);
  }
  telemetry::TelemetryRecord decoded() const { return telemetry::decodeTelemetry(frame()); }
};

// Field offsets inside the record.
namespace offset {
inline constexpr std::size_t kPack = 0, kBattery = 4, kCell1 = 8, kCurrent = 40, kTemp1 = 44, kOthers = 60,
                             kAlarm = 64, kProtection = 68, kFailure = 72, kBalance = 76, kState = 80, kSoc = 82,
                             kRetention = 84, kDischargeCount = 88, kTotalDischarge = 92;
}

// A record with just the words that colour lamps and gauges.
inline telemetry::TelemetryRecord wordsRecord(std::uint16_t state, std::uint32_t alarm, std::uint32_t protection,
                                              std::uint32_t failure, std::uint16_t soc = 0) {
  telemetry::TelemetryRecord r;
  r.state = state;
  r.alarm = alarm;
  r.protection = protection;
  r.failure = failure;
  r.soc = soc;
  return r;
}

} // namespace bms::test
