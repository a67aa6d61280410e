/*
 * Opens the SQLite telemetry file through a Qt Sql connection with its own name, creates the log
 * tables, Meta and Outbox, and keeps the prepared inserts in a Statements object whose presence is
 * what makes the log count as open. insert() opens on demand and calls write(); on an error it
 * closes, reopens once and writes again before giving up. write() binds the serial and values and,
 * while rows are queued for the server, puts the row and its Outbox entry in one transaction.
 * Every failure goes through FailureReport, which limits the status-line message to one per
 * interval and notes the recovery once open() succeeds again.
 */
#include "telemetry/database_log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <array>
#include <atomic>
#include <charconv>
#include <optional>

#include "link/colour.h"

namespace bms::telemetry {

namespace {

// The length is passed explicitly, so a string_view that is not null-terminated converts
// correctly.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Qt can report an error with empty text; the fallback makes sure the failure message always has a
// detail.
std::string errorText(const QSqlError& error) {
  std::string text = error.text().toStdString();
  return text.empty() ? std::string("unknown database error") : text;
}

// Local time of insertion, to the second, as the database's own clock gives it.
constexpr std::string_view kNow = "datetime('now','localtime')";

// A table with a serial gets RecordTime, then Serial TEXT, then one INTEGER column per
// log_column::kValues entry; IF NOT EXISTS lets every open run this again on an existing file.
std::string createTableSql(LogTable table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(tableName(table)) + " (";
  sql += std::string(log_column::kRecordTime) + " DATETIME NOT NULL DEFAULT (" + std::string(kNow) + ")";
  if (hasSerial(table)) sql += ", " + std::string(log_column::kSerial) + " TEXT";
  for (const auto name : log_column::kValues) sql += ", " + std::string(name) + " INTEGER";
  sql += ")";
  return sql;
}

// RecordTime gets the kNow expression and the rest get placeholders: with N values and a serial
// that is N+1 question marks, in the order write() binds them (serial first, then the values).
std::string insertSql(LogTable table) {
  std::string sql = "INSERT INTO " + std::string(tableName(table)) + " (" + joinedColumns(table, true) +
                    ") VALUES (" + std::string(kNow);
  const std::size_t bound = log_column::kValues.size() + (hasSerial(table) ? 1 : 0);
  for (std::size_t i = 0; i < bound; ++i) sql += ",?";
  sql += ")";
  return sql;
}

// The value texts are decimal integers; bound as integers so the columns hold numbers. A text that is
// not a whole number is bound as it is.
QVariant integerValue(const std::string& text) {
  long long value = 0;
  const auto* end = text.data() + text.size();
  // Examples: "12" binds the integer 12; "12a" stops before the end and "" fails, so both bind as
  // text; a number too large for long long gives result_out_of_range and is bound as text.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc() && ptr == end && !text.empty()) return QVariant(static_cast<qlonglong>(value));
  return QVariant(qs(text));
}

std::string newConnectionName() {
  // The counter makes each DatabaseLog's connection name unique in the process
  // ("bms-telemetry-log-0", then "-1", and so on), since Qt Sql keys connections by name.
  static std::atomic<unsigned> next{0};
  return "bms-telemetry-log-" + std::to_string(next++);
}

} // namespace

bool FailureReport::fail(const std::string& message) {
  // failing_ is set even when the message is suppressed, so that recovered() still notes the end
  // of the failure.
  failing_ = true;
  const std::int64_t now = clock_.monotonicMs();
  // With a 60 000 ms interval: failures at 0 and 60 000 are shown, one at 30 000 is not.
  if (shownOnce_ && now - lastShownMs_ < kIntervalMs) return false;
  shownOnce_ = true;
  lastShownMs_ = now;
  status_.failure(message);
  if (info_) info_->note(message, link::colour::kFailure);
  return true;
}

void FailureReport::recovered(const std::string& message) {
  if (!failing_) return;
  failing_ = false;
  // Clearing shownOnce_ lets the next failure show at once, whatever the time since the last
  // message.
  shownOnce_ = false;
  if (info_) info_->note(message, link::colour::kGreen);
}

struct DatabaseLog::Statements {
  // Indexed by the LogTable value, the same index openConnection uses with kLogTables; optional,
  // so each query is constructed on the open connection.
  std::array<std::optional<QSqlQuery>, 3> insert;
  std::optional<QSqlQuery> queue;
};

DatabaseLog::DatabaseLog(std::filesystem::path folder, const link::Clock& clock, link::StatusLine& status,
                         link::InfoLog* info)
    : folder_(std::move(folder)), report_(clock, status, info), connectionName_(newConnectionName()) {}

DatabaseLog::~DatabaseLog() { close(); }

std::string DatabaseLog::failureMessage(const std::string& detail) {
  return "Fail to write database " + std::string(kDatabaseFileName) + ": " + detail;
}

bool DatabaseLog::isOpen() const { return statements_ != nullptr; }

void DatabaseLog::close() {
  // Nothing to do when no connection of this name is registered.
  if (!QSqlDatabase::contains(qs(connectionName_))) return;
  statements_.reset(); // prepared queries go before their connection
  {
    // The scoped handle is destroyed before removeDatabase, which needs the connection to have no
    // users left.
    QSqlDatabase db = QSqlDatabase::database(qs(connectionName_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(qs(connectionName_));
}

void DatabaseLog::fail(const std::string& detail) {
  // lastError_ keeps every detail, even when report_ suppresses the message.
  lastError_ = detail;
  report_.fail(failureMessage(detail));
}

bool DatabaseLog::open() {
  if (isOpen()) return true;
  if (openConnection()) {
    lastError_.clear();
    report_.recovered("Database " + path().string() + " is written again.");
    return true;
  }
  // Removes the half-opened connection; the partly built Statements was never stored.
  close();
  return false;
}

bool DatabaseLog::openConnection() {
  if (!QSqlDatabase::isDriverAvailable("QSQLITE")) {
    fail("the SQLite driver of Qt Sql is not installed");
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) {
    fail("folder " + folder_.string() + " is missing");
    return false;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", qs(connectionName_));
  db.setDatabaseName(QString::fromStdString(path().string()));
  // A database locked by another program makes an insert wait at most this long.
  db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=250");
  if (!db.open()) {
    fail(errorText(db.lastError()));
    return false;
  }

  QSqlQuery q(db);
  // Every step reuses q, and each failure is reported with the driver's text.
  auto run = [&](const std::string& sql) {
    if (q.exec(qs(sql))) return true;
    fail(errorText(q.lastError()));
    return false;
  };
  // journal_mode answers with the mode in force: a file that is not a database fails here.
  if (!run("PRAGMA journal_mode=WAL")) return false;
  if (!run("PRAGMA synchronous=NORMAL")) return false;
  for (const auto table : kLogTables)
    if (!run(createTableSql(table))) return false;
  if (!run("CREATE TABLE IF NOT EXISTS Meta (Key TEXT PRIMARY KEY, Value TEXT NOT NULL)")) return false;
  if (!run("CREATE TABLE IF NOT EXISTS Outbox (Id INTEGER PRIMARY KEY AUTOINCREMENT, TableName TEXT NOT NULL, "
           "RowId INTEGER NOT NULL, Sent INTEGER NOT NULL DEFAULT 0, SentTime DATETIME)"))
    return false;
  // Serves the scan for unsent entries in Id order.
  if (!run("CREATE INDEX IF NOT EXISTS OutboxUnsent ON Outbox (Sent, Id)")) return false;

  // The id that tells this file's rows apart on a shared server.
  if (!q.prepare("INSERT OR IGNORE INTO Meta (Key, Value) VALUES ('Source', ?)")) {
    fail(errorText(q.lastError()));
    return false;
  }
  // INSERT OR IGNORE keeps an existing Source, so a new UUID is stored only in a new file; the
  // SELECT reads back whichever value is stored.
  q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
  if (!q.exec() || !run("SELECT Value FROM Meta WHERE Key = 'Source'") || !q.next()) {
    fail(errorText(q.lastError()));
    return false;
  }
  sourceId_ = q.value(0).toString().toStdString();
  q.finish();

  // Built in a local, so a failed prepare leaves statements_ null and isOpen() false.
  auto statements = std::make_unique<Statements>();
  for (std::size_t i = 0; i < kLogTables.size(); ++i) {
    auto& insert = statements->insert[i].emplace(db);
    if (!insert.prepare(qs(insertSql(kLogTables[i])))) {
      fail(errorText(insert.lastError()));
      return false;
    }
  }
  auto& queue = statements->queue.emplace(db);
  if (!queue.prepare("INSERT INTO Outbox (TableName, RowId) VALUES (?, ?)")) {
    fail(errorText(queue.lastError()));
    return false;
  }
  statements_ = std::move(statements);
  return true;
}

bool DatabaseLog::insert(LogTable table, const LogRow& row) {
  if (!open()) return false;
  std::string error = write(table, row);
  if (error.empty()) return true;
  // Once more on a fresh connection, which also creates a table that has gone missing.
  close();
  if (openConnection()) {
    error = write(table, row);
    if (error.empty()) return true;
    fail(error);
  }
  close(); // the next insert tries again from the start
  return false;
}

std::string DatabaseLog::write(LogTable table, const LogRow& row) {
  QSqlDatabase db = QSqlDatabase::database(qs(connectionName_), false);
  // Precondition: the log is open. The values are bound by position, in the order of insertSql.
  QSqlQuery& insert = *statements_->insert[static_cast<std::size_t>(table)];
  if (hasSerial(table)) insert.addBindValue(QString::fromStdString(row.serial));
  for (const auto& value : row.values) insert.addBindValue(integerValue(value));

  // Without queueing, the insert runs in autocommit.
  if (!queueForServer_) {
    const bool ok = insert.exec();
    insert.finish();
    return ok ? std::string() : errorText(insert.lastError());
  }

  // The row and its outbox entry are one transaction: a row is never queued twice or left out.
  if (!db.transaction()) return errorText(db.lastError());
  std::string error;
  QSqlQuery& queue = *statements_->queue;
  if (!insert.exec()) {
    error = errorText(insert.lastError());
  } else {
    queue.addBindValue(qs(tableName(table)));
    // The new row's id becomes the Outbox RowId, which the forwarder uses to find the row.
    queue.addBindValue(insert.lastInsertId());
    if (!queue.exec()) error = errorText(queue.lastError());
    else if (!db.commit()) error = errorText(db.lastError());
  }
  insert.finish();
  queue.finish();
  // Rolls back after any failed step, including a failed commit.
  if (!error.empty()) db.rollback();
  return error;
}

} // namespace bms::telemetry
