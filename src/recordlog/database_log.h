#pragma once
// The telemetry database: DataAccess/Data.db, an SQLite file reached through Qt Sql. The tables
// NoModule, SingleModule and MoreModule are created when missing; each logged record becomes one
// row whose RecordTime is the local time the record was logged at (the database's local time at
// insertion when the row does not say). One connection stays open in WAL mode; Qt Sql opens it and
// makes the tables, and the rows go in through statements prepared once on the SQLite connection
// under it, with bound values, so a serial text with quotes is stored as it is.
//
// A NoModule row also keeps the address its record came from (column Address, not in the CSV file),
// and each table has an index on the module and the record time, for reading a module's history.
//
// Rows go in batches, one transaction each: a batch is in the database whole or not at all, so a
// batch that failed (database locked by another program, disk full) can be tried again later
// without a row going in twice. A row meant for the server (database_forwarder.h) gets its entry
// in the table Outbox in the same transaction.
//
// Belongs to one thread: the Qt Sql connection is opened, used and closed on the thread that calls
// open() (the record writer's). Waits for a lock held elsewhere at most kBusyTimeoutMs per statement.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/message.h"
#include "recordlog/log_row.h"

namespace bms::recordlog {

inline constexpr std::string_view kDatabaseFileName = "Data.db";

// Keys of the table Meta.
namespace meta_key {
inline constexpr std::string_view kSource = "Source";             // this file's id among all stations
inline constexpr std::string_view kLastForward = "LastForward";   // local time the server last took rows
inline constexpr std::string_view kForwardFailure = "ForwardFailure";         // why the last round failed
inline constexpr std::string_view kForwardFailureTime = "ForwardFailureTime"; // and when
} // namespace meta_key

// One row to insert, and whether the server should get it too.
struct DatabaseRow {
  LogTable table = LogTable::NoModule;
  LogRow row;
  bool forServer = false;
  // RecordTime, "YYYY-MM-DD HH:MM:SS" local time: when the record was handed over for logging, so a
  // row written late keeps the time of its record. Empty: the time of insertion.
  std::string loggedAt;
};

class DatabaseLog {
public:
  static constexpr int kBusyTimeoutMs = 100;

  // `folder` is DataAccess.
  explicit DatabaseLog(std::filesystem::path folder);
  ~DatabaseLog();
  DatabaseLog(const DatabaseLog&) = delete;
  DatabaseLog& operator=(const DatabaseLog&) = delete;

  // Opens (creating the file and the missing tables) unless open already. Empty when open, else
  // the reason.
  std::string open();
  void close();
  bool isOpen() const;

  // Inserts the rows in one transaction, opening the database first when needed. Empty when every
  // row is in, else the reason and none is. A failure other than a lock or a full disk is tried once
  // more on a fresh connection, which also creates a table that has gone missing.
  std::string insert(const std::vector<DatabaseRow>& rows);
  // One row on its own.
  std::string insert(LogTable table, const LogRow& row, bool forServer = false) {
    return insert(std::vector<DatabaseRow>{DatabaseRow{table, row, forServer, {}}});
  }

  std::filesystem::path path() const { return folder_ / kDatabaseFileName; }
  // Identifies this database file among all stations (a random id kept in the table Meta); set once open.
  const std::string& sourceId() const { return sourceId_; }

  // Message shown when the database fails, "Fail to write database Data.db: " + detail.
  static link::Message failureMessage(const std::string& detail);

private:
  struct Statements;
  std::string openConnection();
  // Runs the batch's transaction on the open connection; the error text, empty on success.
  std::string write(const std::vector<DatabaseRow>& rows, bool& transient);

  std::filesystem::path folder_;
  std::string connectionName_;
  std::string sourceId_;
  std::unique_ptr<Statements> statements_; // set while open
};

// Creates the local tables (the three logs, Meta and Outbox) on an open SQLite connection and
// returns this file's source id; empty with `error` set on failure. Shared by the writer and the
// forwarder, whichever opens the file first.
std::string prepareLocalTables(const std::string& connectionName, std::string& error);

// What reading a module's history back needs, made when missing on an open SQLite connection: the
// column Address of NoModule and an index on (SerialNO or Address, RecordTime) of each table. False
// with `error` set when the file cannot take them (read-only, locked).
bool ensureHistoryIndexes(const std::string& connectionName, std::string& error);

} // namespace bms::recordlog
