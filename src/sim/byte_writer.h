#pragma once
// Little-endian appenders for the payloads a module sends (only the frame's length field is big-endian).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link/frame.h"

namespace bms::sim {

inline void putU8(link::Bytes& out, std::uint8_t v) { out.push_back(v); }

inline void putU16(link::Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void putI16(link::Bytes& out, std::int16_t v) { putU16(out, static_cast<std::uint16_t>(v)); }

inline void putU32(link::Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

inline void putI32(link::Bytes& out, std::int32_t v) { putU32(out, static_cast<std::uint32_t>(v)); }

// Text in a fixed-width field: cut to `width`, the rest filled with zero bytes.
inline void putText(link::Bytes& out, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{0});
}

inline std::uint16_t getU16(const link::Bytes& in, std::size_t at) {
  return static_cast<std::uint16_t>(in.at(at) | (in.at(at + 1) << 8));
}

} // namespace bms::sim
