#pragma once
// The line the command-line tool talks over: a real serial device (or pseudo-terminal) or the
// built-in simulated bus "SIM". Without an event loop, the tool waits for bytes explicitly.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "link/serial_port.h"

namespace bms::cli {

class CliPort {
public:
  virtual ~CliPort() = default;
  virtual link::SerialPort& port() = 0;
  virtual void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) = 0;
  // Delivers what arrives within `ms` to the receiver; returns early once something arrived.
  virtual void wait(int ms) = 0;

  // "SIM" gives the in-process simulated bus (modules 1..8, answering 0x03 with 0x92), anything else
  // a device path.
  static std::unique_ptr<CliPort> forName(const std::string& name);
};

} // namespace bms::cli
