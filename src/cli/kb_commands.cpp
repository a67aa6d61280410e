/*
 * Implements bmsctl kb and the coefficient helpers that other commands share. Both actions log in
 * over an OpenLine and read the module's coefficients with readCoefficients, which also yields the
 * layout. read prints the coefficients and can save them. write loads a .kb file in the module's
 * layout, saves the previous values as a backup through writeWithBackup, and only then sends the
 * new block. Each wait for the module lasts 1 s, and a missing answer gives exit code 1.
 */
#include "cli/kb_commands.h"

#include <QJsonArray>

#include "calibration/calibration_grids.h"
#include "calibration/kb_file.h"
#include "cli/commands.h"
#include "link/command_catalogue.h"
#include "link/frame.h"

namespace bms::cli {

namespace cal = bms::calibration;

const char* const kKbHelp =
    "usage: bmsctl kb read --port PATH [--addr N] [--save FILE.kb]\n"
    "       bmsctl kb write FILE.kb --port PATH [--addr N]\n"
    "read: logs in to module N (default 1), reads its calibration coefficients and prints them as JSON:\n"
    "{layout: \"six-point\" or \"five-point\", voltageGains (pack, cells 1-16), charge and discharge {K, B},\n"
    "chargeSecond and dischargeSecond (six-point only), temperatureGains}. --save also writes them as a\n"
    "coefficient file (values each followed by a tab, CR LF).\n"
    "write: reads the module's coefficients first to learn its layout and saves them as a backup in\n"
    "DIR/KB (--data-dir DIR) or ./KB, named Backup_A<address>_<date>_<time>.kb; then loads FILE.kb in\n"
    "that layout (29 values six-point, 25 five-point) and writes it. A file that is short or not\n"
    "numbers writes nothing. Prints the coefficients written with \"backup\" and \"written\".\n"
    "Exit code 1 when the module does not answer or refuses the write.\n";

namespace {

// K is the gain and B the offset of one current pair.
QJsonObject pairJson(const cal::CurrentCoefficients& c) { return QJsonObject{{"K", c.gain}, {"B", c.offset}}; }

const char* layoutName(cal::Layout layout) { return layout == cal::Layout::SixPoint ? "six-point" : "five-point"; }

// The protocol logs are printed on every path once the line is open, so err shows the exchange
// both on success and when the module stays silent.
int readCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  OpenLine line(a, "kb read", err);
  if (!line.login()) {
    line.printLogs(a, err);
    err << "bmsctl: module " << line.stack().state.selectedAddress << " on " << line.name()
        << " did not answer the login within 1 s\n";
    return kExitNoAnswer;
  }
  const auto read = readCoefficients(line);
  line.printLogs(a, err);
  if (!read) {
    err << "bmsctl: module " << line.stack().state.selectedAddress << " did not send its coefficients within 1 s\n";
    return kExitNoAnswer;
  }
  QJsonObject o = coefficientsJson(read->block, read->layout);
  if (const auto file = a.option("save")) {
    // The file is written in the layout the module reported; a failed write ends with a usage
    // error and prints no JSON.
    if (!cal::writeKbFile(*file, cal::valuesOf(read->block, read->layout), read->layout))
      throw UsageError("could not write " + *file);
    o["saved"] = QString::fromStdString(*file);
  }
  printJson(out, o);
  return kExitOk;
}

int writeCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  // positional holds kb, write and the file, so exactly three words are required.
  if (a.positional.size() != 3) throw UsageError("kb write needs one coefficient file, e.g. bmsctl kb write a.kb");
  const std::filesystem::path file = a.positional[2];
  // The status is taken with an error code, so a missing file is reported below as a usage error
  // instead of throwing. All of these checks run before the port is opened, so a bad path never
  // reaches the module.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) throw UsageError(file.string() + " is a folder, not a coefficient file");
  if (!std::filesystem::exists(status)) throw UsageError("no such file: " + file.string());
  if (!std::filesystem::is_regular_file(status)) throw UsageError(file.string() + " is not a regular file");
  OpenLine line(a, "kb write", err);
  if (!line.login()) {
    line.printLogs(a, err);
    err << "bmsctl: module " << line.stack().state.selectedAddress << " on " << line.name()
        << " did not answer the login within 1 s\n";
    return kExitNoAnswer;
  }
  const auto before = readCoefficients(line);
  if (!before) {
    line.printLogs(a, err);
    err << "bmsctl: module " << line.stack().state.selectedAddress << " did not send its coefficients within 1 s\n";
    return kExitNoAnswer;
  }
  // The module's own layout decides how many values the file must hold: 29 for six-point and 25
  // for five-point. A short or non-numeric file stops here with nothing written.
  const auto values = cal::readKbFile(file, before->layout);
  if (!values) {
    line.printLogs(a, err);
    throw UsageError(file.string() + " does not hold the " + std::to_string(cal::valueCount(before->layout)) +
                     " values of the module's " + layoutName(before->layout) + " layout; nothing written");
  }
  // The block to write is built only from the file's values, through a fresh set of grids, not by
  // editing the block that was read.
  cal::CalibrationGrids grids;
  cal::applyValues(grids, *values, before->layout);
  const cal::CoefficientBlock block = cal::blockToWrite(grids, before->layout);
  QJsonObject o = coefficientsJson(block, before->layout);
  // The JSON is printed whatever the outcome, with written set to false when the backup or the
  // write failed.
  const int code = writeWithBackup(line, a, *before, block, o, err);
  line.printLogs(a, err);
  printJson(out, o);
  return code;
}

} // namespace

QJsonObject coefficientsJson(const cal::CoefficientBlock& block, cal::Layout layout) {
  QJsonObject o;
  o["layout"] = layoutName(layout);
  QJsonArray gains;
  for (std::uint16_t g : block.voltageGains) gains.append(g);
  o["voltageGains"] = gains;
  o["charge"] = pairJson(block.charge);
  o["discharge"] = pairJson(block.discharge);
  if (layout == cal::Layout::SixPoint) {
    o["chargeSecond"] = pairJson(block.chargeSecond);
    o["dischargeSecond"] = pairJson(block.dischargeSecond);
  }
  QJsonArray temperatures;
  for (std::uint16_t g : block.temperatureGains) temperatures.append(g);
  o["temperatureGains"] = temperatures;
  return o;
}

// The layout comes from the frame's length field. A length matching neither coefficient layout
// adds no fields, and keys already in o are overwritten by the coefficient fields.
void addCoefficientFields(QJsonObject& o, std::span<const std::uint8_t> frame) {
  const std::uint16_t length = link::lengthField(frame);
  const auto layout = length == link::len::kKbLong    ? std::optional(cal::Layout::SixPoint)
                      : length == link::len::kKbShort ? std::optional(cal::Layout::FivePoint)
                                                         : std::nullopt;
  if (!layout) return;
  const QJsonObject fields = coefficientsJson(cal::decodeReply(frame, *layout), *layout);
  for (auto it = fields.begin(); it != fields.end(); ++it) o[it.key()] = it.value();
}

std::optional<ReadBlock> readCoefficients(OpenLine& line) {
  link::LinkStack& stack = line.stack();
  std::optional<ReadBlock> read;
  // The handler decodes with the layout held in the link state, not with the frame length. If that
  // layout is unknown, the reply is ignored and the call returns nothing, as if no answer had
  // come.
  stack.dispatcher.on(link::cmd::kKbReply, [&](std::span<const std::uint8_t> frame) {
    const auto layout = cal::layoutOf(stack.state.kbLayout);
    if (layout) read = ReadBlock{cal::decodeReply(frame, *layout), *layout};
  });
  stack.session.sendBareQuery(link::cmd::kQueryKb);
  line.waitFor([&] { return read.has_value(); }, 1000);
  // The handler captures the local read by reference, so it is removed before returning; a late
  // reply then cannot write to a variable that no longer exists.
  stack.dispatcher.on(link::cmd::kKbReply, {});
  return read;
}

// Without --data-dir the backup folder is a relative path, so it resolves against the working
// folder.
std::filesystem::path backupFolder(const Arguments& a) {
  if (const auto dir = a.option("data-dir")) return std::filesystem::path(*dir) / "KB";
  return std::filesystem::path("KB");
}

int writeWithBackup(OpenLine& line, const Arguments& a, const ReadBlock& before, const cal::CoefficientBlock& block,
                    QJsonObject& o, std::ostream& err) {
  link::LinkStack& stack = line.stack();
  const int address = stack.state.selectedAddress;
  // The backup is written before anything is sent; if it cannot be saved, the module is left
  // untouched and the exit code is 2.
  const auto backup = cal::writeBackup(backupFolder(a), address, line.clock().now(), before.block, before.layout);
  if (!backup) {
    err << "bmsctl: could not save the backup in " << backupFolder(a).string() << "; nothing written\n";
    o["written"] = false;
    return kExitError;
  }
  o["backup"] = QString::fromStdString(backup->string());
  bool confirmed = false;
  // Any frame the dispatcher delivers under the write-reply command marks the write as confirmed.
  stack.dispatcher.on(link::cmd::kKbWriteReply, [&](std::span<const std::uint8_t>) { confirmed = true; });
  stack.session.sendRequest(link::cmd::kWriteKb, cal::encodeBlock(block, before.layout));
  line.waitFor([&] { return confirmed; }, 1000);
  o["written"] = confirmed;
  if (!confirmed) {
    err << "bmsctl: module " << address << " did not confirm the write within 1 s\n";
    return kExitNoAnswer;
  }
  return kExitOk;
}

int kbCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"save"}));
  // --save is accepted for both actions at this point and refused for write below, so misusing it
  // gives a message that names kb read.
  const std::string action = a.positional.size() > 1 ? a.positional[1] : "";
  if (action == "read") {
    if (a.positional.size() != 2) throw UsageError("kb read takes no file; use --save FILE.kb");
    return readCommand(a, out, err);
  }
  if (action == "write") {
    if (a.has("save")) throw UsageError("--save belongs to kb read");
    return writeCommand(a, out, err);
  }
  throw UsageError("kb needs read or write, e.g. bmsctl kb read --port SIM");
}

} // namespace bms::cli
