#include "link/receiver.h"

#include <algorithm>

namespace bms::link {

// Marks a frame as being handled for as long as its handler runs, and applies a reset asked for
// meanwhile once it returns or throws.
class Receiver::HandlingScope {
public:
  explicit HandlingScope(Receiver& r) : r_(r) { r_.handling_ = true; }
  ~HandlingScope() {
    r_.handling_ = false;
    if (r_.resetWhileHandling_) {
      r_.resetWhileHandling_ = false;
      r_.scanner_.clear();
    }
  }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;

private:
  Receiver& r_;
};

void Receiver::receiveInTurn(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
  if (handling_) {
    wait({std::vector<std::uint8_t>(bytes.begin(), bytes.end()), nowMs, false});
    return;
  }
  runWaiting(); // left behind by a handler that threw
  take(bytes, nowMs);
  runWaiting();
}

void Receiver::expire(std::int64_t nowMs) {
  if (handling_) {
    // Later expiries decide everything an earlier one in a row would.
    if (!waiting_.empty() && waiting_.back().expiry)
      waiting_.back().nowMs = std::max(waiting_.back().nowMs, nowMs);
    else
      wait({{}, nowMs, true});
    return;
  }
  runWaiting();
  expireNow(nowMs);
}

void Receiver::reset() {
  waiting_.clear();
  waitingBytes_ = 0;
  if (handling_)
    resetWhileHandling_ = true; // the frame in hand stays valid until its handler returns
  else
    scanner_.clear();
}

void Receiver::take(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  // Late bytes are scanned, never judged stale here: a reader held up between two reads gets a
  // frame's second half late although the line delivered it in time.
  const bool afterPause = nowMs - lastByteMs_ > kStaleAfterMs && !scanner_.empty();
  lastByteMs_ = nowMs;
  scanner_.append(bytes, afterPause);
  handOnFrames();
  scanner_.compact();
}

void Receiver::handOnFrames() {
  // The scanner counts a frame as used before it is returned, so a handler that throws does not
  // get it again; its bytes stay untouched until the handler returns.
  for (auto frame = scanner_.next(); !frame.empty(); frame = scanner_.next()) {
    HandlingScope scope(*this);
    sink_(frame);
  }
}

void Receiver::expireNow(std::int64_t nowMs) {
  if (!scanner_.empty() && nowMs - lastByteMs_ > kStaleAfterMs) scanner_.clear();
}

void Receiver::wait(Waiting event) {
  waitingBytes_ += event.bytes.size();
  waiting_.push_back(std::move(event));
  while (waitingBytes_ > kMaxWaitingBytes && waiting_.size() > 1) {
    waitingBytes_ -= waiting_.front().bytes.size();
    waiting_.pop_front();
  }
}

void Receiver::runWaiting() {
  while (!waiting_.empty()) {
    Waiting event = std::move(waiting_.front());
    waiting_.pop_front();
    waitingBytes_ -= event.bytes.size();
    if (event.expiry)
      expireNow(event.nowMs);
    else
      take(event.bytes, event.nowMs);
  }
}

} // namespace bms::link
