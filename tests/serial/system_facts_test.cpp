// What sysfs and /proc tell of a serial port, read from trees made the way the kernel lays them out.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "serial/low_latency.h"
#include "serial/port_holders.h"
#include "serial/sysfs_tty.h"
#include "support/temp_dir.h"

namespace bms::serial {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a single call can lay down a file deep inside a fake sysfs
// or /proc tree.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// /sys/class/tty/NAME/device leads into the device tree, through the adapter's USB interface.
void addTty(const fs::path& sys, const std::string& name, const std::string& deviceTree) {
  // Lays out the same shape the kernel uses: the device's own folder in the tree, a class/tty/NAME
  // folder, and a `device` link from the second to the first.
  fs::create_directories(sys / deviceTree);
  fs::create_directories(sys / "class" / "tty" / name);
  // The link target is absolute and inside the temporary tree. Files written through
  // class/tty/NAME/device therefore land in the device's folder.
  fs::create_symlink(sys / deviceTree, sys / "class" / "tty" / name / "device");
}

TEST(Sysfs, UsbPortAndLatencyTimerOfAnAdapter) {
  test::TempDir dir;
  const fs::path sys = dir.path();
  // ttyUSB0's folder sits below its USB interface folder "1-2.3:1.0". ttyACM0's link points
  // straight at its interface "3-1:1.0".
  addTty(sys, "ttyUSB0", "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3/1-2.3:1.0/ttyUSB0");
  // The latency timer is written through the link, so it lives in the adapter's device folder.
  write(sys / "class/tty/ttyUSB0/device/latency_timer", "16\n");
  addTty(sys, "ttyACM0", "devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0");
  addTty(sys, "ttyS0", "devices/platform/serial8250/tty/ttyS0");

  EXPECT_EQ(usbLocation("/dev/ttyUSB0", sys), "1-2.3");
  EXPECT_EQ(latencyTimerMs("/dev/ttyUSB0", sys), 16);
  EXPECT_EQ(usbLocation("ttyACM0", sys), "3-1");
  // No latency_timer file means no value, not a default.
  EXPECT_EQ(latencyTimerMs("ttyACM0", sys), std::nullopt);
  // A platform port has no USB interface in its tree, and a pts device has no class/tty entry at
  // all; both give an empty location.
  EXPECT_EQ(usbLocation("/dev/ttyS0", sys), "");
  EXPECT_EQ(usbLocation("/dev/pts/3", sys), "") << "not described by sysfs";
}

// Told once at open: the timer and where to lower it, for an adapter above 1 ms only.
TEST(Sysfs, LatencyAdviceForAnAdapterWhoseTimerIsAbove1Ms) {
  test::TempDir dir;
  const fs::path sys = dir.path();
  // Both adapters share one USB interface folder, and each tty gets its own subfolder below it.
  const std::string tree = "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3/1-2.3:1.0/";
  for (const char* name : {"ttyUSB0", "ttyUSB1"}) addTty(sys, name, tree + name);
  write(sys / "class/tty/ttyUSB0/device/latency_timer", "16\n");
  write(sys / "class/tty/ttyUSB1/device/latency_timer", "1\n");

  const auto advice = latencyAdvice("/dev/ttyUSB0", sys);
  // 16 ms is above 1 ms, so advice is given.
  ASSERT_TRUE(advice);
  EXPECT_NE(advice->find("latency timer of 16 ms"), std::string::npos) << *advice;
  // The command names the timer file under the given sys root, not under /sys, so the test tree's
  // path must appear in it.
  EXPECT_NE(advice->find("echo 1 | sudo tee " + (sys / "class/tty/ttyUSB0/device/latency_timer").string()), std::string::npos)
      << *advice;
  // A timer of exactly 1 ms gives no advice: only values above 1 ms count.
  EXPECT_EQ(latencyAdvice("/dev/ttyUSB1", sys), std::nullopt) << "already low";
  EXPECT_EQ(latencyAdvice("/dev/pts/3", sys), std::nullopt) << "no timer";
}

TEST(LowLatency, APseudoTerminalRefusesIt) {
  // These calls open a real pseudo-terminal pair. The slave side is the descriptor a serial
  // program would hold.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // A pseudo-terminal refuses the low-latency request, so the call reports false. An invalid
  // descriptor of -1 also reports false rather than failing otherwise.
  EXPECT_FALSE(requestLowLatency(slave));
  EXPECT_FALSE(requestLowLatency(-1));
  ::close(slave);
  ::close(master);
}

TEST(ProcHolders, TheLockHolderAndTheProcessesWithTheDeviceOpen) {
  test::TempDir dir;
  const fs::path proc = dir.path() / "proc", locks = dir.path() / "lock", dev = dir.path() / "dev";
  write(dev / "ttyUSB0", "");
  write(dev / "ttyUSB1", "");
  // Each fake process gets a comm file holding its name plus a newline, and an fd folder of links
  // to the files it has open.
  const auto process = [&](int pid, const std::string& comm, const std::vector<fs::path>& open) {
    write(proc / std::to_string(pid) / "comm", comm + "\n");
    fs::create_directories(proc / std::to_string(pid) / "fd");
    // Descriptor numbers start at 3, after the three standard streams.
    int fd = 3;
    for (const auto& file : open) fs::create_symlink(file, proc / std::to_string(pid) / "fd" / std::to_string(fd++));
  };
  process(612, "ModemManager", {dev / "ttyUSB0"});
  process(700, "minicom", {dev / "ttyUSB1"});
  // picocom also holds /dev/null. The links other than the port must be ignored.
  process(4711, "picocom", {"/dev/null", dev / "ttyUSB0"});
  write(proc / "self" / "comm", "bmsctl\n"); // not a process number: skipped
  const std::string port = (dev / "ttyUSB0").string();
  // A lock file names its holder first, as serial programs write it: "LCK.." and the name's folders
  // joined by '_'.
  std::string lockName = "LCK.." + port;
  // Every '/' of the port path becomes '_', so "/dev/ttyUSB0" would give "LCK.._dev_ttyUSB0".
  std::replace(lockName.begin(), lockName.end(), '/', '_');
  // The process number is padded with leading spaces, so the reader has to skip whitespace before
  // the digits.
  write(locks / lockName, "      4711\n");

  const auto holders = portHolders(port, proc, {locks});
  // The lock holder comes first, ahead of a lower process number. picocom appears once although it
  // both holds the lock and has the port open. minicom is left out because it has only ttyUSB1
  // open.
  EXPECT_EQ(holders, (std::vector<PortHolder>{{4711, "picocom"}, {612, "ModemManager"}}));
  EXPECT_EQ(holdersText(holders), "picocom (pid 4711), ModemManager (pid 612)");
  // A port nobody holds gives an empty list.
  EXPECT_TRUE(portHolders((dev / "ttyUSB9").string(), proc, {locks}).empty());

  // programRunning matches the name in a process's comm file.
  EXPECT_TRUE(programRunning("ModemManager", proc));
  EXPECT_FALSE(programRunning("brltty", proc));
}

} // namespace
} // namespace bms::serial
