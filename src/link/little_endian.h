#pragma once
// Little-endian reads from a frame; bytes past its end read as zero, as from the zero-filled receive copy.

#include <cstddef>
#include <cstdint>
#include <span>

namespace bms::link {

inline std::uint8_t byteAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return at < bytes.size() ? bytes[at] : 0;
}
inline std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8));
}
inline std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(readU16(bytes, at)) | (static_cast<std::uint32_t>(readU16(bytes, at + 2)) << 16);
}
inline std::int16_t readI16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(readU16(bytes, at));
}
inline std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int32_t>(readU32(bytes, at));
}

} // namespace bms::link
