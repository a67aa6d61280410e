#pragma once
// A clock the test sets by hand.

#include "link/clock.h"

namespace bms::test {

class FixedClock : public link::Clock {
public:
  link::DateTime time{2026, 12, 13, 9, 5, 7};
  std::int64_t ms = 1000;
  link::DateTime now() const override { return time; }
  std::int64_t monotonicMs() const override { return ms; }
};

} // namespace bms::test
