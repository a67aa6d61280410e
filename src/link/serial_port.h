#pragma once
// The serial line as the core uses it. The shell implements it (real port, in-process simulator)
// and hands received bytes to the core's receive entry point on the window thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/message.h"

namespace bms::link {

class SerialPort {
public:
  virtual ~SerialPort() = default;
  // Opens the named port at the baud rate (8N1); returns what went wrong on failure.
  virtual std::optional<Message> open(const std::string& name, int baud) = 0;
  virtual void close() = 0;
  // Queues bytes for sending; false when they were not accepted.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

} // namespace bms::link
