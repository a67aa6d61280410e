#pragma once
// Finds frames in the received byte stream by their marker and checksum. Unlike a scan of each
// receive event on its own, an incomplete frame at the end of an event is kept and completed by
// the next bytes, so a frame split across events or an event of any size loses nothing. Memory is
// bounded: at most the longest possible frame plus the newest event is held.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace bms::link {

class Receiver {
public:
  // A partial frame with no new bytes for this long is dropped.
  static constexpr std::int64_t kStaleAfterMs = 100;
  // Longest frame recognised: the size of the copy a frame is decoded from.
  static constexpr std::size_t kMaxFrameSize = 5000;

  using FrameSink = std::function<void(std::span<const std::uint8_t> frame)>;

  explicit Receiver(FrameSink sink) : sink_(std::move(sink)) {}

  // Bytes of one receive event; every complete frame is passed to the sink in order.
  void receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs);

  // Drops the held partial frame when it has gone stale (also done by receive()).
  void expire(std::int64_t nowMs);

  std::size_t heldBytes() const { return held_.size(); }
  void reset() { held_.clear(); }

private:
  FrameSink sink_;
  std::vector<std::uint8_t> held_;
  std::int64_t lastByteMs_ = 0;
};

} // namespace bms::link
