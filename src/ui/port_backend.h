#pragma once
// The window's serial line: the real port (QSerialPort) for device names, the built-in simulated
// bus of modules 1..8 for the name "SIM", a frame capture played back in recorded time for
// "replay:FILE". Received bytes of each go to onReceive on the window thread; a device that
// vanishes while open is reported once through onLost. A frame capture may record the line.

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/capturing_port.h"
#include "link/clock.h"
#include "link/replay_port.h"
#include "link/serial_port.h"
#include "serial/adapter_identity.h"
#include "serial/qt_serial_port.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"

namespace bms::ui {

class PortBackend : public link::SerialPort {
public:
  static constexpr std::string_view kSimulatorName = "SIM";

  explicit PortBackend(const link::Clock& clock);

  std::optional<link::Message> open(const std::string& name, int baud) override;
  void close() override;
  bool write(std::span<const std::uint8_t> bytes) override;

  // Hands the simulator's due answers, the replay's due chunks, or the bytes the device holds now,
  // to onReceive (from the poll tick). A device's bytes otherwise arrive through the event loop;
  // reading them here too means a tick that comes late, after the process was held up, sees what
  // arrived meanwhile.
  void pump();

  // Records every chunk sent and received into `file` from now on; an error text when the file
  // cannot be created. A capture that stops by itself (disk full) calls onCaptureStopped.
  std::optional<std::string> startCapture(const std::filesystem::path& file, const std::string& port, int baud,
                                          std::uint64_t rotateBytes);
  void stopCapture() { tap_.stopCapture(); }
  bool capturing() const { return tap_.capturing(); }
  const link::FrameCapture* capture() const { return tap_.capture(); }
  std::optional<std::filesystem::path> capturePath() const { return tap_.capturePath(); }
  std::function<void(const std::string& message)> onCaptureStopped;
  link::ReplayPort& replay() { return replay_; }
  // Set around a reopen after a loss: a device name then stands for the line that was open under it
  // (the adapter wherever it is now, a link only when made again), never another that took its
  // place; onRefused says which stranger holds it.
  bool findSameAdapter = false;
  std::function<void(const std::string& why)> onRefused;

  bool simulatorOpen() const { return simulator_.isOpen(); }
  // The line is a device, which the event loop reads by itself (the simulator and a replay deliver
  // only when pumped).
  bool deviceLine() const { return !simulator_.isOpen() && !replay_.isOpen(); }
  sim::Bus& simulatorBus() { return bus_; }
  serial::QtSerialPort& device() { return device_; }

  std::function<void(std::span<const std::uint8_t>)> onReceive;
  std::function<void(const link::Message& reason)> onLost;
  // Once per device: an adapter whose latency timer stays above 1 ms (for the information log).
  std::function<void(const std::string& text)> onNote;
  // Bytes the receiver still needs before a frame can be whole (see serial::QtSerialPort::wantedBytes).
  std::function<std::size_t()> wantedBytes;

  // Ports the port dialog offers: "SIM" first, then the system's serial devices by the names the
  // system gives them (e.g. /dev/ttyUSB0, COM3).
  static QStringList availablePorts();

private:
  // The line the name chose, under the capture.
  struct Routed : link::SerialPort {
    explicit Routed(PortBackend& backend) : backend(backend) {}
    std::optional<link::Message> open(const std::string& name, int baud) override;
    void close() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    PortBackend& backend;
  };

  void deliver(std::span<const std::uint8_t> bytes);

  const link::Clock& clock_;
  sim::Bus bus_;
  sim::InProcessPort simulator_;
  serial::QtSerialPort device_;
  link::ReplayPort replay_;
  serial::AdapterIdentity identity_;
  Routed routed_{*this};
  link::CapturingPort tap_;
};

} // namespace bms::ui
