#pragma once
// A serial line with an optional frame capture on it: what is written through it and what the shell
// reports as received go to the capture, in the order they passed. The line works the same with
// the capture off, stopped or failed.

#include <cstdint>
#include <functional>
#include <memory>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "link/frame_capture.h"
#include "link/serial_port.h"

namespace bms::link {

class CapturingPort : public SerialPort {
public:
  // `micros` is a steady clock in microseconds.
  CapturingPort(SerialPort& line, std::function<std::int64_t()> micros);

  std::optional<link::Message> open(const std::string& name, int baud) override;
  void close() override;
  bool write(std::span<const std::uint8_t> bytes) override;
  // The shell calls this with every chunk the line delivered, before the core sees it.
  void received(std::span<const std::uint8_t> bytes);

  // Starts capturing into `file`; an error text when the file cannot be created.
  std::optional<std::string> startCapture(const std::filesystem::path& file, CaptureHeader header,
                                          std::uint64_t rotateBytes);
  void stopCapture();
  bool capturing() const { return capture_ && capture_->running(); }
  // The capture running or stopped last; nothing before the first.
  const FrameCapture* capture() const { return capture_.get(); }
  // The file of the capture in progress.
  std::optional<std::filesystem::path> capturePath() const {
    if (!capturing()) return std::nullopt;
    return capture_->path();
  }

  // Called once when a capture stops by itself, with the message for the user.
  std::function<void(const std::string& message)> onCaptureStopped;

private:
  void record(CaptureDirection direction, std::span<const std::uint8_t> bytes);

  SerialPort& line_;
  std::function<std::int64_t()> micros_;
  std::unique_ptr<FrameCapture> capture_;
  std::int64_t startMicros_ = 0;
};

} // namespace bms::link
