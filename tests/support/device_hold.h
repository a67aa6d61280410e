#pragma once
// A pseudo-terminal device name kept from being given out again, for tests of a line that comes back
// under another name.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace bms::test {

// Holds `device` once it is free, and every free pseudo-terminal numbered below it, so that the next
// one made gets another name: other programs on the machine take and free devices too, and the
// device may still be open elsewhere for a moment. Its terminals stay locked: nothing opens them.
class DeviceHold {
public:
  explicit DeviceHold(const std::filesystem::path& device) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!held() && fds_.size() < 64 && std::chrono::steady_clock::now() < deadline) {
      const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
      if (fd < 0) break;
      const char* name = ::ptsname(fd);
      const std::string made = name ? name : "";
      if (made == device.string() || number(made) < number(device.string())) {
        fds_.push_back(fd);
        if (made == device.string()) held_ = true;
        continue;
      }
      ::close(fd); // the device is not free yet
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~DeviceHold() {
    for (int fd : fds_) ::close(fd);
  }
  DeviceHold(const DeviceHold&) = delete;
  DeviceHold& operator=(const DeviceHold&) = delete;
  bool held() const { return held_; }

private:
  static long number(const std::string& name) {
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? -1 : std::strtol(name.c_str() + slash + 1, nullptr, 10);
  }
  std::vector<int> fds_;
  bool held_ = false;
};

} // namespace bms::test
