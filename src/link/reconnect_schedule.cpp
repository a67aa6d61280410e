/*
 * Tracks one reconnect run. begin() makes a try due at once, tryNow() grants and counts each due
 * try, and expired() measures time since the loss against the optional limit. succeeded() or
 * stop() ends the run.
 */
#include "link/reconnect_schedule.h"

#include <cstdio>

namespace bms::link {

void ReconnectSchedule::begin(std::int64_t nowMs, std::optional<std::int64_t> limitMs) {
  active_ = true;
  lostAtMs_ = nowMs;
  nextTryMs_ = nowMs;
  limitMs_ = limitMs;
  attempts_ = 0;
}

bool ReconnectSchedule::tryNow(std::int64_t nowMs) {
  // Before begin(), or after the run ends, no try is ever due.
  if (!active_ || nowMs < nextTryMs_) return false;
  ++attempts_;
  // The next try a whole second later, however late this one came.
  nextTryMs_ = nowMs + kRetryEveryMs;
  return true;
}

bool ReconnectSchedule::expired(std::int64_t nowMs) const {
  return active_ && limitMs_ && nowMs - lostAtMs_ >= *limitMs_;
}

std::int64_t ReconnectSchedule::succeeded(std::int64_t nowMs) {
  active_ = false;
  return downMs(nowMs);
}

std::string durationText(std::int64_t ms) {
  char text[32];
  // Under a minute, tenths are truncated: 2449 ms gives "2.4 s". From a minute on, minutes and
  // seconds are shown: 185000 ms gives "3 min 05 s".
  if (ms < 60'000) {
    std::snprintf(text, sizeof text, "%lld.%lld s", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000 / 100));
  } else {
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(ms / 60'000),
                  static_cast<long long>(ms / 1000 % 60));
  }
  return text;
}

} // namespace bms::link
