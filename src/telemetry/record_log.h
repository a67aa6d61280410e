#pragma once
// Everything a logged telemetry record goes to, for the window and the command-line tool alike: the
// CSV files and the database in DataAccess, and the forwarding to a server when ParaSeting.ini names
// one. The CSV line is always written first; the database never holds it up.

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "link/clock.h"
#include "link/info_log.h"
#include "link/private_profile.h"
#include "link/status_line.h"
#include "telemetry/csv_log.h"
#include "telemetry/database_forwarder.h"
#include "telemetry/database_log.h"
#include "telemetry/log_row.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

class RecordLog {
public:
  // `dataAccess` is the DataAccess folder; `info` may be null.
  RecordLog(std::filesystem::path dataAccess, const link::Clock& clock, link::StatusLine& status,
            link::InfoLog* info);

  // Start-up: opens the database (creating the missing tables) and, when the [Database] section of
  // the settings names a server, starts queueing rows for it.
  void connectDatabase(const link::PrivateProfile& settings);

  // Follow-up of a record shown from 0x83: NoModule.csv, then table NoModule.
  void logNoModule(const TelemetryRecord& record, const std::string& recordTime);
  // Follow-up of a single-module query answered with 0x92: SingleModule.csv, then table SingleModule,
  // with the single-query serial text as SerialNO.
  void logSingleModule(const TelemetryRecord& record, const std::string& recordTime, const std::string& serialText);
  // A record stored in the module table: MoreModule.csv, then table MoreModule, from the module-row
  // texts (the address text as SerialNO).
  void logMoreModule(const std::string& recordTime, const std::string& addressText,
                     const std::array<std::string, 37>& values);

  // The two halves on their own, for callers that hook them separately.
  CsvLog::Outcome appendCsv(LogTable table, const LogRow& row) { return csv_.append(table, row); }
  bool insertDatabase(LogTable table, const LogRow& row) { return database_.insert(table, row); }

  // Forwarding to the server, when configured; the shell calls it about once a second.
  void tick();

  CsvLog& csv() { return csv_; }
  DatabaseLog& database() { return database_; }
  // Null until connectDatabase found a server in the settings.
  DatabaseForwarder* forwarder() { return forwarder_.get(); }

private:
  void log(LogTable table, const LogRow& row);

  const link::Clock& clock_;
  link::StatusLine& status_;
  link::InfoLog* info_;
  CsvLog csv_;
  DatabaseLog database_;
  std::unique_ptr<DatabaseForwarder> forwarder_;
};

} // namespace bms::telemetry
