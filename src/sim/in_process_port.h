#pragma once
// The serial port the tool uses for the port name "SIM": no device, the bus answers directly.
// write() feeds the bus at the time `clock` gives; pump(nowMs), called from the shell's timer,
// passes every due delivery to onReceive as one receive event. Nothing is delivered from inside
// write(), so a receive handler may write again without re-entering anything.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "link/serial_port.h"
#include "sim/bus.h"

namespace bms::sim {

class InProcessPort : public link::SerialPort {
public:
  explicit InProcessPort(Bus& bus) : bus_(bus) {}

  // Any name and baud rate are accepted; opening drops whatever the bus still had queued.
  std::optional<link::Message> open(const std::string& name, int baud) override;
  void close() override;
  // False while the port is closed.
  bool write(std::span<const std::uint8_t> bytes) override;

  // Delivers what is due by nowMs; while closed, due deliveries are discarded.
  void pump(std::int64_t nowMs);

  bool isOpen() const { return open_; }
  Bus& bus() { return bus_; }

  std::function<void(std::span<const std::uint8_t>)> onReceive;
  // Time for write(); without it, the time of the last pump() is used.
  std::function<std::int64_t()> clock;

private:
  std::int64_t now() const { return clock ? clock() : lastPumpMs_; }

  Bus& bus_;
  bool open_ = false;
  std::int64_t lastPumpMs_ = 0;
};

} // namespace bms::sim
