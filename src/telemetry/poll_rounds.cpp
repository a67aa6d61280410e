#include "telemetry/poll_rounds.h"

namespace bms::telemetry {

void PollRounds::requestSent(int slot, std::int64_t nowMs) {
  if (slot < 0 || slot >= kSlots) return;
  if (!lastSlot_) {
    startMs_ = nowMs;
  } else if (slot <= *lastSlot_) {
    last_ = PollRound{nowMs - startMs_, static_cast<int>(answered_.count()), static_cast<int>(polled_.count())};
    polled_.reset();
    answered_.reset();
    startMs_ = nowMs;
  }
  lastSlot_ = slot;
  polled_.set(static_cast<std::size_t>(slot));
}

void PollRounds::answerStored(int slot) {
  // Only an answer of this round counts: a late one from the round before is not this round's.
  if (slot >= 0 && slot < kSlots && polled_.test(static_cast<std::size_t>(slot)))
    answered_.set(static_cast<std::size_t>(slot));
}

void PollRounds::reset() { *this = PollRounds(); }

} // namespace bms::telemetry
