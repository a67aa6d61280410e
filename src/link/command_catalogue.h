#pragma once
// Every command code the receiver knows: what the tool sends, which requests arm the pending
// command code, which response lengths are accepted, and the name the information log shows.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace bms::link {

namespace cmd {
inline constexpr std::uint8_t kLogin = 0x01;
inline constexpr std::uint8_t kLogout = 0x02;
inline constexpr std::uint8_t kQueryTelemetry = 0x03;
inline constexpr std::uint8_t kQueryAdc = 0x04;
inline constexpr std::uint8_t kQueryVersion = 0x06;
inline constexpr std::uint8_t kQueryKb = 0x07;
inline constexpr std::uint8_t kWriteKb = 0x08;
inline constexpr std::uint8_t kQueryAlarms = 0x19;
inline constexpr std::uint8_t kEraseAlarms = 0x1A;
inline constexpr std::uint8_t kQueryRecentAlarms = 0x2D;

inline constexpr std::uint8_t kResponseBit = 0x80;
inline constexpr std::uint8_t kAutomaticData = 0x80;   // named in the log, never accepted
inline constexpr std::uint8_t kLoginReply = 0x81;
inline constexpr std::uint8_t kLogoutReply = 0x82;
inline constexpr std::uint8_t kTelemetryReply = 0x83;
inline constexpr std::uint8_t kAdcReply = 0x84;
inline constexpr std::uint8_t kVersionReply = 0x86;
inline constexpr std::uint8_t kKbReply = 0x87;
inline constexpr std::uint8_t kKbWriteReply = 0x88;
inline constexpr std::uint8_t kSerialTelemetryReply = 0x92;
inline constexpr std::uint8_t kTextMessage = 0x94;
inline constexpr std::uint8_t kProtectionReply = 0x95;
inline constexpr std::uint8_t kProgramTypeReply = 0x98;
inline constexpr std::uint8_t kAlarmsReply = 0x99;
inline constexpr std::uint8_t kEraseAlarmsReply = 0x9A;
inline constexpr std::uint8_t kRecentAlarmsReply = 0xAD;
inline constexpr std::uint8_t kLastReply = 0xBA;
} // namespace cmd

// Response lengths: telemetry record 96 bytes, serial telemetry 116, KB block 66 / 58,
// alarm frames 13 + 5 x 84 / 13 + 5 x 80.
namespace len {
inline constexpr std::uint16_t kStatusOnly = 5;
inline constexpr std::uint16_t kTelemetry = 101;
inline constexpr std::uint16_t kSerialTelemetry = 121;
inline constexpr std::uint16_t kAdc = 59;
inline constexpr std::uint16_t kVersionLong = 85;
inline constexpr std::uint16_t kVersionShort = 15;
inline constexpr std::uint16_t kKbLong = 71;
inline constexpr std::uint16_t kKbShort = 63;
inline constexpr std::uint16_t kAlarmsLong = 433;
inline constexpr std::uint16_t kAlarmsShort = 413;
} // namespace len

enum class Acceptance { Lengths, AnyLength, Rejected };

struct ResponseInfo {
  std::uint8_t code = 0;
  Acceptance acceptance = Acceptance::Rejected;
  std::vector<std::uint16_t> lengths; // for Acceptance::Lengths
  std::string_view logName;           // empty: the log shows no name
  bool accepts(std::uint16_t length) const;
};

// Catalogue entry of a response code; codes the catalogue does not list (requests included)
// come back Rejected without a name.
const ResponseInfo& responseInfo(std::uint8_t code);

// Whether sending this request sets the pending command code (0x2D is the only sent request that does not).
bool requestArmsPending(std::uint8_t request);

// The request codes this tool sends, in catalogue order.
const std::vector<std::uint8_t>& sentRequests();

} // namespace bms::link
