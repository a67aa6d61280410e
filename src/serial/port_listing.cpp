/*
 * Builds one PortEntry for each port Qt lists, adding this user's rights and the USB location and
 * latency timer looked up from the device name.
 */
#include "serial/port_listing.h"

#include <QSerialPortInfo>

#include "serial/sysfs_tty.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace bms::serial {

std::vector<PortEntry> listPorts() {
  std::vector<PortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    PortEntry p;
#if defined(Q_OS_WIN)
    p.name = info.portName().toStdString();
    p.mayOpen = true; // rights on a COM port are not the user's to lack
#else
    p.name = info.systemLocation().toStdString();
    // Tests read and write rights together; a device that is missing or denied gives false.
    p.mayOpen = ::access(p.name.c_str(), R_OK | W_OK) == 0;
#endif
    p.description = info.description().toStdString();
    p.manufacturer = info.manufacturer().toStdString();
    p.serialNumber = info.serialNumber().toStdString();
    // Ids stay empty when Qt reports none for the port.
    if (info.hasVendorIdentifier()) p.vendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier()) p.productId = info.productIdentifier();
    p.usbLocation = usbLocation(p.name);
    p.latencyTimerMs = latencyTimerMs(p.name);
    ports.push_back(std::move(p));
  }
  return ports;
}

} // namespace bms::serial
