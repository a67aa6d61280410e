#pragma once
// The computer's local time, for the shell to hand to the core.

#include <chrono>
#include <ctime>

#include "link/clock.h"

namespace bms::link {

class SystemClock : public Clock {
public:
  DateTime now() const override {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }
  std::int64_t monotonicMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

} // namespace bms::link
