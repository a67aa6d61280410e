/*
 * Puts the capture tap between a command's line and its link stack. The stack writes through the
 * tap, and received chunks reach the tap before the receiver.
 */
#include "cli/captured_line.h"

#include <chrono>

namespace bms::cli {

namespace {
std::int64_t steadyMicros() {
  using namespace std::chrono;
  // Tap timestamps come from the steady clock, in microseconds.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

CapturedLine::CapturedLine(std::unique_ptr<CliPort> line) : line_(std::move(line)), tap_(line_->port(), steadyMicros) {}

void CapturedLine::setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) {
  // The tap records each chunk before the receiver sees it.
  line_->setReceiver([this, receiver = std::move(receiver)](std::span<const std::uint8_t> bytes) {
    tap_.received(bytes);
    receiver(bytes);
  });
}

} // namespace bms::cli
