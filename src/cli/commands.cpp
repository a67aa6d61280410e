/*
 * Entry point of bmsctl: run parses the words, answers help, and hands each command name to its
 * function. frame, decode and login are defined here; the rest come from the other command
 * headers. Every command writes JSON to out and returns an exit code. An exception derived from
 * std::exception becomes one line on err and kExitError, and output that could not be written
 * turns a non-error code into kExitError. decode checks frames with the link validator and
 * receiver, taking either one frame given as hex or every chunk of a capture file.
 */
#include "cli/commands.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <map>

#include "cli/arguments.h"
#include "cli/cli_port.h"
#include "cli/command_support.h"
#include "cli/forward_status_command.h"
#include "cli/server_init_command.h"
#include "cli/telemetry_commands.h"
#include "cli/alarm_commands.h"
#include "cli/version_command.h"
#include "cli/kb_commands.h"
#include "cli/adc_command.h"
#include "cli/calibrate_command.h"
#include "cli/sim_command.h"
#include "cli/history_command.h"
#include "cli/ports_command.h"
#include "link/capture_reader.h"
#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/frame_validator.h"
#include "link/link_stack.h"
#include "link/receiver.h"
#include "link/result_code.h"
#include "link/system_clock.h"
#include "telemetry/telemetry_record.h"

namespace bms::cli {

namespace {

// run prints this for bmsctl alone (with kExitError), for bmsctl --help or bmsctl help (with
// kExitOk), and for help followed by a name that is not a command.
constexpr const char* kUsage =
    "usage: bmsctl [--port PATH] [--baud B] [--addr N] [--data-dir DIR] COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  frame CMD [--addr N] [--payload HEX]   print a request frame as the communication log shows it\n"
    "  decode HEX... | decode --capture FILE  validate and decode one received frame, or every frame of a capture\n"
    "  login                                  open --port, log in to module --addr, print {\"session\": true}\n"
    "  telemetry                              log in to module --addr and print its live measurements\n"
    "  poll --modules LIST [--period S] [--count K] [--duration S] [--drain S]\n"
    "                                         poll the modules of a bus in turn, one JSON line per record;\n"
    "                                         without --count until stopped by SIGINT, SIGTERM or SIGHUP\n"
    "  forward-status --data-dir DIR          rows of DIR waiting for the database server, as JSON\n"
    "  server-init --data-dir DIR [--user NAME]\n"
    "                                         set up the database server for the stations (administrator)\n"
    "  scan [--timeout MS]                    automatic addressing: which addresses answer the login\n"
    "  alarms [--recent N] [--save FILE.csv]  fetch the alarm history of module --addr as JSON rows\n"
    "  erase-alarms --yes                     erase the alarm history of module --addr\n"
    "  version                                print the firmware version of module --addr\n"
    "  kb read [--save FILE.kb] | kb write FILE.kb\n"
    "                                         read or write the calibration coefficients of module --addr\n"
    "  adc [--count K] [--period S] [--log]   raw converter counts of module --addr, with the daily ADC log\n"
    "  calibrate voltage --measured PACK,C1,...,C16 [--write]\n"
    "                                         voltage gains from reference voltages and a sample\n"
    "  history [--since TIME] [--until TIME] [--format json|csv] [--server]\n"
    "                                         the stored records of module --addr from the database under\n"
    "                                         --data-dir (or from its database server)\n"
    "  ports                                  the serial ports of this computer, one JSON line each\n"
    "  sim [--modules LIST] [--link PATH] [--plain-reply] [--faults MIX] [--journal FILE] ...\n"
    "                                         serve a simulated bus of modules on a pseudo-terminal\n"
    "\n"
    "common options:\n"
    "  --port PATH     serial device, pseudo-terminal, or SIM for the built-in simulated bus (modules 1..8,\n"
    "                  answering the live-measurement query with their serial numbers), or replay:FILE to\n"
    "                  play a frame capture back (what the command sends is counted, not answered)\n"
    "  --speed X       replay:FILE in recorded time divided by X (default 1); 0 as fast as the command\n"
    "                  asks: each request gets what was received after it on site. A command that asks\n"
    "                  more than the capture holds ends with exit code 2\n"
    "  --reconnect S   when the device vanishes, open it again every second for up to S seconds and go\n"
    "                  on; requests meanwhile time out and count as lost. Only the same line: the same USB\n"
    "                  adapter under whatever name (by its serial number, or its ids and USB port), a\n"
    "                  link only once it was made again, never another program's line that took the\n"
    "                  name. Exit code 2 when it is not back by then (default 0: at once)\n"
    "  --capture FILE  record every chunk sent and received to FILE (one JSON line each, see README);\n"
    "                  past [Capture] RotateKB of --data-dir/ParaSeting.ini (default 65536) it goes on\n"
    "                  in FILE.1, FILE.2, ...; a capture that cannot be written stops with a line on\n"
    "                  stderr, the command goes on\n"
    "  --baud B        line speed (default 9600)\n"
    "  --addr N        module address 0..65 (default 1)\n"
    "  --data-dir DIR  application folder: logs go to DIR/Info, and telemetry and poll log their\n"
    "                  records to DIR/DataAccess as the window does (default: no files)\n"
    "  --log           print the communication and information logs to stderr\n"
    "  --verbose       say on stderr what the information log is told about the line (a USB adapter\n"
    "                  whose latency timer holds each answer's tail longer than 1 ms, and how to lower it)\n"
    "\n"
    "Output is JSON on stdout. Exit codes, for every command:\n"
    "  0  done\n"
    "  1  a module did not answer (poll: at least one answer was lost)\n"
    "  2  error, told in one line on stderr: bad arguments, a port that is missing, vanishes or fails\n"
    "     (the line names the port and the reason; the command ends at once), a file that cannot be\n"
    "     read or written, a request the module refused\n"
    "  3  poll with --data-dir could not log every record: CSV lines or database rows not written\n"
    "     (a summary on stderr)\n"
    "poll stopped by SIGINT, SIGTERM or SIGHUP ends with 0 unless 2 or 3 applies; standard output that\n"
    "cannot be written ends any command with 2.\n"
    "'bmsctl COMMAND --help' describes one command.\n";

// The keys double as the list of known commands. run rejects any other first word before
// dispatching, so a new command needs an entry here as well as a branch in run.
const std::map<std::string, std::string> kCommandHelp = {
    {"frame", "usage: bmsctl frame CMD [--addr N] [--payload HEX]\n"
              "Prints the request frame for command code CMD (e.g. 0x03) to address N (default 1) as the\n"
              "communication log prints it: two upper-case hex digits and a blank per byte.\n"
              "  --payload HEX  command data, e.g. \"07\" or \"0x07\"\n"},
    {"decode", "usage: bmsctl decode [--addr N] [--logged-out] HEX...\n"
               "       bmsctl decode [--logged-out] --capture FILE\n"
               "Validates one received frame given as hex (as copied from the communication log) and prints\n"
               "{result, text, command, address, length} and the decoded fields where known: a valid 0x83 or\n"
               "0x92 adds the live measurements under the CSV column names (PACK .. TotalDiscSOC, and SerialNO\n"
               "for 0x92); 0x84 the converter counts (PackVADC .. TempADC8); 0x87 the coefficients (layout by the\n"
               "length field); 0x86 the version grid's texts; 0x99 and 0xAD total, delivered, count, layout and the\n"
               "records as grid rows. The frame is checked as the answer to its own request, from the selected address\n"
               "(default: the frame's).\n"
               "  --logged-out   check it as if no session were open\n"
               "  --capture FILE every frame of a frame capture, one JSON line each in the order they passed, with\n"
               "                 \"us\" (microseconds since the capture started), \"dir\" (\"tx\" sent, \"rx\" received) and\n"
               "                 \"hex\": sent frames with their address and command, received ones put together from\n"
               "                 the chunks as the receiver does and decoded as above (a frame finished by a later\n"
               "                 chunk carries that chunk's time)\n"},
    {"login", "usage: bmsctl login --port PATH [--baud B] [--addr N]\n"
              "Opens the port, sends the login request and waits one second for the answer.\n"
              "Prints {\"session\": true}; exit code 1 when the module does not answer.\n"},
    {"sim", kSimHelp},
    {"telemetry", kTelemetryHelp},
    {"poll", kPollHelp},
    {"forward-status", kForwardStatusHelp},
    {"server-init", kServerInitHelp},
    {"scan", kScanHelp},
    {"alarms", kAlarmsHelp},
    {"erase-alarms", kEraseAlarmsHelp},
    {"version", kVersionHelp},
    {"kb", kKbHelp},
    {"adc", kAdcHelp},
    {"calibrate", kCalibrateHelp},
    {"history", kHistoryHelp},
    {"ports", kPortsHelp},
};

// The option names run hands to Arguments::parse as flags; every command's flags come from this
// one set, so a new flag must be added here.
const std::set<std::string> kFlags = {"help",         "log",    "logged-out", "no-pace", "plain-reply",
                                      "serial-reply", "server", "yes",        "write",   "verbose"};

std::set<std::string> allowed(std::initializer_list<const char*> extra) { return allowedOptions(extra); }

// positional[0] is the word frame itself, so exactly one more word, the code, is expected.
// Example: bmsctl frame 0x03 --addr 2 prints the frame for address 2 and code 3 with an empty
// payload.
int frameCommand(const Arguments& a, std::ostream& out) {
  a.allowOnly(allowed({"payload"}));
  if (a.positional.size() != 2) throw UsageError("frame needs one command code, e.g. bmsctl frame 0x03");
  const auto code = parseNumber(a.positional[1]);
  // The parsed number is range-checked before the cast to a byte, so 256 or -1 is a usage error
  // rather than a truncated code.
  if (!code || *code < 0 || *code > 0xFF) throw UsageError("command code must be 0..0xFF, not \"" + a.positional[1] + "\"");
  link::Bytes payload;
  if (const auto hex = a.option("payload")) {
    const auto parsed = link::parseHex(*hex);
    if (!parsed) throw UsageError("payload is not hex bytes: \"" + *hex + "\"");
    payload = *parsed;
  }
  // The payload plus kBareQuerySize must not pass 0xFFFF.
  if (payload.size() + link::kBareQuerySize > 0xFFFF) throw UsageError("payload too long");
  out << link::hexLine(link::buildFrame(addressOption(a), static_cast<std::uint8_t>(*code), payload)) << "\n";
  return kExitOk;
}

// The decode of one received frame, checked as the answer to its own request from `address`.
QJsonObject decodedFrame(const link::Bytes& frame, int address, bool sessionOpen) {
  // The command is read at index 4 without a size check; decodeCommand refuses input shorter than
  // 5 bytes itself.
  const std::uint8_t code = frame[4];
  // Checked strictly, as the answer to an armed request (only whether a code is armed matters).
  const link::ValidationContext context{address, /*pendingCommand=*/1, sessionOpen};
  // A result of 0 marks a valid answer. Only then are status and decoded fields added, so an
  // invalid frame gives just result, text, command, address, length and, when the catalogue knows
  // the code, name.
  const link::Validation v = link::validate(frame, context);

  QJsonObject o;
  o["result"] = v.result;
  o["text"] = QString::fromStdString(std::string(link::resultText(v.result)));
  o["command"] = hexCode(code);
  o["address"] = frame[0];
  o["length"] = link::lengthField(frame);
  const auto name = link::responseInfo(code).logName;
  if (!name.empty()) o["name"] = QString::fromStdString(std::string(name));
  // The status byte at index 7 is added only for a valid frame at least kResponseDataOffset bytes
  // long.
  if (v.result == 0 && frame.size() > link::kResponseDataOffset - 1) o["status"] = frame[7];
  if (v.result == 0 && (code == link::cmd::kTelemetryReply || code == link::cmd::kSerialTelemetryReply)) {
    // The measurement fields are merged into o key by key; SerialNO is included only for the
    // serial-number reply.
    const QJsonObject fields = telemetryJson(telemetry::decodeTelemetry(frame), code == link::cmd::kSerialTelemetryReply);
    for (auto it = fields.begin(); it != fields.end(); ++it) o[it.key()] = it.value();
  }
  // Each further decoder runs only for a valid frame of its own reply code.
  if (v.result == 0 && code == link::cmd::kVersionReply) addVersionFields(o, frame);
  if (v.result == 0 && (code == link::cmd::kAlarmsReply || code == link::cmd::kRecentAlarmsReply))
    addRecordFrameFields(o, frame);
  if (v.result == 0 && code == link::cmd::kAdcReply) addAdcFields(o, frame);
  if (v.result == 0 && code == link::cmd::kKbReply) addCoefficientFields(o, frame);
  return o;
}

// hexLine ends each byte with a blank; trimmed drops the last one, giving "01 83" rather than "01
// 83 ".
QString hexText(std::span<const std::uint8_t> bytes) { return QString::fromStdString(link::hexLine(bytes)).trimmed(); }

// Every frame of a capture: what was sent as it was written, what was received as the receiver puts
// it together from the chunks (a frame completed by a later chunk carries that chunk's time).
int decodeCaptureCommand(const Arguments& a, const std::string& file, std::ostream& out) {
  // positional[0] is decode, so any further word would be hex given alongside --capture.
  if (a.positional.size() > 1) throw UsageError("decode takes either a frame as hex or --capture FILE, not both");
  // readCapture yields either an error text, thrown here as a usage error, or the capture.
  auto read = link::readCapture(file);
  if (auto* error = std::get_if<std::string>(&read)) throw UsageError(*error);
  const link::Capture& capture = std::get<link::Capture>(read);
  // --logged-out applies to every frame of the capture: each is checked as if no session were
  // open.
  const bool sessionOpen = !a.has("logged-out");
  // The receiver callback shares this by reference. It is set to each chunk's time before the
  // chunk goes in, so a frame completed by a later chunk reports that chunk's time. Example: a
  // reply split over chunks at 1000 and 1800 us prints us 1800.
  std::int64_t micros = 0;
  link::Receiver receiver([&](std::span<const std::uint8_t> frame) {
    const link::Bytes bytes(frame.begin(), frame.end());
    // --addr, accepted here as 0..255, replaces the frame's own first byte as the address the
    // frame is checked against.
    QJsonObject o = decodedFrame(bytes, static_cast<int>(a.number("addr", bytes[0], 0, 255)), sessionOpen);
    o["us"] = qint64{micros};
    o["dir"] = "rx";
    o["hex"] = hexText(bytes);
    printJson(out, o);
  });
  for (const link::CaptureChunk& chunk : capture.chunks) {
    micros = chunk.micros;
    if (chunk.direction == link::CaptureDirection::Received) {
      // The receiver is fed whole milliseconds: 1800 us becomes 1.
      receiver.receive(chunk.bytes, chunk.micros / 1000);
      continue;
    }
    QJsonObject o{{"us", qint64{chunk.micros}}, {"dir", "tx"}, {"hex", hexText(chunk.bytes)}};
    // Sent chunks too short for a request header print only us, dir and hex; longer ones also give
    // the address (byte 0) and command (byte 4).
    if (chunk.bytes.size() >= link::kBareQuerySize) {
      o["address"] = chunk.bytes[0];
      o["command"] = hexCode(chunk.bytes[4]);
    }
    printJson(out, o);
  }
  // Decoding ends with kExitOk even for invalid frames; their failure shows in each line's result
  // field.
  return kExitOk;
}

int decodeCommand(const Arguments& a, std::ostream& out) {
  a.allowOnly(allowed({"logged-out", "capture"}));
  if (const auto file = a.option("capture")) return decodeCaptureCommand(a, *file, out);
  std::string hex;
  // The hex may come as one quoted word or as many words; joining them with blanks makes both
  // parse alike, e.g. decode 01 00 05 01 81 55 AA 00 86.
  for (std::size_t i = 1; i < a.positional.size(); ++i) hex += a.positional[i] + " ";
  const auto frame = link::parseHex(hex);
  if (!frame || frame->empty()) throw UsageError("decode needs the frame as hex bytes, e.g. 01 00 05 01 81 55 AA 00 86");
  // decodedFrame reads the command at index 4, so shorter input is refused here.
  if (frame->size() < 5) throw UsageError("a frame has at least 5 bytes before its marker");
  // By default the frame is checked against its own first byte as the address, unless --addr says
  // otherwise.
  const int address = static_cast<int>(a.number("addr", (*frame)[0], 0, 255));
  printJson(out, decodedFrame(*frame, address, !a.has("logged-out")));
  return kExitOk;
}

int loginCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowed({}));
  OpenLine line(a, "login", err);
  // The login wait blocks up to 1000 ms; the logs are printed whether or not the module answered.
  const bool loggedIn = line.login();
  line.printLogs(a, err);
  if (loggedIn) {
    printJson(out, QJsonObject{{"session", true}});
    return kExitOk;
  }
  // addressOption falls back to 1, so the message names the module that was asked even when --addr
  // was left out.
  err << "bmsctl: module " << int(addressOption(a)) << " on " << line.name() << " did not answer the login within 1 s\n";
  return kExitNoAnswer;
}

} // namespace

// Returns the exit code. An exception derived from std::exception, such as PortLost, never leaves
// this function: it ends as one "bmsctl:" line on err.
int run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const auto dispatch = [&]() -> int {
    const Arguments a = Arguments::parse(words, kFlags);
    const std::string command = a.positional.empty() ? "" : a.positional[0];
    // Examples: bmsctl alone prints kUsage and returns kExitError; bmsctl --help or bmsctl help
    // prints it with kExitOk; bmsctl help poll prints poll's own text; bmsctl help nosuch falls
    // back to kUsage with kExitOk.
    if (command.empty() || command == "help") {
      if (a.positional.size() > 1 && kCommandHelp.count(a.positional[1])) {
        out << kCommandHelp.at(a.positional[1]);
      } else {
        out << kUsage;
      }
      return command.empty() && !a.has("help") ? kExitError : kExitOk;
    }
    // Checked before --help, so an unknown name is an error even when --help is given.
    if (!kCommandHelp.count(command)) throw UsageError("unknown command \"" + command + "\" (see bmsctl --help)");
    // --help takes precedence: the command's text is printed without checking its options or
    // opening a port.
    if (a.has("help")) {
      out << kCommandHelp.at(command);
      return kExitOk;
    }
    if (command == "frame") return frameCommand(a, out);
    if (command == "decode") return decodeCommand(a, out);
    if (command == "login") return loginCommand(a, out, err);
    if (command == "telemetry") return telemetryCommand(a, out, err);
    if (command == "poll") return pollCommand(a, out, err);
    if (command == "scan") return scanCommand(a, out, err);
    if (command == "forward-status") return forwardStatusCommand(a, out, err);
    if (command == "server-init") return serverInitCommand(a, out, err);
    if (command == "alarms") return alarmsCommand(a, out, err);
    if (command == "erase-alarms") return eraseAlarmsCommand(a, out, err);
    if (command == "version") return versionCommand(a, out, err);
    if (command == "kb") return kbCommand(a, out, err);
    if (command == "adc") return adcCommand(a, out, err);
    if (command == "calibrate") return calibrateCommand(a, out, err);
    if (command == "history") return historyCommand(a, out, err);
    if (command == "ports") return portsCommand(a, out);
    // sim is the only key of kCommandHelp not tested above, so only it reaches this line.
    return simCommand(a, out);
  };
  try {
    const int code = dispatch();
    // Output that never reached its reader (a full disk, a closed pipe) is an error, said once: poll
    // says it itself and ends with kExitError.
    out.flush();
    // The flush makes a failed write show in out's state now. A command that already returned
    // kExitError is left as it is, so the failure is reported once.
    if (!out && code != kExitError) {
      err << "bmsctl: cannot write to standard output\n";
      return kExitError;
    }
    return code;
  } catch (const std::exception& e) {
    err << "bmsctl: " << e.what() << "\n";
    return kExitError;
  }
}

} // namespace bms::cli
