#include "link/receiver.h"

#include <algorithm>

#include "link/frame.h"

namespace bms::link {

namespace {
// Bytes before a marker that belong to its frame: address, two length bytes, board type, command.
constexpr std::size_t kBeforeMarker = 5;
// Tail kept even without a candidate, so a header whose marker has not arrived yet survives.
constexpr std::size_t kHeaderTail = kBeforeMarker + 1;
} // namespace

void Receiver::expire(std::int64_t nowMs) {
  if (!held_.empty() && nowMs - lastByteMs_ > kStaleAfterMs) held_.clear();
}

void Receiver::receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
  expire(nowMs);
  if (bytes.empty()) return;
  lastByteMs_ = nowMs;
  held_.insert(held_.end(), bytes.begin(), bytes.end());

  const std::uint8_t* buf = held_.data();
  const std::size_t n = held_.size();
  std::size_t consumedUpTo = 0;   // end of the last frame handed on; nothing before it is kept
  std::size_t firstIncomplete = n; // start of the earliest frame still waiting for bytes

  std::size_t i = kBeforeMarker;
  while (i + 1 < n) {
    if (buf[i] != kMarker1 || buf[i + 1] != kMarker2) {
      ++i;
      continue;
    }
    const std::size_t start = i - kBeforeMarker;
    const std::size_t total = ((std::size_t{buf[start + 1]} << 8) | buf[start + 2]) + 4;
    if (total > kMaxFrameSize) {
      ++i;
      continue;
    }
    if (start + total > n) {
      firstIncomplete = std::min(firstIncomplete, start);
      ++i;
      continue;
    }
    if (checksum(std::span(buf + start + 1, total - 2)) != buf[start + total - 1]) {
      ++i;
      continue;
    }
    // Frames are handed on as soon as they are whole; an earlier candidate that would overlap is dropped.
    sink_(std::span(buf + start, total));
    consumedUpTo = start + total;
    firstIncomplete = n;
    i += total;
  }

  const std::size_t headerTail = n > kHeaderTail ? n - kHeaderTail : 0;
  const std::size_t keepFrom = std::max(consumedUpTo, std::min(firstIncomplete, headerTail));
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
}

} // namespace bms::link

