#pragma once
// When to try opening a lost line again: at once, then every second, until it opens or the time
// allowed runs out. Driven by the caller's clock; knows nothing of ports.

#include <cstdint>
#include <optional>
#include <string>

namespace bms::link {

class ReconnectSchedule {
public:
  static constexpr std::int64_t kRetryEveryMs = 1000;

  // The line went away at `nowMs`; give up after `limitMs` (none: try until stopped).
  void begin(std::int64_t nowMs, std::optional<std::int64_t> limitMs = std::nullopt);
  // The user stopped trying, or the line was closed on purpose.
  void stop() { active_ = false; }

  bool active() const { return active_; }
  // True when a try is due now; the try is then counted as made.
  bool tryNow(std::int64_t nowMs);
  // The time allowed has run out (never without a limit).
  bool expired(std::int64_t nowMs) const;
  // The line is back: how long it was down, in ms; the schedule ends.
  std::int64_t succeeded(std::int64_t nowMs);

  std::int64_t downMs(std::int64_t nowMs) const { return nowMs - lostAtMs_; }
  int attempts() const { return attempts_; }

private:
  bool active_ = false;
  std::int64_t lostAtMs_ = 0;
  std::int64_t nextTryMs_ = 0;
  std::optional<std::int64_t> limitMs_;
  int attempts_ = 0;
};

// "2.4 s", "3 min 05 s": how long a line was down, for the information log and messages.
std::string durationText(std::int64_t ms);

} // namespace bms::link
