/*
 * Helpers shared by the bmsctl commands: option sets and their parsing, compact JSON output of
 * telemetry records, and OpenLine. OpenLine opens the named line, wraps it in a capture tap,
 * builds the link stack over the tap and, with --data-dir, keeps the disk. Its constructor wires
 * these pieces in a fixed order, and its destructor saves the logs and closes the port. Commands
 * drive it with waitFor, which pumps the line until a condition holds or time runs out.
 */
#include "cli/command_support.h"

#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <filesystem>

#include "link/colour.h"
#include "link/private_profile.h"
#include "link/program_version.h"

namespace bms::cli {

namespace {
// Options every command accepts; allowedOptions adds a command's own options to a copy of this
// set.
const std::set<std::string> kCommon = {"help",  "port",  "baud",      "addr",   "data-dir",
                                       "log",   "capture", "speed", "reconnect", "verbose"};

// Capture files go on in a new part past this size unless [Capture] RotateKB says otherwise.
constexpr long long kDefaultRotateKB = 64 * 1024;

} // namespace

// The CSV column names of the 37 values, in module-record order.
constexpr std::array<const char*, 37> kValueKeys = {
    "PACK", "BATT", "V1",     "V2",    "V3",         "V4",   "V5",        "V6",        "V7",    "V8",
    "V9",   "V10",  "V11",    "V12",   "V13",        "V14",  "V15",       "V16",       "I",     "T1",
    "T2",   "T3",   "T4",     "T5",    "T6",         "T7",   "T8",        "Others",    "Alarm", "Protection",
    "Fail", "Balance", "BattState", "SOC", "SOCHealth", "DiscTimes", "TotalDiscSOC"};

const std::array<const char*, 37>& telemetryKeys() { return kValueKeys; }

void printJson(std::ostream& out, const QJsonObject& object) {
  // One compact JSON object per line, flushed after each line.
  out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << "\n";
  out.flush();
}

QString hexCode(int code) {
  // Gives two upper-case hex digits after a lower-case 0x: toUpper also raises the prefix, and
  // replace turns it back. Example: 131 gives 0x83, and 5 gives 0x05.
  return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

std::set<std::string> allowedOptions(std::initializer_list<const char*> extra) {
  std::set<std::string> s = kCommon;
  for (const char* e : extra) s.insert(e);
  return s;
}

std::uint8_t addressOption(const Arguments& a) { return static_cast<std::uint8_t>(a.number("addr", 1, 0, 65)); }

QJsonObject telemetryJson(const telemetry::TelemetryRecord& record, bool withSerial) {
  QJsonObject o;
  const auto entries = telemetry::moduleEntries(record);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Signed fields keep their sign; every other field is read as its 32-bit unsigned value.
    const qint64 value = telemetry::entryIsSigned(i) ? qint64{entries[i]} : qint64{static_cast<std::uint32_t>(entries[i])};
    o[QString::fromLatin1(kValueKeys[i])] = value;
  }
  if (withSerial) o["SerialNO"] = QString::fromStdString(record.serial);
  return o;
}

LineOptions lineOptions(const Arguments& a) {
  LineOptions options;
  // Example: "2.5" is used whole and kept. "2.5x" stops with used 3 of 4 and is refused. A text
  // stod rejects leaves speed at -1 and is refused, and NaN fails the range test.
  if (const auto text = a.option("speed")) {
    std::size_t used = 0;
    double speed = -1;
    try {
      speed = std::stod(*text, &used);
    } catch (const std::exception&) {
    }
    if (used != text->size() || !(speed >= 0 && speed <= 1000))
      throw UsageError("--speed must be a number from 0 to 1000, not \"" + *text + "\"");
    options.replaySpeed = speed;
  }
  options.reconnectSeconds = static_cast<int>(a.number("reconnect", 0, 0, 86400));
  return options;
}

OpenLine::OpenLine(const Arguments& a, const std::string& command, std::ostream& err) {
  const auto portName = a.option("port");
  if (!portName) throw UsageError(command + " needs --port PATH (or --port SIM)");
  name_ = *portName;
  const int baud = static_cast<int>(a.number("baud", 9600, 1, 4000000));
  std::filesystem::path infoFolder;
  if (const auto dir = a.option("data-dir")) {
    // The Info folder is created before the stack, which is handed it for its logs; without
    // --data-dir the path stays empty.
    infoFolder = std::filesystem::path(*dir) / "Info";
    std::filesystem::create_directories(infoFolder);
  }
  LineOptions options = lineOptions(a);
  options.note = [&err](const std::string& line) { err << "bmsctl: " << line << "\n" << std::flush; };
  // Adapter notes go to the information log once stack_ exists (the check covers a note that comes
  // while it is still null), and to err only with --verbose.
  options.adapterNote = [this, &err, verbose = a.has("verbose")](const std::string& line) {
    if (stack_) stack_->info.note(line, link::colour::kFailure);
    if (verbose) err << "bmsctl: " << line << "\n" << std::flush;
  };
  // The line is wrapped in the tap before the stack is built over the tap's port, so every write
  // the stack makes passes the capture. The receiver and wanted-bytes callbacks use stack_, so
  // they are set only after it exists.
  port_ = std::make_unique<CapturedLine>(CliPort::forName(name_, options));
  stack_ = std::make_unique<link::LinkStack>(port_->port(), clock_, infoFolder);
  port_->setReceiver([this](std::span<const std::uint8_t> bytes) { stack_->inbound.onReceive(bytes); });
  port_->setWantedBytes([this] { return stack_->inbound.receiver().bytesToWhole(); });
  stack_->state.selectedAddress = addressOption(a);
  stack_->session.settings = {name_, baud};
  if (const auto dir = a.option("data-dir")) {
    const std::filesystem::path folder(*dir);
    disk_ = std::make_unique<app::DiskKeeping>(
        folder, link::readRetention(link::PrivateProfile(folder / "ParaSeting.ini")), clock_);
    disk_->note = [this](const std::string& line) { stack_->info.note(line, link::colour::kFailure); };
    disk_->warn = [&err](const std::string& text) { err << "bmsctl: " << text << "\n" << std::flush; };
    disk_->capture = [this] { return port_->tap().capturePath(); };
  }
  // The port opens before any capture starts, so a port that fails leaves no capture begun; its
  // error text becomes a usage error.
  if (auto error = stack_->session.openPort()) throw UsageError(error->text());
  if (const auto file = a.option("capture")) {
    long long rotateKB = kDefaultRotateKB;
    if (const auto dir = a.option("data-dir"))
      rotateKB = link::PrivateProfile(std::filesystem::path(*dir) / "ParaSeting.ini").readInt("Capture", "RotateKB", rotateKB);
    const link::CaptureHeader header{name_, baud, link::programVersion(), link::dateTimeText(clock_.now())};
    port_->tap().onCaptureStopped = [&err](const std::string& message) { err << "bmsctl: " << message << "\n"; };
    // A RotateKB of zero or less becomes 1 KB. The default 65536 KB gives parts of 67108864 bytes.
    if (auto error = port_->tap().startCapture(*file, header, static_cast<std::uint64_t>(std::max(rotateKB, 1LL)) * 1024))
      throw UsageError(*error);
  }
  // The dated files of earlier days go at start, once the capture of this run (if any) is known.
  if (disk_) disk_->start();
}

// Logs are saved before the port closes. Members then go in reverse order (disk_, stack_, port_),
// so the stack never outlives the tap it writes to.
OpenLine::~OpenLine() {
  stack_->comm.saveAndClear();
  stack_->info.saveAndClear();
  if (stack_->state.portOpen) stack_->session.closePort();
}

// Each wait asks for the time left, at least 1 ms, and returns early on any delivery so that done
// is checked again. done is asked once more after the deadline, so an answer that came during the
// last wait still counts.
bool OpenLine::waitFor(const std::function<bool()>& done, int ms) {
  const auto deadline = clock_.monotonicMs() + ms;
  while (!done() && clock_.monotonicMs() < deadline)
    port_->wait(static_cast<int>(std::max<std::int64_t>(1, deadline - clock_.monotonicMs())));
  return done();
}

bool OpenLine::login() {
  stack_->session.toggleLogin();
  // Succeeds only if state.sessionOpen became true within 1000 ms.
  return waitFor([this] { return stack_->state.sessionOpen; }, 1000);
}

void OpenLine::printLogs(const Arguments& a, std::ostream& err) const {
  if (!a.has("log")) return;
  // The communication log goes first, then the information log, all lines to err.
  for (const auto& l : stack_->comm.pane().lines()) err << l.text << "\n";
  for (const auto& l : stack_->info.pane().lines()) err << l.text << "\n";
}

} // namespace bms::cli
