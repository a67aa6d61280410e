#include "serial/adapter_identity.h"

#include <QSerialPortInfo>
#include <filesystem>

namespace bms::serial {

namespace {

std::string deviceOf(const QSerialPortInfo& info) {
#if defined(Q_OS_WIN)
  return info.portName().toStdString();
#else
  return info.systemLocation().toStdString();
#endif
}

} // namespace

AdapterIdentity identifyAdapter(const std::string& name) {
  AdapterIdentity identity;
  identity.name = name;
  std::error_code ec;
  // A link such as /dev/serial/by-id/... names the device it points to.
  const std::filesystem::path resolved = std::filesystem::canonical(name, ec);
  const std::string device = ec ? name : resolved.string();
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    if (deviceOf(info) != device && info.portName().toStdString() != name) continue;
    identity.serialNumber = info.serialNumber().toStdString();
    identity.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
    identity.vendorId = info.vendorIdentifier();
    identity.productId = info.productIdentifier();
    identity.location = deviceOf(info);
    break;
  }
  return identity;
}

std::string locateAdapter(const AdapterIdentity& identity) {
  if (identity.serialNumber.empty() && !identity.hasIds) return identity.name;
  const auto sameIds = [&](const QSerialPortInfo& info) {
    return !identity.hasIds || (info.hasVendorIdentifier() && info.hasProductIdentifier() &&
                                info.vendorIdentifier() == identity.vendorId && info.productIdentifier() == identity.productId);
  };
  const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  if (!identity.serialNumber.empty()) {
    for (const QSerialPortInfo& info : ports)
      if (info.serialNumber().toStdString() == identity.serialNumber && sameIds(info)) return deviceOf(info);
    return identity.name;
  }
  // No serial number: the ids tell it only while one such adapter is plugged in.
  std::string found;
  int matches = 0;
  for (const QSerialPortInfo& info : ports)
    if (sameIds(info)) {
      ++matches;
      found = deviceOf(info);
    }
  return matches == 1 ? found : identity.name;
}

} // namespace bms::serial
