#pragma once
// A frame capture played back as a serial line, named "replay:FILE". The recorded received bytes
// come out of pump() in the chunks they came in: in recorded time divided by `speed`, or, with a
// speed of 0, as fast as the program asks: each write releases what was received after the matching
// recorded request, up to the next one. What the program writes is counted, never answered.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/capture_reader.h"
#include "link/serial_port.h"

namespace bms::link {

class ReplayPort : public SerialPort {
public:
  static constexpr std::string_view kPrefix = "replay:";
  static bool isReplayName(std::string_view name) { return name.starts_with(kPrefix); }

  std::optional<link::Message> open(const std::string& name, int baud) override;
  void close() override;
  bool write(std::span<const std::uint8_t> bytes) override;

  // Hands the due received chunks to onReceive (from the shell's tick or wait).
  void pump(std::int64_t nowMs);

  bool isOpen() const { return open_; }
  // Every recorded received chunk delivered, and the program has asked more than the capture holds.
  bool finished() const;
  // Every recorded received chunk delivered: nothing more will come.
  bool delivered() const;
  std::size_t writes() const { return writes_; }
  std::size_t bytesWritten() const { return bytesWritten_; }
  const CaptureHeader& header() const { return capture_.header; }

  double speed = 1.0;
  std::function<std::int64_t()> clock; // monotonic milliseconds, read at open
  std::function<void(std::span<const std::uint8_t>)> onReceive;

private:
  Capture capture_;
  std::vector<std::size_t> sentAt_; // index of every recorded request
  bool open_ = false;
  std::size_t next_ = 0;         // next chunk to look at
  std::size_t writes_ = 0;
  std::size_t bytesWritten_ = 0;
  std::int64_t openedMs_ = 0;
};

} // namespace bms::link
