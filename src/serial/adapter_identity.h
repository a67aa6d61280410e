#pragma once
// Which line a port name stands for, so that a reconnect opens the same line again and never a
// stranger's that took its name.
//
// A USB serial adapter is known by its serial number (and ids), or, when it has none, by its ids and
// the physical USB port it is plugged into: it is found again under whatever device name it comes
// back (/dev/ttyUSB0 may return as /dev/ttyUSB1), and another adapter that took the old name is
// never opened in its place.
//
// A port without a USB identity (a pseudo-terminal, a link to one, a built-in UART) is known by the
// identity of its file system entries (device, inode and change time). Given as a symbolic link (a
// simulator's --link, socat's, a bus simulator's), it is opened again only when the link was made
// again, or still leads to the very device that was open: a link left behind by a program that died
// leads to a /dev/pts/N that the system may since have given to another program, and that line is
// not ours. Given as a device name, the device at that name is opened, the same one or a new one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bms::serial {

// A file system entry as lstat or stat see it; two are the same entry while all of it matches.
struct NodeIdentity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;
  std::int64_t changeTimeNs = 0;
  bool operator==(const NodeIdentity&) const = default;
};

// The entry at `path` itself (a link as a link), or what it leads to.
NodeIdentity entryIdentity(const std::string& path);
NodeIdentity targetIdentity(const std::string& path);

struct AdapterIdentity {
  std::string name;         // as the user gave it
  std::string serialNumber; // empty when the adapter has none or the port is no adapter
  std::uint16_t vendorId = 0, productId = 0;
  bool hasIds = false;
  std::string usbLocation; // the USB port it is plugged into, e.g. "1-2.3" (Linux)
  std::string device;      // the device it was at, e.g. /dev/ttyUSB0
  bool viaLink = false;    // `name` is a symbolic link
  NodeIdentity link;       // the link itself, when viaLink
  NodeIdentity node;       // the device it led to

  bool usb() const { return hasIds || !serialNumber.empty(); }
};

// An adapter the system lists now.
struct ListedAdapter {
  std::string device;
  std::string serialNumber;
  std::uint16_t vendorId = 0, productId = 0;
  bool hasIds = false;
  std::string usbLocation;
};

// Where to open the line again, or why not: no device means the line is not back (yet); `refusal`,
// when not empty, says which stranger holds its place.
struct Reopen {
  std::optional<std::string> device;
  std::string refusal;
};

// What the system knows of the port now (right after it opened).
AdapterIdentity identifyAdapter(const std::string& name);

// The decisions, from what the system shows now.
Reopen findSameAdapter(const AdapterIdentity& identity, const std::vector<ListedAdapter>& listed);
Reopen findSameLine(const AdapterIdentity& identity, const NodeIdentity& linkNow, const NodeIdentity& nodeNow);

// The line to open again after it was lost: USB adapters by findSameAdapter over the ports listed
// now, other ports by findSameLine over their entries now.
Reopen locateAdapter(const AdapterIdentity& identity);

// The identity to keep after the line opened again at `device`: an adapter stays the adapter it was
// (now at `device`); any other port is identified afresh (a link made again is the reference now).
AdapterIdentity reidentify(const AdapterIdentity& identity, const std::string& device);

} // namespace bms::serial
