#pragma once
// Low latency on USB serial adapters. An FTDI chip holds the tail of an answer until its latency
// timer runs out (16 ms by default), which adds that much to every exchange on the bus. Linux lowers
// the timer to 1 ms when the port asks for low latency (ASYNC_LOW_LATENCY, as `setserial
// low_latency` sets it); a pseudo-terminal or a driver without the setting refuses, which is fine.

#include <filesystem>
#include <optional>
#include <string>

#include "serial/sysfs_tty.h"

namespace bms::serial {

// Asks the driver of the open descriptor for low latency; whether it took it.
bool requestLowLatency(int fd);

// When sysfs shows a latency timer above 1 ms for `device`, a line saying what it is and how to
// lower it; otherwise nothing.
std::optional<std::string> latencyAdvice(const std::string& device, const std::filesystem::path& sysfs = kSysfsRoot);

} // namespace bms::serial
