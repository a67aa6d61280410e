#pragma once
// The module's calibration coefficients (the "KB" block) in its two layouts, little-endian:
//   offset 0-33   17 u16 voltage gains: pack, then cells 1-16
//   34, 36        charge gain K (u16), charge offset B (i16)
//   38, 40        discharge gain K (u16), discharge offset B (i16)
//   six-point (66 bytes):  42-48 charge SK, SB, discharge SK, SB; 50-65 eight u16 temperature gains
//   five-point (58 bytes): 42-57 eight u16 temperature gains
// Gains are scaled by 10000 (10000 = gain 1); offsets are in mA. The length of the module's 0x87
// reply tells the layout (link state's kbLayout: 1 six-point, 0 five-point).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "link/frame.h"

namespace bms::calibration {

enum class Layout { FivePoint = 0, SixPoint = 1 };

// The layout of a KB layout flag; nothing for a flag other than 0 or 1.
std::optional<Layout> layoutOf(int flag);
int flagOf(Layout layout);

inline constexpr std::uint16_t kNeutralGain = 10000;
inline constexpr std::size_t kSixPointBlockSize = 66;
inline constexpr std::size_t kFivePointBlockSize = 58;
std::size_t blockSize(Layout layout);

struct CurrentCoefficients {
  std::uint16_t gain = kNeutralGain;
  std::int16_t offset = 0;
  bool operator==(const CurrentCoefficients&) const = default;
};

struct CoefficientBlock {
  CoefficientBlock() { voltageGains.fill(kNeutralGain), temperatureGains.fill(kNeutralGain); }
  std::array<std::uint16_t, 17> voltageGains{}; // pack, cells 1-16
  CurrentCoefficients charge;
  CurrentCoefficients discharge;
  CurrentCoefficients chargeSecond;    // six-point layout only
  CurrentCoefficients dischargeSecond; // six-point layout only
  std::array<std::uint16_t, 8> temperatureGains{};
  bool operator==(const CoefficientBlock&) const = default;
};

// The block's bytes in `layout` (the second pairs are left out of the five-point layout).
link::Bytes encodeBlock(const CoefficientBlock& block, Layout layout);
// Reads a block from `data` (the reply's data after the status byte); bytes past the end read as 0.
// The second pairs stay neutral in the five-point layout.
CoefficientBlock decodeBlock(std::span<const std::uint8_t> data, Layout layout);
// Reads the block of a 0x87 reply frame (data from byte 8).
CoefficientBlock decodeReply(std::span<const std::uint8_t> frame, Layout layout);
// The 0x08 request that writes the block to `address`: length field 70 (six-point) or 62
// (five-point), 74 or 66 bytes in all.
link::Bytes writeFrame(std::uint8_t address, const CoefficientBlock& block, Layout layout);

} // namespace bms::calibration
