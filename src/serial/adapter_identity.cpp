/*
 * Records what identifies an opened serial port and later decides where, if anywhere, to open it
 * again. identifyAdapter captures the name as given, the lstat and stat identities of that name,
 * the device it resolves to and, when Qt lists a matching port, its serial number, ids and USB
 * location. locateAdapter branches on usb(): adapters are matched against the ports Qt lists now
 * through findSameAdapter, other ports through findSameLine over fresh entry identities. After a
 * reopen, reidentify keeps an adapter's identity with its new device, or identifies any other port
 * afresh.
 */
#include "serial/adapter_identity.h"

#include <QSerialPortInfo>
#include <cstdio>
#include <filesystem>

#include "serial/sysfs_tty.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace bms::serial {

namespace {

// On Windows Qt names a port by its COM name, elsewhere by its device path; each comparison with
// identity.device goes through here, so both sides use the same form.
std::string deviceOf(const QSerialPortInfo& info) {
#if defined(Q_OS_WIN)
  return info.portName().toStdString();
#else
  return info.systemLocation().toStdString();
#endif
}

ListedAdapter listed(const QSerialPortInfo& info) {
  ListedAdapter a;
  a.device = deviceOf(info);
  a.serialNumber = info.serialNumber().toStdString();
  a.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
  a.vendorId = info.vendorIdentifier();
  a.productId = info.productIdentifier();
  a.usbLocation = usbLocation(a.device);
  return a;
}

NodeIdentity identityOf(const std::string& path, bool followLink) {
  NodeIdentity id;
#ifndef _WIN32
  struct stat st {};
  // followLink picks stat (what a link leads to) or lstat (the link itself); a failed call leaves
  // exists false and every other field zero, so two missing entries compare equal.
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return id;
  id.exists = true;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
#ifdef __APPLE__
  const timespec changed = st.st_ctimespec;
#else
  const timespec changed = st.st_ctim;
#endif
  // The change time folded into nanoseconds, e.g. 12 s and 5 ns give 12000000005; an entry made
  // again at the same path compares unequal as long as its inode or change time differ.
  id.changeTimeNs = static_cast<std::int64_t>(changed.tv_sec) * 1'000'000'000 + changed.tv_nsec;
#else
  std::error_code ec;
  // Only existence is recorded here; device, inode and change time stay zero, so identities differ
  // only by existence.
  id.exists = followLink ? std::filesystem::exists(path, ec) : std::filesystem::exists(std::filesystem::symlink_status(path, ec));
#endif
  return id;
}

std::string idsText(const ListedAdapter& a) {
  if (!a.serialNumber.empty()) return "serial number " + a.serialNumber;
  char ids[16];
  // Four hex digits each, e.g. vendor 0x1a2b and product 0x0c3d give "1a2b:0c3d"; the 9 characters
  // and terminator fit in 16 bytes.
  std::snprintf(ids, sizeof ids, "%04x:%04x", a.vendorId, a.productId);
  return "ids " + std::string(ids) + (a.usbLocation.empty() ? "" : " on USB port " + a.usbLocation);
}

} // namespace

NodeIdentity entryIdentity(const std::string& path) { return identityOf(path, false); }
NodeIdentity targetIdentity(const std::string& path) { return identityOf(path, true); }

AdapterIdentity identifyAdapter(const std::string& name) {
  AdapterIdentity identity;
  identity.name = name;
  identity.link = entryIdentity(name);
  identity.node = targetIdentity(name);
  std::error_code ec;
  identity.viaLink = std::filesystem::is_symlink(name, ec);
  // A link such as /dev/serial/by-id/... names the device it leads to.
  const std::filesystem::path resolved = std::filesystem::canonical(name, ec);
  // When canonical fails, e.g. for a name that does not exist, the name as given stands as the
  // device.
  identity.device = ec ? name : resolved.string();
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    // A port matches by its resolved device or by Qt's port name equal to the name given; only the
    // first match is used, and its device form replaces the resolved one.
    if (deviceOf(info) != identity.device && info.portName().toStdString() != name) continue;
    const ListedAdapter a = listed(info);
    identity.serialNumber = a.serialNumber;
    identity.hasIds = a.hasIds;
    identity.vendorId = a.vendorId;
    identity.productId = a.productId;
    identity.usbLocation = a.usbLocation;
    identity.device = a.device;
    break;
  }
  return identity;
}

Reopen findSameAdapter(const AdapterIdentity& identity, const std::vector<ListedAdapter>& listed) {
  const auto sameIds = [&](const ListedAdapter& a) {
    // An identity recorded without ids accepts any ids.
    return !identity.hasIds || (a.hasIds && a.vendorId == identity.vendorId && a.productId == identity.productId);
  };
  const auto same = [&](const ListedAdapter& a) {
    if (!identity.serialNumber.empty()) return a.serialNumber == identity.serialNumber && sameIds(a);
    // No serial number: the ids and the USB port the adapter is plugged into.
    return a.serialNumber.empty() && sameIds(a) && a.usbLocation == identity.usbLocation;
  };
  std::vector<const ListedAdapter*> found;
  for (const ListedAdapter& a : listed)
    if (same(a)) found.push_back(&a);
  // Without a serial number or a USB port to tell two alike apart, only the one alike will do.
  if (found.size() == 1) return {found.front()->device, {}};
  // Two or more matches cannot be told apart and are refused, with their count in the refusal.
  if (found.size() > 1) return {std::nullopt, std::to_string(found.size()) + " adapters alike are plugged in; none is opened in its place"};
  // No match: if another listed adapter now sits at the old device name it is named in the
  // refusal; otherwise the empty Reopen means the adapter is not back yet.
  for (const ListedAdapter& a : listed)
    if (a.device == identity.device)
      return {std::nullopt, identity.device + " is another adapter now (" + idsText(a) + "); it is not opened"};
  return {};
}

Reopen findSameLine(const AdapterIdentity& identity, const NodeIdentity& linkNow, const NodeIdentity& nodeNow) {
  // The target is gone, so the line is not back yet.
  if (!nodeNow.exists) return {};
  // A device name given directly reopens whatever device is at that name.
  if (!identity.viaLink) return {identity.name, {}};
  // A link made again leads to the line its maker serves now; an old one only to the device it led to.
  if (linkNow != identity.link || nodeNow == identity.node) return {identity.name, {}};
  return {std::nullopt, identity.name + " still leads to " + identity.device +
                            ", which is another program's line now; waiting for the link to be made again"};
}

Reopen locateAdapter(const AdapterIdentity& identity) {
  // Non-USB ports are judged by their entries as they are now, not by any listing.
  if (!identity.usb()) return findSameLine(identity, entryIdentity(identity.name), targetIdentity(identity.name));
  std::vector<ListedAdapter> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports.push_back(listed(info));
  return findSameAdapter(identity, ports);
}

AdapterIdentity reidentify(const AdapterIdentity& identity, const std::string& device) {
  // A non-USB port ignores `device` and is identified afresh, so a link made again becomes the new
  // reference.
  if (!identity.usb()) return identifyAdapter(identity.name);
  AdapterIdentity again = identity;
  again.device = device;
  return again;
}

} // namespace bms::serial
