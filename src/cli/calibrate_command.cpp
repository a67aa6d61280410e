/*
 * Implements bmsctl calibrate voltage: it checks the 17 reference voltages, logs in, reads the
 * coefficients into the calibration grids, takes one telemetry reply as the voltage sample, and
 * then lets computeVoltageGains fill the gain column. The order matters because the gains need the
 * read, sampled and measured columns in place. With --write, the new block goes through
 * writeWithBackup before the JSON is printed.
 */
#include "cli/calibrate_command.h"

#include <QJsonArray>
#include <sstream>

#include "calibration/calibration_grids.h"
#include "calibration/voltage_calibration.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/kb_commands.h"
#include "link/command_catalogue.h"
#include "telemetry/telemetry_record.h"

namespace bms::cli {

namespace cal = bms::calibration;

const char* const kCalibrateHelp =
    "usage: bmsctl calibrate voltage --measured PACK,C1,...,C16 --port PATH [--addr N] [--write]\n"
    "Logs in to module N (default 1), reads its coefficients, takes a voltage sample (the live\n"
    "measurement) and computes each gain as the calibration page does: measured x gain read / sampled,\n"
    "in 32-bit integers truncated toward zero; a value of 0 (or an empty entry) keeps the gain 10000.\n"
    "--measured gives the 17 reference voltages in mV: the pack, then cells 1 to 16.\n"
    "Prints {layout, measured, sampled, read, gains}. With --write the gains are written (the current\n"
    "and temperature coefficients as read), after a backup of the coefficients read, as kb write does;\n"
    "the output then adds \"backup\" and \"written\". Exit code 1 when the module does not answer.\n";

namespace {

std::vector<std::string> measuredTexts(const std::string& list) {
  std::vector<std::string> texts;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto v = parseNumber(item);
    // Empty items are allowed and kept empty, which computeVoltageGains treats as no measurement;
    // other items must lie in 0..2147483647.
    if (!item.empty() && (!v || *v < 0 || *v > 0x7FFFFFFF))
      throw UsageError("--measured holds voltages in mV, not \"" + item + "\"");
    // Numbers are stored in decimal, so "0x10" enters the grid as "16".
    texts.push_back(item.empty() ? "" : std::to_string(*v));
  }
  // std::getline drops a final empty field, so it is added back here: 16 values followed by a
  // comma make 17 entries, the last one empty.
  if (!list.empty() && list.back() == ',') texts.push_back("");
  if (texts.size() != 17) throw UsageError("--measured needs 17 voltages: the pack, then cells 1 to 16");
  return texts;
}

QJsonArray column(const link::TextGrid& grid, int c) {
  QJsonArray values;
  for (int r = 1; r <= 17; ++r) {
    const auto v = link::wholeInteger(grid.cell(c, r));
    // A cell that link::wholeInteger does not read as a whole number becomes JSON null.
    values.append(v ? QJsonValue(static_cast<qint64>(*v)) : QJsonValue());
  }
  return values;
}

} // namespace

int calibrateCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"measured", "write"}));
  if (a.positional.size() != 2 || a.positional[1] != "voltage")
    throw UsageError("calibrate needs what to calibrate: bmsctl calibrate voltage --measured ...");
  const auto measuredOption = a.option("measured");
  if (!measuredOption) throw UsageError("calibrate voltage needs --measured PACK,C1,...,C16");
  // The list is checked before the port is opened, so bad input never reaches the module.
  const std::vector<std::string> measured = measuredTexts(*measuredOption);

  OpenLine line(a, "calibrate", err);
  link::LinkStack& stack = line.stack();
  const int address = stack.state.selectedAddress;
  if (!line.login()) {
    line.printLogs(a, err);
    err << "bmsctl: module " << address << " on " << line.name() << " did not answer the login within 1 s\n";
    return kExitNoAnswer;
  }
  const auto read = readCoefficients(line);
  if (!read) {
    line.printLogs(a, err);
    err << "bmsctl: module " << address << " did not send its coefficients within 1 s\n";
    return kExitNoAnswer;
  }
  cal::CalibrationGrids grids;
  cal::showBlock(grids, read->block, read->layout);

  bool sampled = false;
  auto sample = [&](std::span<const std::uint8_t> frame) {
    // The flag lets only the first telemetry reply after the query become the sample; it is
    // cleared before decoding, so later replies are ignored.
    if (!stack.state.voltageSample) return;
    stack.state.voltageSample = false;
    cal::takeVoltageSample(grids, telemetry::decodeTelemetry(frame));
    sampled = true;
  };
  stack.dispatcher.on(link::cmd::kTelemetryReply, sample);
  stack.dispatcher.on(link::cmd::kSerialTelemetryReply, sample);
  // The flag is set before the query is sent so that the reply cannot arrive unflagged.
  stack.state.voltageSample = true;
  stack.session.sendBareQuery(link::cmd::kQueryTelemetry);
  line.waitFor([&] { return sampled; }, 1000);
  if (!sampled) {
    line.printLogs(a, err);
    err << "bmsctl: module " << address << " did not answer the voltage sample within 1 s\n";
    return kExitNoAnswer;
  }

  // Measured values go into column 1 once the sample is in column 2, beside the read gains in
  // column 3.
  for (int r = 1; r <= 17; ++r) grids.voltage.setCell(1, r, measured[static_cast<std::size_t>(r - 1)]);
  cal::computeVoltageGains(grids);

  QJsonObject o;
  o["layout"] = read->layout == cal::Layout::SixPoint ? "six-point" : "five-point";
  o["measured"] = column(grids.voltage, 1);
  o["sampled"] = column(grids.voltage, 2);
  o["read"] = column(grids.voltage, 3);
  o["gains"] = column(grids.voltage, 4);
  int code = kExitOk;
  // Writes only with --write; writeWithBackup receives `o` to add its own fields, and its exit
  // code becomes the command's.
  if (a.has("write")) code = writeWithBackup(line, a, *read, cal::blockToWrite(grids, read->layout), o, err);
  line.printLogs(a, err);
  // The JSON is printed even when the write failed.
  printJson(out, o);
  return code;
}

} // namespace bms::cli
