#pragma once
// Firmware identity a module reports in its 0x86 answer: main version, sub version, revision,
// build year (u16 each), build month and day (u8), then in the long form a 30-byte hardware
// version text and a 40-byte function version text (zero-filled). Long form: 80 data bytes
// (length field 85); short form: 10 data bytes (length field 15).

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/frame.h"

namespace bms::sim {

struct VersionInfo {
  std::uint16_t main = 2;
  std::uint16_t sub = 1;
  std::uint16_t revision = 7;
  std::uint16_t year = 2023;
  std::uint8_t month = 7;
  std::uint8_t day = 1;
  std::string hardware = "SIM-HW 1.2";
  std::string function = "SIM 16S LFP parallel module";

  static constexpr std::size_t kShortSize = 10;
  static constexpr std::size_t kLongSize = 80;

  link::Bytes encode(bool longForm) const;
};

} // namespace bms::sim
