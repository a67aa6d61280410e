/*
 * Sets low latency on an open serial descriptor on Linux and builds a hint for lowering the
 * latency timer by hand from what sysfs shows; elsewhere requestLowLatency returns false.
 */
#include "serial/low_latency.h"

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace bms::serial {

bool requestLowLatency(int fd) {
#if defined(__linux__)
  serial_struct info{};
  // Reads the driver's serial settings; a negative descriptor or a driver refusing TIOCGSERIAL
  // gives false.
  if (fd < 0 || ioctl(fd, TIOCGSERIAL, &info) != 0) return false;
  // Already set, so nothing is written.
  if (info.flags & ASYNC_LOW_LATENCY) return true;
  info.flags |= ASYNC_LOW_LATENCY;
  return ioctl(fd, TIOCSSERIAL, &info) == 0;
#else
  (void)fd;
  return false;
#endif
}

std::optional<std::string> latencyAdvice(const std::string& device, const std::filesystem::path& sysfs) {
  const std::optional<int> ms = latencyTimerMs(device, sysfs);
  // No timer, or one of 1 ms or less, gives no advice; a timer of 16 gives a line naming "16 ms".
  if (!ms || *ms <= 1) return std::nullopt;
  // For /dev/ttyUSB0 the suggested file is the sysfs root followed by
  // class/tty/ttyUSB0/device/latency_timer.
  const std::string name = std::filesystem::path(device).filename().string();
  const std::string timer = std::to_string(*ms) + " ms";
  return "The adapter " + device + " holds the end of every answer for its latency timer of " + timer +
         ", which adds up to " + timer + " to each exchange. To lower it to 1 ms: echo 1 | sudo tee " +
         (sysfs / "class" / "tty" / name / "device" / "latency_timer").string() + " (or: sudo setserial " + device +
         " low_latency)";
}

} // namespace bms::serial
