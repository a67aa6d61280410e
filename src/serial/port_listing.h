#pragma once
// The serial ports of this computer as a user asks of them before choosing one: the device, what the
// system calls it, the adapter's USB ids, serial number and maker, the latency timer where sysfs has
// one, and whether this user may open it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bms::serial {

struct PortEntry {
  std::string name;        // the device to give as the port, e.g. /dev/ttyUSB0 (COM3 on Windows)
  std::string description; // e.g. "FT232R USB UART"
  std::string manufacturer;
  std::string serialNumber;
  std::optional<std::uint16_t> vendorId, productId;
  std::string usbLocation;             // the USB port it is plugged into, e.g. "1-2.3"
  std::optional<int> latencyTimerMs;   // FTDI adapters on Linux
  bool mayOpen = false;                // this user has read and write rights on the device
};

std::vector<PortEntry> listPorts();

} // namespace bms::serial
