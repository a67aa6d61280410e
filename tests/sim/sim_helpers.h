#pragma once
// Small readers for what the simulated modules send.

#include <cstdint>
#include <limits>
#include <vector>

#include "link/frame.h"
#include "sim/bus.h"

namespace bms::test {

inline std::uint16_t u16At(const link::Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

inline std::uint32_t u32At(const link::Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
         static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

inline std::int32_t i32At(const link::Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32At(b, at)); }

// Response data: what follows the status byte.
inline link::Bytes dataOf(const link::Bytes& frame) {
  return link::Bytes(frame.begin() + static_cast<std::ptrdiff_t>(link::kResponseDataOffset), frame.end() - 1);
}

// Everything the bus has delivered by the far future.
inline std::vector<link::Bytes> drain(sim::Bus& bus) { return bus.takeDue(std::numeric_limits<std::int32_t>::max()); }

// Sends one request at t and returns every delivery it caused.
inline std::vector<link::Bytes> ask(sim::Bus& bus, const link::Bytes& request, std::int64_t t = 1000) {
  bus.write(request, t);
  return drain(bus);
}

inline link::Bytes concat(const std::vector<link::Bytes>& parts) {
  link::Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

} // namespace bms::test
