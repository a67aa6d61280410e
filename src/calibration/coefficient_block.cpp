/*
 * Converts a CoefficientBlock to and from the little-endian bytes of the KB block and wraps those
 * bytes in the write request. encodeBlock and decodeBlock walk the same field order. The second
 * current pairs are present only in the six-point layout, which moves the temperature gains from
 * byte 42 to byte 50.
 */
#include "calibration/coefficient_block.h"

#include "link/command_catalogue.h"
#include "link/little_endian.h"

namespace bms::calibration {

namespace {

// Low byte first: 10000 (0x2710) becomes 0x10, then 0x27.
void putU16(link::Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putPair(link::Bytes& out, const CurrentCoefficients& c) {
  putU16(out, c.gain);
  // The signed offset is written through its 16-bit two's-complement bits, so -5 is sent as 0xFB
  // 0xFF.
  putU16(out, static_cast<std::uint16_t>(c.offset));
}
CurrentCoefficients pairAt(std::span<const std::uint8_t> data, std::size_t at) {
  // The gain is at `at` and the offset at `at + 2`, two bytes each.
  return {link::readU16(data, at), link::readI16(data, at + 2)};
}

} // namespace

std::optional<Layout> layoutOf(int flag) {
  if (flag == 1) return Layout::SixPoint;
  if (flag == 0) return Layout::FivePoint;
  return std::nullopt;
}

int flagOf(Layout layout) { return layout == Layout::SixPoint ? 1 : 0; }

std::size_t blockSize(Layout layout) {
  return layout == Layout::SixPoint ? kSixPointBlockSize : kFivePointBlockSize;
}

link::Bytes encodeBlock(const CoefficientBlock& block, Layout layout) {
  link::Bytes out;
  out.reserve(blockSize(layout));
  for (std::uint16_t g : block.voltageGains) putU16(out, g);
  putPair(out, block.charge);
  putPair(out, block.discharge);
  if (layout == Layout::SixPoint) {
    putPair(out, block.chargeSecond);
    putPair(out, block.dischargeSecond);
  }
  for (std::uint16_t g : block.temperatureGains) putU16(out, g);
  return out;
}

CoefficientBlock decodeBlock(std::span<const std::uint8_t> data, Layout layout) {
  CoefficientBlock block;
  for (std::size_t i = 0; i < block.voltageGains.size(); ++i) block.voltageGains[i] = link::readU16(data, i * 2);
  block.charge = pairAt(data, 34);
  block.discharge = pairAt(data, 38);
  std::size_t temperatures = 42;
  if (layout == Layout::SixPoint) {
    block.chargeSecond = pairAt(data, 42);
    block.dischargeSecond = pairAt(data, 46);
    temperatures = 50;
  }
  for (std::size_t i = 0; i < block.temperatureGains.size(); ++i)
    block.temperatureGains[i] = link::readU16(data, temperatures + i * 2);
  return block;
}

CoefficientBlock decodeReply(std::span<const std::uint8_t> frame, Layout layout) {
  // A frame with no data decodes from an empty span, so every field read is 0; only the five-point
  // second pairs stay neutral.
  if (frame.size() <= link::kResponseDataOffset) return decodeBlock({}, layout);
  return decodeBlock(frame.subspan(link::kResponseDataOffset), layout);
}

link::Bytes writeFrame(std::uint8_t address, const CoefficientBlock& block, Layout layout) {
  return link::buildFrame(address, link::cmd::kWriteKb, encodeBlock(block, layout));
}

} // namespace bms::calibration
