#pragma once
// The telemetry database: DataAccess/Data.db, an SQLite file reached through Qt Sql. The tables
// NoModule, SingleModule and MoreModule are created when missing; each logged record becomes one
// row whose RecordTime the database sets from its local time at insertion. One connection stays open
// in WAL mode and every insert is a prepared statement with bound values, so a serial text with
// quotes is stored as it is.
//
// A database that cannot be opened or written never stops the caller (the CSV line is written
// before): the insert is dropped and one message goes to the status line and the information log,
// at most once a minute. The next insert tries to open the database again.
//
// When a server is configured (database_forwarder.h) every row is also queued in the table Outbox,
// in the same transaction, for forwarding.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/info_log.h"
#include "link/status_line.h"
#include "telemetry/log_row.h"

namespace bms::telemetry {

inline constexpr std::string_view kDatabaseFileName = "Data.db";

// A failure message for the status line and the information log, shown at most once per interval.
class FailureReport {
public:
  static constexpr std::int64_t kIntervalMs = 60'000;

  FailureReport(const link::Clock& clock, link::StatusLine& status, link::InfoLog* info)
      : clock_(clock), status_(status), info_(info) {}

  // Shows `message` unless a message was shown less than a minute ago. Returns whether it was shown.
  bool fail(const std::string& message);
  // The failure is over: a note in the information log (once), and the next failure shows at once.
  void recovered(const std::string& message);
  bool failing() const { return failing_; }

private:
  const link::Clock& clock_;
  link::StatusLine& status_;
  link::InfoLog* info_;
  bool failing_ = false;
  bool shownOnce_ = false;
  std::int64_t lastShownMs_ = 0;
};

class DatabaseLog {
public:
  // `folder` is DataAccess; `info` may be null (no information log).
  DatabaseLog(std::filesystem::path folder, const link::Clock& clock, link::StatusLine& status,
              link::InfoLog* info);
  ~DatabaseLog();
  DatabaseLog(const DatabaseLog&) = delete;
  DatabaseLog& operator=(const DatabaseLog&) = delete;

  // Opens (creating the file and the missing tables) unless open already. False after a reported failure.
  bool open();
  void close();
  bool isOpen() const;

  // Inserts one row into the table; opens the database first when needed. False when the row is lost.
  bool insert(LogTable table, const LogRow& row);

  // Queue every inserted row for the server as well.
  void setQueueForServer(bool on) { queueForServer_ = on; }
  bool queueForServer() const { return queueForServer_; }

  std::filesystem::path path() const { return folder_ / kDatabaseFileName; }
  // Name of the Qt Sql connection, for the forwarder on the same thread.
  const std::string& connectionName() const { return connectionName_; }
  // Identifies this database file among all stations (a random id kept in the table Meta).
  const std::string& sourceId() const { return sourceId_; }
  // Text of the last failure (driver and database message), empty when none.
  const std::string& lastError() const { return lastError_; }

  // Message shown when the database fails, "Fail to write database Data.db: " + detail.
  static std::string failureMessage(const std::string& detail);

private:
  struct Statements;
  bool openConnection();
  // Executes the prepared insert (and queues the row); the error text, empty on success.
  std::string write(LogTable table, const LogRow& row);
  void fail(const std::string& detail);

  std::filesystem::path folder_;
  FailureReport report_;
  std::string connectionName_;
  std::string sourceId_;
  std::string lastError_;
  bool queueForServer_ = false;
  std::unique_ptr<Statements> statements_; // set while open
};

} // namespace bms::telemetry
