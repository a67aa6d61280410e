#pragma once
// Port name and baud rate, kept in ParaSeting.ini, section CommSeting.

#include <string>
#include <string_view>

#include "link/private_profile.h"

namespace bms::link {

struct PortSettings {
  static constexpr std::string_view kSection = "CommSeting";
  static constexpr std::string_view kPortKey = "commset";
  static constexpr std::string_view kBaudKey = "baudrate";
  // Long enough for device paths such as /dev/serial/by-id/...; a short limit would cut them.
  static constexpr std::size_t kMaxPortChars = 255;
  static constexpr int kDefaultBaud = 9600;

  std::string portName = "COM1";
  int baud = kDefaultBaud;

  static PortSettings read(const PrivateProfile& profile);
  // The dialog's texts: the baud text is stored exactly as typed; a text that is not a number opens at 9600.
  static PortSettings fromDialog(std::string_view portText, std::string_view baudText);
  static void write(PrivateProfile& profile, std::string_view portText, std::string_view baudText);
};

// Baud rates the dialog offers.
inline constexpr int kBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace bms::link
