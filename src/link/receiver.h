#pragma once
// Turns receive events into frames. Unlike a scan of each receive event on its own, an incomplete
// frame at the end of an event is kept and completed by the next bytes, so a frame split across
// events or an event of any size loses nothing. Memory is bounded: at most the longest possible
// frame plus the newest event is held.
//
// The frame handler may call back into the receiver, directly or through a nested event loop (a
// modal box opened by a decoder runs the poll tick and the port's receive events): bytes received
// meanwhile wait and are scanned after the handler returns, and an expiry or reset asked for
// meanwhile takes effect then. Frames are never handed on while another one is being handled, and
// a frame whose handler throws is not handed on again.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "link/frame_scanner.h"

namespace bms::link {

class Receiver {
public:
  // A partial frame with no new bytes for this long is dropped by expire(); bytes that come after
  // such a pause (a reader held up) still complete it, but a candidate straddling the pause does
  // not win over a frame that starts inside it.
  static constexpr std::int64_t kStaleAfterMs = 100;
  // Longest frame recognised: the size of the copy a frame is decoded from.
  static constexpr std::size_t kMaxFrameSize = FrameScanner::kMaxFrameSize;
  // Bytes that may wait while a frame is being handled; past this the oldest waiting events are dropped.
  static constexpr std::size_t kMaxWaitingBytes = 64 * 1024;

  using FrameSink = std::function<void(std::span<const std::uint8_t> frame)>;

  explicit Receiver(FrameSink sink) : sink_(std::move(sink)) {}

  // Bytes of one receive event; every complete frame is passed to the sink in order.
  void receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
    if (handling_ || !waiting_.empty()) {
      receiveInTurn(bytes, nowMs);
      return;
    }
    take(bytes, nowMs);
    if (!waiting_.empty()) runWaiting(); // queued by a handler that called back
  }

  // Drops the held partial frame when it has gone stale. Call it only when the port was found
  // empty after `nowMs` was read (a wait came back without bytes): bytes that arrived in time but
  // were not read yet must not make a frame look stale.
  void expire(std::int64_t nowMs);

  // Forgets every byte received so far.
  void reset();

  // The fewest further bytes after which a frame can be whole (see FrameScanner::bytesToWhole);
  // 1 while bytes wait for a handler.
  std::size_t bytesToWhole() const { return handling_ || !waiting_.empty() ? 1 : scanner_.bytesToWhole(); }

  // Bytes kept for frames still arriving, and bytes waiting for a handler to return.
  std::size_t heldBytes() const { return scanner_.size() + waitingBytes_; }

private:
  // A receive event or an expiry that arrived while a frame was being handled.
  struct Waiting {
    std::vector<std::uint8_t> bytes;
    std::int64_t nowMs = 0;
    bool expiry = false;
  };
  class HandlingScope;

  // receive() while a frame is being handled, or with events still waiting from then.
  void receiveInTurn(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
  void take(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
  void handOnFrames();
  void expireNow(std::int64_t nowMs);
  void wait(Waiting event);
  void runWaiting();

  FrameSink sink_;
  FrameScanner scanner_;
  std::int64_t lastByteMs_ = 0;
  bool handling_ = false;
  bool resetWhileHandling_ = false;
  std::deque<Waiting> waiting_;
  std::size_t waitingBytes_ = 0;
};

} // namespace bms::link
