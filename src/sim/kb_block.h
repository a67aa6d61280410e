#pragma once
// The module's calibration coefficients as it stores them, in one of two layouts:
//   six-point (66 bytes): 17 voltage gains (pack, cells 1-16), charge K, charge B, discharge K,
//     discharge B, charge SK, charge SB, discharge SK, discharge SB, 8 temperature gains;
//   five-point (58 bytes): the same without the four second-point values.
// Gains are u16 with 10000 = 1, offsets i16 in mA, all little-endian. The module answers 0x07 with
// the block and replaces it on 0x08; measurements it reports are scaled by the stored gains.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/frame.h"
#include "sim/telemetry_model.h"

namespace bms::sim {

class KbBlock {
public:
  static constexpr std::size_t kSixPointSize = 66;
  static constexpr std::size_t kFivePointSize = 58;
  static constexpr std::uint16_t kNeutralGain = 10000;

  explicit KbBlock(bool sixPoint);

  bool sixPoint() const { return sixPoint_; }
  std::size_t size() const { return bytes_.size(); }
  const link::Bytes& bytes() const { return bytes_; }

  // Stores a written block; false (and nothing stored) when its size does not fit the layout.
  bool write(std::span<const std::uint8_t> block);

  std::uint16_t voltageGain(std::size_t index) const; // 0 pack, 1..16 cells
  std::uint16_t chargeGain() const;
  std::int16_t chargeOffset() const;
  std::uint16_t dischargeGain() const;
  std::int16_t dischargeOffset() const;
  std::uint16_t temperatureGain(std::size_t index) const; // 0..7

  // Scales what the module measured as its calibration says: pack and cell voltages by their
  // gains (battery voltage follows the cells), current by the charge or discharge K and B.
  void applyTo(Telemetry& t) const;

private:
  std::size_t temperatureOffset() const { return sixPoint_ ? 50 : 42; }

  bool sixPoint_;
  link::Bytes bytes_;
};

} // namespace bms::sim
