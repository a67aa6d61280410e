/*
 * Links the tool's port calls to the bus: write() goes straight to Bus::write, and pump() passes
 * due deliveries on.
 */
#include "sim/in_process_port.h"

namespace bms::sim {

std::optional<link::Message> InProcessPort::open(const std::string& /*name*/, int /*baud*/) {
  bus_.clearPending();
  open_ = true;
  return std::nullopt;
}

void InProcessPort::close() { open_ = false; }

bool InProcessPort::write(std::span<const std::uint8_t> bytes) {
  if (!open_) return false;
  bus_.write(bytes, now());
  return true;
}

void InProcessPort::pump(std::int64_t nowMs) {
  lastPumpMs_ = nowMs;
  // Due deliveries are taken from the bus even when closed or without a handler, so they are
  // dropped, not kept.
  for (const link::Bytes& delivery : bus_.takeDue(nowMs)) {
    if (open_ && onReceive) onReceive(delivery);
  }
}

} // namespace bms::sim
