#pragma once
// Which USB serial adapter a port name stands for, so that the same adapter is found again after it
// dropped out, whatever device name it comes back under (/dev/ttyUSB0 may return as /dev/ttyUSB1).
// A port the system does not list as an adapter (a pseudo-terminal, a link to one) is known by its
// name alone; a link is then followed afresh at every open.

#include <cstdint>
#include <string>

namespace bms::serial {

struct AdapterIdentity {
  std::string name;         // as the user gave it
  std::string serialNumber; // empty when the adapter has none or the port is no adapter
  std::uint16_t vendorId = 0, productId = 0;
  bool hasIds = false;
  std::string location; // the device it was at, e.g. /dev/ttyUSB0
};

// What the system knows of the port now (while it is there).
AdapterIdentity identifyAdapter(const std::string& name);

// The device name to open for the adapter now: the listed port with the same serial number (and
// ids), else the only listed port with the same ids, else the name given.
std::string locateAdapter(const AdapterIdentity& identity);

} // namespace bms::serial
