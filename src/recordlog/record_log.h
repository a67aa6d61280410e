#pragma once
// Everything a logged telemetry record goes to, for the window and the command-line tool alike: the
// CSV files and the database in DataAccess, and the forwarding to a server when ParaSeting.ini names
// one. Logging a record only queues it: the record writer's thread writes it (record_writer.h) and
// the forwarder's thread sends it on (forwarder_thread.h), so the caller never waits on a disk, a
// lock or a network.
//
// Threads: this object, the status line and the information log belong to the owner's thread (the
// window's, or bmsctl's main thread), which calls every function here. The workers' messages reach
// the user at the owner's tick(), at most once a minute per log (failure_report.h).

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "link/clock.h"
#include "link/info_log.h"
#include "link/status_line.h"
#include "recordlog/csv_log.h"
#include "recordlog/failure_report.h"
#include "recordlog/log_events.h"
#include "recordlog/log_row.h"
#include "recordlog/record_writer.h"
#include "recordlog/row_forwarding.h"
#include "telemetry/telemetry_record.h"

namespace bms::recordlog {

class RecordLog {
public:
  // How long a normal close waits for the writer to write what is queued.
  static constexpr int kCloseWaitMs = 3'000;

  // What could not be written (dropped from a full queue, or still queued at close).
  struct Unwritten {
    std::size_t csvLines = 0;
    std::size_t databaseRows = 0;
    bool any() const { return csvLines + databaseRows > 0; }
  };

  // `dataAccess` is the DataAccess folder; `info` may be null.
  RecordLog(std::filesystem::path dataAccess, const link::Clock& clock, link::StatusLine& status,
            link::InfoLog* info);
  ~RecordLog();
  RecordLog(const RecordLog&) = delete;
  RecordLog& operator=(const RecordLog&) = delete;

  // Start-up: opens the database (creating the missing tables); forwarding to a server stops until
  // forwardTo() is called again.
  void openDatabase();
  // Rows logged from now on also wait in the outbox for `forwarding`, which sends them on.
  void forwardTo(std::unique_ptr<RowForwarding> forwarding);
  // Where the forwarding reports failures and recoveries, shown at tick().
  LogEventQueue& events() { return events_; }
  link::InfoLog* infoLog() const { return info_; }

  // Follow-up of a record shown from 0x83: NoModule.csv, then table NoModule.
  void logNoModule(const telemetry::TelemetryRecord& record, const std::string& recordTime);
  // Follow-up of a single-module query answered with 0x92: SingleModule.csv, then table SingleModule,
  // with the single-query serial text as SerialNO.
  void logSingleModule(const telemetry::TelemetryRecord& record, const std::string& recordTime, const std::string& serialText);
  // A record stored in the module table: MoreModule.csv, then table MoreModule, from the module-row
  // texts (the address text as SerialNO).
  void logMoreModule(const std::string& recordTime, const std::string& addressText,
                     const std::array<std::string, 37>& values);

  // The two halves on their own, for callers that hook them separately.
  void appendCsv(LogTable table, const LogRow& row);
  void insertDatabase(LogTable table, const LogRow& row);
  void insertDatabase(LogTable table, LogRow&& row); // a row made for it: queued as it is

  // Shows what the writer and the forwarder have to say; the shell calls it about once a second.
  void tick();
  // Waits until the writer has written everything queued (true) or `maxWaitMs` passed, then tick().
  bool flush(int maxWaitMs = kCloseWaitMs);
  // Waits while the server takes the waiting rows, at most `maxWaitMs` or until `cancelled` says so
  // (forwarder_thread.h); the rows still waiting. 0 without a server.
  std::size_t drainForwarding(int maxWaitMs, const std::function<bool()>& cancelled = {});
  // For an owner that may wait (bmsctl, never the window's thread): waits until the writer has at
  // most `backlog` lines or rows of a log waiting, or `maxWaitMs` has passed; whether it has. A log
  // whose last write failed is not waited for (record_writer.h).
  bool waitForBacklog(std::size_t backlog, int maxWaitMs) { return writer_->waitForBacklog(backlog, maxWaitMs); }
  // Normal close: the writer writes what is queued (waiting at most `maxWaitMs`), the threads end,
  // and what could not be written is said on the status line and in the information log.
  Unwritten close(int maxWaitMs = kCloseWaitMs);

  // What could not be written so far: dropped, or still queued.
  Unwritten unwritten() const;
  bool databaseOpen() const { return writer_->databaseOpen(); }
  // Whether rows are forwarded to a server.
  bool forwarding() const { return forwarder_ != nullptr; }

  std::filesystem::path csvPath(LogTable table) const { return writer_->csvPath(table); }
  std::filesystem::path databasePath() const { return writer_->databasePath(); }

private:
  void log(LogTable table, LogRow row);
  void stopForwarding();

  link::StatusLine& status_;
  link::InfoLog* info_;
  LogEventQueue events_;
  std::array<FailureReport, kLogSinkCount> reports_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<RowForwarding> forwarder_;
  bool queueForServer_ = false;
  bool closed_ = false;
};

} // namespace bms::recordlog
