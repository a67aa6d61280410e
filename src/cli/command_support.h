#pragma once
// Pieces the bmsctl commands share: JSON output, the common options, and an open line to a module
// bus with its link stack.

#include <QJsonObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "app/disk_keeping.h"
#include "cli/arguments.h"
#include "cli/captured_line.h"
#include "cli/cli_port.h"
#include "link/link_stack.h"
#include "link/system_clock.h"
#include "telemetry/telemetry_record.h"

namespace bms::cli {

void printJson(std::ostream& out, const QJsonObject& object);
// "0x83".
QString hexCode(int code);
// The common options and the command's own.
std::set<std::string> allowedOptions(std::initializer_list<const char*> extra);
// --addr N, 0..65, default 1.
std::uint8_t addressOption(const Arguments& a);

// The record under the CSV column names: PACK, BATT, V1..V16, I, T1..T8, Others, Alarm, Protection,
// Fail, Balance, BattState, SOC, SOCHealth, DiscTimes, TotalDiscSOC (signed or unsigned numbers by
// field), and SerialNO when `withSerial`.
QJsonObject telemetryJson(const telemetry::TelemetryRecord& record, bool withSerial);
// Those column names, in module-record order.
const std::array<const char*, 37>& telemetryKeys();

// --speed X for a replayed line: a number from 0 (as fast as asked) to 1000, default 1; --reconnect
// SECONDS, 0..86400, default 0.
LineOptions lineOptions(const Arguments& a);

// --port PATH opened at --baud with a link stack over it; logs go to --data-dir/Info when given.
// With --capture FILE every chunk sent and received is recorded there; a capture that stops (disk
// full) says so on `err` and the command goes on.
class OpenLine {
public:
  // Throws UsageError without --port, when the port does not open or the capture cannot be created.
  OpenLine(const Arguments& a, const std::string& command, std::ostream& err);
  ~OpenLine();
  OpenLine(const OpenLine&) = delete;
  OpenLine& operator=(const OpenLine&) = delete;

  CliPort& port() { return *port_; }
  link::LinkStack& stack() { return *stack_; }
  const link::Clock& clock() const { return clock_; }
  const std::string& name() const { return name_; }

  // Waits for bytes until `done` holds or `ms` have passed; returns done().
  bool waitFor(const std::function<bool()>& done, int ms);
  // Sends the login request and waits up to a second for the session.
  bool login();
  // With --log: the communication and information logs to `err`.
  void printLogs(const Arguments& a, std::ostream& err) const;
  // With --data-dir: old dated files removed once a day, the disk watched (see app/disk_keeping.h).
  void tick() {
    if (disk_) disk_->tick();
  }

private:
  std::string name_;
  link::SystemClock clock_;
  std::unique_ptr<CapturedLine> port_;
  std::unique_ptr<link::LinkStack> stack_;
  std::unique_ptr<app::DiskKeeping> disk_;
};

} // namespace bms::cli
