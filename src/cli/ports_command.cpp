/*
 * Prints each port that serial::listPorts reports as one JSON object through printJson. Empty
 * texts and absent ids become null, so every line carries the same keys.
 */
#include "cli/ports_command.h"

#include <QJsonObject>
#include <QJsonValue>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "serial/port_listing.h"

namespace bms::cli {

const char* const kPortsHelp =
    "usage: bmsctl ports\n"
    "Lists the serial ports of this computer, one JSON line each: {name (the device to give as --port),\n"
    "description, manufacturer, serialNumber, vendorId and productId (USB ids as 4 hex digits), usbLocation\n"
    "(the USB port the adapter is plugged into, e.g. \"1-2.3\"), latencyTimerMs (FTDI adapters: how long the\n"
    "chip holds the tail of an answer), mayOpen (whether this user may open it)}; null where the system\n"
    "does not tell. A port this user may not open says why and what to do when it is opened.\n"
    "Pseudo-terminals (bmsctl sim) are not listed: give their path or link as --port.\n";

namespace {

// An empty string counts as not told by the system and becomes null; any other text is passed on
// as a string.
QJsonValue textOrNull(const std::string& text) { return text.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(text)); }

QJsonValue idOrNull(const std::optional<std::uint16_t>& id) {
  // A present id is written as four lowercase hex digits padded with zeros (0x403 becomes "0403"),
  // and an absent one becomes null.
  return id ? QJsonValue(QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0'))) : QJsonValue();
}

} // namespace

int portsCommand(const Arguments& a, std::ostream& out) {
  a.allowOnly({"help"});
  // One positional entry passes without complaint; from two on, the command refuses them as
  // arguments.
  if (a.positional.size() > 1) throw UsageError("ports takes no arguments");
  for (const serial::PortEntry& p : serial::listPorts()) {
    // name and mayOpen are always given, while latencyTimerMs, like the ids and texts, falls back
    // to null when the system gives no value.
    printJson(out, QJsonObject{{"name", QString::fromStdString(p.name)},
                               {"description", textOrNull(p.description)},
                               {"manufacturer", textOrNull(p.manufacturer)},
                               {"serialNumber", textOrNull(p.serialNumber)},
                               {"vendorId", idOrNull(p.vendorId)},
                               {"productId", idOrNull(p.productId)},
                               {"usbLocation", textOrNull(p.usbLocation)},
                               {"latencyTimerMs", p.latencyTimerMs ? QJsonValue(*p.latencyTimerMs) : QJsonValue()},
                               {"mayOpen", p.mayOpen}});
  }
  return kExitOk;
}

} // namespace bms::cli
