#pragma once
// The line the command-line tool talks over: a real serial device (or pseudo-terminal) or the
// built-in simulated bus "SIM". Without an event loop, the tool waits for bytes explicitly.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "link/serial_port.h"

namespace bms::cli {

// The device vanished or failed while open (adapter pulled, simulator stopped, read or write error).
// The text names the port and the reason; the command ends with it.
class PortLost : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// How a line is opened beyond its name.
struct LineOptions {
  double replaySpeed = 1.0; // "replay:FILE": recorded time divided by this; 0 as fast as the commands ask
  // A device that vanishes is opened again every second for this long before the command gives
  // up; 0 gives up at once.
  int reconnectSeconds = 0;
  // Where the lines about a lost and found device go (stderr).
  std::function<void(const std::string& line)> note;
  // Where the line about an adapter's latency timer above 1 ms goes, once (see serial/low_latency.h).
  std::function<void(const std::string& line)> adapterNote;
};

class CliPort {
public:
  virtual ~CliPort() = default;
  virtual link::SerialPort& port() = 0;
  virtual void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) = 0;
  // Delivers what arrives within `ms` to the receiver; returns early once something arrived, and
  // otherwise only when the time is up. Throws PortLost once the device has failed: bytes that came
  // before the failure are delivered first.
  virtual void wait(int ms) = 0;
  // How many bytes the receiver still needs before a frame can be whole: a line that delivers byte
  // by byte is then read when an answer can be whole (see serial::QtSerialPort).
  virtual void setWantedBytes(std::function<std::size_t()> wanted) { (void)wanted; }

  // "SIM" gives the in-process simulated bus (modules 1..8, answering 0x03 with 0x92), "replay:FILE"
  // a frame capture played back, anything else a device path.
  static std::unique_ptr<CliPort> forName(const std::string& name, const LineOptions& options = {});
};

} // namespace bms::cli
