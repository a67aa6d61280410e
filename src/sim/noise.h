#pragma once
// Deterministic pseudo-random helpers: every value is a pure function of its key, so a module's
// behaviour depends only on the bus seed, its address and the simulated time, never on the order
// in which the tool asks.

#include <cstdint>
#include <initializer_list>

namespace bms::sim {

// Well-mixed 64-bit hash of a list of key parts.
std::uint64_t hashOf(std::initializer_list<std::uint64_t> parts);

// Uniform value in [0, 1) for the key.
double unitOf(std::initializer_list<std::uint64_t> parts);

// Uniform integer in [lo, hi] for the key.
int rangeOf(int lo, int hi, std::initializer_list<std::uint64_t> parts);

// Slow wander in [0, 1): random knots every `periodMs`, joined by smoothstep. Pure in (key, t).
double wander(std::uint64_t key, std::int64_t tMs, std::int64_t periodMs);

// Small sequential generator for things that are consumed in order (garbage bytes).
class Sequence {
public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();

private:
  std::uint64_t state_;
};

} // namespace bms::sim
