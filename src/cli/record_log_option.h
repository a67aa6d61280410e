#pragma once
// --data-dir DIR for the commands that read live records: every record is logged as the window logs
// it, to DIR/DataAccess (NoModule.csv, SingleModule.csv, MoreModule.csv and the tables of Data.db),
// and forwarded to the database server that DIR/ParaSeting.ini names, if any. Without --data-dir
// nothing is written. Failures are reported on `err` as "bmsctl: " + the status-line message.
// Belongs to the command's thread; the writing and the forwarding run on threads of the record log.

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "link/clock.h"
#include "link/info_log.h"
#include "link/status_line.h"
#include "telemetry/module_table.h"
#include "recordlog/record_log.h"
#include "telemetry/telemetry_routing.h"

namespace bms::cli {

class RecordLogOption {
public:
  RecordLogOption(const Arguments& a, const link::Clock& clock, link::InfoLog& info, std::ostream& err);
  RecordLogOption(const RecordLogOption&) = delete;
  RecordLogOption& operator=(const RecordLogOption&) = delete;

  bool active() const { return log_ != nullptr; }

  // Logs what the routing shows (NoModule with `serialText` as its database Address, or SingleModule
  // with `serialText` as SerialNO) and what the module table stores (MoreModule). The record time is
  // the clock's at the record.
  void attach(telemetry::TelemetryRouting& routing, telemetry::ModuleTable& table, const std::string& serialText);
  // The module whose answer is logged next as a NoModule or SingleModule row (poll: the module that
  // answered the live query without its serial number).
  void setModuleNumber(std::string serialText) { moduleNumber_ = std::move(serialText); }

  // Messages of the record log's threads; the command calls it while it runs.
  void tick();

  // Lines or rows that may wait for the record writer: the newest record's, which the writer writes
  // while the next answer is on the wire. The command waits for the rest before the next request
  // leaves and before it prints a record, so a kill -9 loses at most the record just printed (a
  // write that fails is not waited for).
  static constexpr std::size_t kPaceBacklog = 1;
  static constexpr int kPaceWaitMs = 100;
  // Whether the writer keeps pace with the records: false after waiting kPaceWaitMs while more than
  // kPaceBacklog wait in a log that is written (not in one that fails: that one keeps what it can).
  bool keepPace();

  // Before the command ends, how long the rows may take by default to reach a server that answers.
  static constexpr int kFinishForwardMs = 5'000;

  // Before the command ends: the queued records are written (bounded wait), the rows waiting for a
  // server that answers are sent (for at most `forwardWaitMs`, or until `cancelled` says so), and the
  // logs close. Rows left in the outbox are counted on `err`. What could not be written.
  recordlog::RecordLog::Unwritten finish(int forwardWaitMs = kFinishForwardMs,
                                         const std::function<bool()>& cancelled = {});

  recordlog::RecordLog* log() { return log_.get(); }

private:
  const link::Clock& clock_;
  std::ostream& err_;
  link::StatusLine status_;
  std::unique_ptr<recordlog::RecordLog> log_;
  std::string moduleNumber_;
};

} // namespace bms::cli
