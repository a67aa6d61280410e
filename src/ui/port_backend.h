#pragma once
// The window's serial line: the real port (QSerialPort) for device names, the built-in simulated
// bus of modules 1..8 for the name "SIM". Received bytes of either go to onReceive on the window
// thread; a device that vanishes while open is reported once through onLost.

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/serial_port.h"
#include "serial/qt_serial_port.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"

namespace bms::ui {

class PortBackend : public link::SerialPort {
public:
  static constexpr std::string_view kSimulatorName = "SIM";

  explicit PortBackend(const link::Clock& clock);

  std::optional<std::string> open(const std::string& name, int baud) override;
  void close() override;
  bool write(std::span<const std::uint8_t> bytes) override;

  // Hands the simulator's due answers, or the bytes the device holds now, to onReceive (from the
  // poll tick). A device's bytes otherwise arrive through the event loop; reading them here too
  // means a tick that comes late, after the process was held up, sees what arrived meanwhile.
  void pump();

  bool simulatorOpen() const { return simulator_.isOpen(); }
  sim::Bus& simulatorBus() { return bus_; }
  serial::QtSerialPort& device() { return device_; }

  std::function<void(std::span<const std::uint8_t>)> onReceive;
  std::function<void(const std::string& reason)> onLost;

  // Ports the port dialog offers: "SIM" first, then the system's serial devices by the names the
  // system gives them (e.g. /dev/ttyUSB0, COM3).
  static QStringList availablePorts();

private:
  void deliver(std::span<const std::uint8_t> bytes);

  const link::Clock& clock_;
  sim::Bus bus_;
  sim::InProcessPort simulator_;
  serial::QtSerialPort device_;
};

} // namespace bms::ui
