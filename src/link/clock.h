#pragma once
// Time as the core sees it; the shell supplies the system clock, tests a fixed one.

#include <cstdint>
#include <string>

namespace bms::link {

struct DateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
  virtual std::int64_t monotonicMs() const = 0;
};

// "2026-12-13", used in date-named file names.
std::string dateText(const DateTime& t);
// "13:05:09".
std::string timeText(const DateTime& t);
// "2026-12-13 13:05:09", the date and time in log lines.
std::string dateTimeText(const DateTime& t);
// "2026-12-13 13-05-09", the record time of telemetry rows.
std::string recordTimeText(const DateTime& t);

} // namespace bms::link
