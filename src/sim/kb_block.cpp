/*
 * Holds the module's coefficient block as raw bytes, reads gains and offsets from fixed positions
 * and scales measured telemetry with them.
 */
#include "sim/kb_block.h"

#include "sim/byte_writer.h"

namespace bms::sim {

namespace {

// Byte positions behind the 17 voltage gains (34 bytes), the same in both layouts.
constexpr std::size_t kChargeK = 34;
constexpr std::size_t kChargeB = 36;
constexpr std::size_t kDischargeK = 38;
constexpr std::size_t kDischargeB = 40;

// Integer division truncates toward zero: 3300 mV at gain 10100 becomes 3333.
std::int64_t scaled(std::int64_t value, std::uint16_t gain) { return value * gain / KbBlock::kNeutralGain; }

} // namespace

KbBlock::KbBlock(bool sixPoint) : sixPoint_(sixPoint) {
  bytes_.reserve(sixPoint ? kSixPointSize : kFivePointSize);
  // 17 gains, then 2 or 4 K/B pairs, then 8 temperature gains: 34+16+16 = 66 bytes for six points,
  // 34+8+16 = 58 for five.
  for (int i = 0; i < 17; ++i) putU16(bytes_, kNeutralGain);
  const int currentPairs = sixPoint ? 4 : 2;
  for (int i = 0; i < currentPairs; ++i) {
    putU16(bytes_, kNeutralGain);
    putI16(bytes_, 0);
  }
  for (int i = 0; i < 8; ++i) putU16(bytes_, kNeutralGain);
}

bool KbBlock::write(std::span<const std::uint8_t> block) {
  if (block.size() != bytes_.size()) return false;
  bytes_.assign(block.begin(), block.end());
  return true;
}

std::uint16_t KbBlock::voltageGain(std::size_t index) const { return getU16(bytes_, index * 2); }
std::uint16_t KbBlock::chargeGain() const { return getU16(bytes_, kChargeK); }
std::int16_t KbBlock::chargeOffset() const { return static_cast<std::int16_t>(getU16(bytes_, kChargeB)); }
std::uint16_t KbBlock::dischargeGain() const { return getU16(bytes_, kDischargeK); }
std::int16_t KbBlock::dischargeOffset() const { return static_cast<std::int16_t>(getU16(bytes_, kDischargeB)); }
std::uint16_t KbBlock::temperatureGain(std::size_t index) const {
  return getU16(bytes_, temperatureOffset() + index * 2);
}

void KbBlock::applyTo(Telemetry& t) const {
  // The gap between pack and battery voltage is kept unscaled and added back to the new cell sum
  // before the pack gain.
  const std::int32_t portDrop = t.packMv - t.batteryMv;
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < t.cellMv.size(); ++i) {
    t.cellMv[i] = static_cast<std::uint16_t>(scaled(t.cellMv[i], voltageGain(i + 1)));
    sum += t.cellMv[i];
  }
  t.batteryMv = sum;
  t.packMv = static_cast<std::int32_t>(scaled(sum + portDrop, voltageGain(0)));
  // Zero current is left alone. The offset is added when charging and subtracted when discharging,
  // so a positive B widens the magnitude either way: -1000 mA with B 5 becomes -1005.
  if (t.currentMa > 0)
    t.currentMa = static_cast<std::int32_t>(scaled(t.currentMa, chargeGain()) + chargeOffset());
  else if (t.currentMa < 0)
    t.currentMa = static_cast<std::int32_t>(scaled(t.currentMa, dischargeGain()) - dischargeOffset());
}

} // namespace bms::sim
