#pragma once
// Who else has a serial port: the processes that hold the device open, as /proc shows them (another
// user's only to root), and the process named in the lock file that Qt's serial port and other
// serial programs keep beside it; and whether a program that takes new serial devices runs.
// Linux; elsewhere nothing is found.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bms::serial {

struct PortHolder {
  int pid = 0;
  std::string program; // as /proc/PID/comm names it
  bool operator==(const PortHolder&) const = default;
};

inline const std::filesystem::path kProcRoot = "/proc";

// The processes other than this one that have the device behind `portName` open or hold its lock
// file, each once, the lock holder first. `lockFolders` empty: the folders serial programs use.
std::vector<PortHolder> portHolders(const std::string& portName, const std::filesystem::path& proc = kProcRoot,
                                    const std::vector<std::filesystem::path>& lockFolders = {});

// "ModemManager (pid 612), minicom (pid 4711)".
std::string holdersText(const std::vector<PortHolder>& holders);

// Whether a process of that program name runs.
bool programRunning(std::string_view program, const std::filesystem::path& proc = kProcRoot);

} // namespace bms::serial
