/*
 * Tracks one outstanding parallel-poll request as a slot plus a settled flag. Every end without a
 * stored answer goes through settleLost, and each caller first checks that the request is still
 * open, so onLost reports a request once at most. Only a settled pacer lets sendNextWhenSettled
 * start another request.
 */
#include "telemetry/poll_pacer.h"

namespace bms::telemetry {

void PollPacer::settleLost() {
  settled_ = true;
  if (onLost) onLost(current_);
}

void PollPacer::requestSent(int slot, std::int64_t nowMs) {
  // A new request while the previous one is still open counts the previous one as lost first.
  if (!settled_) settleLost();
  current_ = slot;
  settled_ = false;
  sentAtMs_ = nowMs;
}

void PollPacer::timedOut(int slot) {
  if (slot == current_ && !settled_) settleLost();
}

bool PollPacer::recordStored(int slot) {
  if (slot != current_ || settled_) return false;
  settled_ = true;
  return true;
}

void PollPacer::recordShown() {
  if (!settled_ && link_.parallelPoll != 0) settleLost();
}

void PollPacer::bytesArrived(std::int64_t nowMs) { lastBytesMs_ = nowMs; }

void PollPacer::settleStale(std::int64_t nowMs, std::optional<std::int64_t> quietSinceMs) {
  if (settled_) return;
  const bool bytesSinceRequest = lastBytesMs_ && *lastBytesMs_ >= sentAtMs_;
  const bool quietSinceBytes = bytesSinceRequest && quietSinceMs && *quietSinceMs - *lastBytesMs_ >= kQuietSettleMs;
  // Example: sent at 0, bytes at 50, and an empty wait for bytes that began at 260; 260 - 50 = 210
  // ≥ 200, so with the response timer stopped the request is given up. At 2000 ms it is given up
  // in any case.
  if ((quietSinceBytes && link_.responseTimer == 0) || nowMs - sentAtMs_ >= kRequestLimitMs) {
    link_.parallelPoll = 0; // an answer still to come would be filed under the next request
    settleLost();
  }
}

bool PollPacer::sendNextWhenSettled() {
  if (!settled_) return false;
  // A single-module query that has come due goes first; the next poll follows its end.
  if (scheduler_.state().singleDue || scheduler_.state().onceQuery) {
    scheduler_.sendDue();
    return false;
  }
  const int sentBefore = scheduler_.state().sent;
  scheduler_.requestParallelPoll();
  scheduler_.sendDue();
  // True only when the scheduler's sent count moved, that is, when the poll actually left.
  return scheduler_.state().sent != sentBefore;
}

void PollPacer::reset() {
  current_ = -1;
  settled_ = true;
  lastBytesMs_.reset();
}

} // namespace bms::telemetry
