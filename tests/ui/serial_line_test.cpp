// The real serial line on a pseudo-terminal: binary frames hold 0x11 and 0x13, which software flow
// control would take as XON and XOFF and swallow; every byte the module sends must arrive.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "serial/qt_serial_port.h"

namespace bms::serial::test {
namespace {

TEST(QtSerialPort, FlowControlBytesInsideFramesArriveAndTheLineIgnoresXonXoff) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string path = ::ptsname(master);
  // The terminal starts with software flow control on, as a serial device left by another program may.
  const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  before.c_iflag |= IXON | IXOFF | IXANY;
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);

  QtSerialPort port;
  std::vector<std::uint8_t> received;
  port.onReceive = [&](std::span<const std::uint8_t> bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); };
  ASSERT_FALSE(port.open(path, 9600).has_value());
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_iflag & (IXON | IXOFF | IXANY), 0u);

  const std::vector<std::uint8_t> sent = {0x01, 0x00, 0x07, 0x01, 0x83, 0x55, 0xAA, 0x11, 0x13, 0x13, 0x11, 0x5C};
  ASSERT_EQ(::write(master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  for (int i = 0; i < 50 && received.size() < sent.size(); ++i) port.waitForBytes(100);
  EXPECT_EQ(received, sent);

  port.close();
  ::close(slave);
  ::close(master);
}

} // namespace
} // namespace bms::serial::test
