/*
 * Plays a capture back through the SerialPort interface. open() reads the capture and indexes its
 * sent chunks, write() only counts, and pump() hands received chunks to onReceive when due.
 */
#include "link/replay_port.h"

#include <algorithm>

namespace bms::link {

std::optional<link::Message> ReplayPort::open(const std::string& name, int) {
  // Closing first means a failed open leaves the port closed with no capture.
  close();
  if (!isReplayName(name)) return Message::value("not a replay: " + name);
  auto read = readCapture(name.substr(kPrefix.size()));
  if (auto* error = std::get_if<std::string>(&read)) return Message::value("Error opening " + name + ": " + *error);
  capture_ = std::move(std::get<Capture>(read));
  sentAt_.clear();
  for (std::size_t i = 0; i < capture_.chunks.size(); ++i)
    if (capture_.chunks[i].direction == CaptureDirection::Sent) sentAt_.push_back(i);
  next_ = 0;
  writes_ = 0;
  bytesWritten_ = 0;
  openedMs_ = clock ? clock() : 0;
  open_ = true;
  return std::nullopt;
}

void ReplayPort::close() {
  open_ = false;
  capture_ = {};
  next_ = 0;
}

bool ReplayPort::write(std::span<const std::uint8_t> bytes) {
  if (!open_) return false;
  ++writes_;
  bytesWritten_ += bytes.size();
  return true;
}

void ReplayPort::pump(std::int64_t nowMs) {
  if (!open_) return;
  // As fast as asked: what came after the next recorded request waits for the next write.
  const std::size_t limit = speed <= 0 && writes_ < sentAt_.size() ? sentAt_[writes_] : capture_.chunks.size();
  // Recorded times are in microseconds: at speed 2, 500 ms after open releases chunks up to
  // 1,000,000 µs.
  const double elapsedMicros = static_cast<double>(nowMs - openedMs_) * 1000.0 * std::max(speed, 0.0);
  while (open_ && next_ < limit) {
    const CaptureChunk& chunk = capture_.chunks[next_];
    if (speed > 0 && static_cast<double>(chunk.micros) > elapsedMicros) break;
    ++next_;
    if (chunk.direction != CaptureDirection::Received || !onReceive) continue;
    // The copy and the open_ check in the loop keep the loop valid when the handler closes the
    // port, which empties capture_.
    const std::vector<std::uint8_t> bytes = chunk.bytes; // the handler may close the port
    onReceive(bytes);
  }
}

bool ReplayPort::delivered() const {
  if (!open_) return true;
  return std::none_of(capture_.chunks.begin() + static_cast<std::ptrdiff_t>(next_), capture_.chunks.end(),
                      [](const auto& c) { return c.direction == CaptureDirection::Received; });
}

// The write count must exceed the number of recorded requests, so finished() needs one write more
// than the capture answers.
bool ReplayPort::finished() const { return delivered() && writes_ > sentAt_.size(); }

}  // namespace bms::link
