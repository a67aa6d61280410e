/*
 * Implements bmsctl version. After a login it requests the version once, waits up to 1 s for
 * VersionQuery to hold an answer, and prints the decoded report as a JSON object. addVersionFields
 * fills the same labels straight from a frame. Both paths go through addReport, so their labels
 * and texts match.
 */
#include "cli/version_command.h"

#include "cli/command_support.h"
#include "cli/commands.h"
#include "device_records/version_query.h"

namespace bms::cli {

const char* const kVersionHelp =
    "usage: bmsctl version --port PATH [--baud B] [--addr N]\n"
    "Logs in to module N (default 1), asks for its firmware version and prints the version grid's\n"
    "labels with their texts: {\"MAIN VERSION\", \"HYP-VERSION\", \"EDIT VERSION\", \"EDIT TIME\"} and,\n"
    "when the module reports them, \"HARDWARE VERSION\" and \"FUNCTION VERSION\".\n"
    "Exit code 1 when the module does not answer within 1 s.\n";

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Numbers are turned into decimal text before they go into the object; EDIT TIME comes from
// buildDateText with the report's year, month and day.
void addReport(QJsonObject& o, const device_records::VersionReport& r) {
  o["MAIN VERSION"] = qs(std::to_string(r.main));
  o["HYP-VERSION"] = qs(std::to_string(r.sub));
  o["EDIT VERSION"] = qs(std::to_string(r.revision));
  o["EDIT TIME"] = qs(device_records::buildDateText(r.year, r.month, r.day));
  // HARDWARE VERSION and FUNCTION VERSION are added only for the long form; the short form gives
  // just the four labels.
  if (r.longForm) {
    o["HARDWARE VERSION"] = qs(r.hardware);
    o["FUNCTION VERSION"] = qs(r.function);
  }
}

} // namespace

// Decodes the frame with decodeVersion and adds the same fields the command prints.
void addVersionFields(QJsonObject& o, std::span<const std::uint8_t> frame) { addReport(o, device_records::decodeVersion(frame)); }

int versionCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({}));
  OpenLine line(a, "version", err);
  const int address = line.stack().state.selectedAddress;
  if (!line.login()) {
    line.printLogs(a, err);
    err << "bmsctl: module " << address << " on " << line.name() << " did not answer the login within 1 s\n";
    return kExitNoAnswer;
  }
  device_records::VersionQuery version(line.stack());
  version.request();
  // Here the wait's own result decides success: it is true once last() holds a report within 1000
  // ms.
  const bool answered = line.waitFor([&] { return version.last().has_value(); }, 1000);
  line.printLogs(a, err);
  if (!answered) {
    err << "bmsctl: module " << address << " did not answer the version query within 1 s\n";
    return kExitNoAnswer;
  }
  QJsonObject o;
  addReport(o, *version.last());
  printJson(out, o);
  return kExitOk;
}

} // namespace bms::cli
