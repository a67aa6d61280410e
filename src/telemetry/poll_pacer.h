#pragma once
// Follows each parallel poll request to its outcome, stored or lost, and when polling back to back
// sends the next request as soon as the one out has its outcome (its answer stored, given up by the
// response timer, or spoilt), instead of waiting for the next multi-module period. bmsctl poll
// --period 0 and the window's "as fast as the line allows" setting poll this way, both with this
// class.
//
// The owner passes on the scheduler's and the routing's events and the arrival of bytes, and calls
// settleStale() and sendNextWhenSettled() at every turn of its loop (sendNextWhenSettled() also after
// every receive event).

#include <cstdint>
#include <functional>
#include <optional>

#include "link/link_state.h"
#include "telemetry/poll_scheduler.h"

namespace bms::telemetry {

class PollPacer {
public:
  // After bytes have come in, a request whose answer was not stored is given up when the line has
  // been quiet this long (a damaged answer, or one of a kind the module table does not keep).
  static constexpr std::int64_t kQuietSettleMs = 200;
  // No request waits longer than this, whatever arrives.
  static constexpr std::int64_t kRequestLimitMs = 2000;

  PollPacer(PollScheduler& scheduler, link::LinkState& link) : scheduler_(scheduler), link_(link) {}

  // Events of the poll (times are the clock's monotonic milliseconds).
  void requestSent(int slot, std::int64_t nowMs); // a request still out without outcome is lost
  void timedOut(int slot);
  // True when the record settles the request out (it is the answer to it).
  bool recordStored(int slot);
  void recordShown(); // a record went to the page instead of the table while a parallel poll was out
  void bytesArrived(std::int64_t nowMs);

  // Gives up the request out when its answer can no longer be stored: bytes came, the response
  // timer is not running and the line has been quiet kQuietSettleMs; or kRequestLimitMs have passed.
  // The line is judged quiet only by a wait for bytes that came back empty: `quietSinceMs` is when
  // that wait began, or none when there was no such wait (the owner was held up, and bytes may be
  // waiting unread: they are read before anything is judged).
  void settleStale(std::int64_t nowMs, std::optional<std::int64_t> quietSinceMs);
  // Back to back: once the request out has its outcome, the next present slot is asked at once (or,
  // while another scheduled request is out, at the tick after its end). True when a request left.
  bool sendNextWhenSettled();
  // Nothing out (polling starts or stops).
  void reset();

  bool settled() const { return settled_; }

  std::function<void(int slot)> onLost;

private:
  void settleLost();

  PollScheduler& scheduler_;
  link::LinkState& link_;
  int current_ = -1;    // slot of the request out
  bool settled_ = true; // nothing out, or the request out has its outcome
  std::int64_t sentAtMs_ = 0;
  std::optional<std::int64_t> lastBytesMs_;
};

} // namespace bms::telemetry
