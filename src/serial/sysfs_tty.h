#pragma once
// What Linux's sysfs tells of a serial device beyond its name: the physical USB port an adapter is
// plugged into (the same port gives the same location whatever device name the adapter gets) and
// the latency timer of an FTDI adapter. Read from /sys/class/tty/NAME; another root lets a test
// build a tree of its own. Elsewhere, and for a device sysfs does not describe, nothing.

#include <filesystem>
#include <optional>
#include <string>

namespace bms::serial {

inline const std::filesystem::path kSysfsRoot = "/sys";

// "1-2.3" for an adapter behind port 3 of the hub on port 2 of USB bus 1; empty when not on USB.
// `device` is a device path or a bare name ("/dev/ttyUSB0", "ttyUSB0").
std::string usbLocation(const std::string& device, const std::filesystem::path& sysfs = kSysfsRoot);

// The latency timer in ms (an FTDI chip holds the tail of a read this long; 16 by default).
std::optional<int> latencyTimerMs(const std::string& device, const std::filesystem::path& sysfs = kSysfsRoot);

} // namespace bms::serial
