#include "serial/sysfs_tty.h"

#include <fstream>
#include <regex>

namespace bms::serial {

namespace {

std::filesystem::path ttyFolder(const std::string& device, const std::filesystem::path& sysfs) {
  return sysfs / "class" / "tty" / std::filesystem::path(device).filename();
}

} // namespace

std::string usbLocation(const std::string& device, const std::filesystem::path& sysfs) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(ttyFolder(device, sysfs) / "device", ec);
  if (ec) return {};
  // The path runs through the USB interface, "1-2.3:1.0" (bus-ports:configuration.interface), of the
  // adapter; its device is the part before the colon.
  static const std::regex interface(R"(^(\d+-\d+(\.\d+)*):\d+\.\d+$)");
  std::smatch match;
  for (auto it = real.end(); it != real.begin();) {
    const std::string part = (--it)->string();
    if (std::regex_match(part, match, interface)) return match[1].str();
  }
  return {};
}

std::optional<int> latencyTimerMs(const std::string& device, const std::filesystem::path& sysfs) {
  std::ifstream in(ttyFolder(device, sysfs) / "device" / "latency_timer");
  int ms = 0;
  if (!(in >> ms)) return std::nullopt;
  return ms;
}

} // namespace bms::serial
