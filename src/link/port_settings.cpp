/*
 * Builds port settings from the saved profile or from the dialog's texts, with COM1 and 9600 baud
 * as defaults. write() stores the dialog's texts unchanged, so a baud text that is not a number is
 * kept as typed, while read() gives 9600 for it.
 */
#include "link/port_settings.h"

#include <limits>

namespace bms::link {

namespace {
int baudOrDefault(std::optional<long long> v) {
  // A zero, a negative value or one past int's range counts as no baud: "-1" and "3000000000" both
  // give 9600.
  if (!v || *v <= 0 || *v > std::numeric_limits<int>::max()) return PortSettings::kDefaultBaud;
  return static_cast<int>(*v);
}
} // namespace

PortSettings PortSettings::read(const PrivateProfile& profile) {
  PortSettings s;
  s.portName = profile.readString(kSection, kPortKey, "COM1", kMaxPortChars);
  const auto baud = profile.value(kSection, kBaudKey);
  // leadingInteger accepts text after the digits, so a saved "19200 baud" reads as 19200.
  s.baud = baud ? baudOrDefault(leadingInteger(*baud)) : kDefaultBaud;
  return s;
}

PortSettings PortSettings::fromDialog(std::string_view portText, std::string_view baudText) {
  PortSettings s;
  s.portName = std::string(portText);
  s.baud = baudOrDefault(wholeInteger(baudText));
  return s;
}

void PortSettings::write(PrivateProfile& profile, std::string_view portText, std::string_view baudText) {
  profile.write(kSection, kPortKey, portText);
  profile.write(kSection, kBaudKey, baudText);
}

} // namespace bms::link
