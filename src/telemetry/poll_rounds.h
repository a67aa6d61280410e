#pragma once
// Rounds of parallel polling: a round runs from a request to the first request that goes back to
// the same or a lower slot. The last finished round says how long the bus took and how many of the
// modules polled in it answered.

#include <bitset>
#include <cstdint>
#include <optional>

namespace bms::telemetry {

struct PollRound {
  std::int64_t ms = 0; // from the round's first request to the next round's first
  int answered = 0;    // modules polled in the round that stored an answer
  int polled = 0;
  bool operator==(const PollRound&) const = default;
};

class PollRounds {
public:
  static constexpr int kSlots = 64;

  // Times are the clock's monotonic milliseconds. Slots outside 0..63 are ignored.
  void requestSent(int slot, std::int64_t nowMs);
  void answerStored(int slot);
  // A new polling run: no round yet.
  void reset();

  const std::optional<PollRound>& last() const { return last_; }

private:
  std::optional<int> lastSlot_;
  std::int64_t startMs_ = 0;
  std::bitset<kSlots> polled_;
  std::bitset<kSlots> answered_;
  std::optional<PollRound> last_;
};

} // namespace bms::telemetry
