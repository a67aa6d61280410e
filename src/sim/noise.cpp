/*
 * Turns lists of 64-bit key parts into hashes, uniform doubles in [0, 1), bounded integers and
 * smoothly wandering curves, each a pure function of its inputs; only Sequence keeps state,
 * stepping a counter and mixing it.
 */
#include "sim/noise.h"

#include <cmath>

namespace bms::sim {

namespace {

std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Rounds toward negative infinity, unlike C++ division: floorDiv(-1, 1000) is -1, not 0, so
// negative times fall in the earlier knot.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

} // namespace

std::uint64_t hashOf(std::initializer_list<std::uint64_t> parts) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (std::uint64_t p : parts) h = mix(h + 0x9E3779B97F4A7C15ULL + p);
  return h;
}

double unitOf(std::initializer_list<std::uint64_t> parts) {
  // The top 53 bits over 2^53 fit a double exactly, so the result never reaches 1.
  return static_cast<double>(hashOf(parts) >> 11) / static_cast<double>(1ULL << 53);
}

int rangeOf(int lo, int hi, std::initializer_list<std::uint64_t> parts) {
  const auto span = static_cast<std::uint64_t>(hi - lo + 1);
  return lo + static_cast<int>(hashOf(parts) % span);
}

double wander(std::uint64_t key, std::int64_t tMs, std::int64_t periodMs) {
  const std::int64_t knot = floorDiv(tMs, periodMs);
  const double frac = static_cast<double>(tMs - knot * periodMs) / static_cast<double>(periodMs);
  const double a = unitOf({key, static_cast<std::uint64_t>(knot)});
  const double b = unitOf({key, static_cast<std::uint64_t>(knot + 1)});
  // Smoothstep has zero slope at both knots, so joined segments show no kinks.
  const double s = frac * frac * (3.0 - 2.0 * frac);
  return a + (b - a) * s;
}

std::uint64_t Sequence::next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  return mix(state_);
}

} // namespace bms::sim
