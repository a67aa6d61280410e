/*
 * Wraps another SerialPort and passes open, close and write straight through to it. Along the way
 * it copies the traffic into a FrameCapture, stamped with microseconds since the capture started.
 * Sent bytes are recorded only after the wrapped write accepts them. Received bytes are recorded
 * only when the shell reports them through received().
 */
#include "link/capturing_port.h"

namespace bms::link {

CapturingPort::CapturingPort(SerialPort& line, std::function<std::int64_t()> micros)
    : line_(line), micros_(std::move(micros)) {}

std::optional<link::Message> CapturingPort::open(const std::string& name, int baud) { return line_.open(name, baud); }

void CapturingPort::close() { line_.close(); }

bool CapturingPort::write(std::span<const std::uint8_t> bytes) {
  const bool accepted = line_.write(bytes);
  if (accepted) record(CaptureDirection::Sent, bytes);
  return accepted;
}

void CapturingPort::received(std::span<const std::uint8_t> bytes) { record(CaptureDirection::Received, bytes); }

std::optional<std::string> CapturingPort::startCapture(const std::filesystem::path& file, CaptureHeader header,
                                                       std::uint64_t rotateBytes) {
  capture_ = std::make_unique<FrameCapture>(file, std::move(header), rotateBytes);
  // Time zero is taken before the file is started, so the first chunk's "us" counts from this
  // call.
  startMicros_ = micros_();
  if (auto error = capture_->start()) {
    // A capture that fails to start is dropped, so capture() then returns null even if an earlier
    // capture had existed.
    capture_.reset();
    return error;
  }
  return std::nullopt;
}

void CapturingPort::stopCapture() { capture_.reset(); }

void CapturingPort::record(CaptureDirection direction, std::span<const std::uint8_t> bytes) {
  if (!capture_ || !capture_->running()) return;
  // When record fails and the capture reports a failure, its message goes to onCaptureStopped, if
  // one is set.
  if (capture_->record(micros_() - startMicros_, direction, bytes)) return;
  if (capture_->failure() && onCaptureStopped) onCaptureStopped(*capture_->failure());
}

} // namespace bms::link
