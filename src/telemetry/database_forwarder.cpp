/*
 * Forwards rows logged in the local SQLite database to a PostgreSQL server in batches, driven by
 * an Outbox table whose entries name a local table and row. forwardNow opens the local connection,
 * connects or reconnects, and passes over the log tables with forwardBatch until no table fills a
 * batch or the time budget runs out. forwardBatch reads unsent entries, retires those whose row is
 * gone, sends the rest in one multi-row INSERT and then marks them sent. The server keys each row
 * by source id and outbox id, so a resent row is dropped.
 */
#include "telemetry/database_forwarder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "telemetry/database_log.h"
#include "telemetry/sql_support.h"

namespace bms::telemetry {

namespace {

using sql::errorText;
using sql::qs;

std::string newConnectionName() { return sql::newConnectionName("bms-telemetry-outbox"); }

// The record time, then the serial for tables that have one, then the values.
std::size_t rowColumns(LogTable table) { return 1 + (hasSerial(table) ? 1 : 0) + log_column::kValues.size(); }

// Server tables: the local columns plus the row's origin. Names are left unquoted, so the server
// folds them to lower case and users may write them in any case.
std::string serverCreateSql(LogTable table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(tableName(table)) +
                    " (Source TEXT NOT NULL, LocalId BIGINT NOT NULL, Station TEXT NOT NULL, "
                    "RecordTime TIMESTAMP NOT NULL";
  if (hasSerial(table)) sql += ", SerialNO TEXT";
  for (const auto name : log_column::kValues) sql += ", " + std::string(name) + " BIGINT";
  sql += ", ReceivedTime TIMESTAMPTZ NOT NULL DEFAULT now(), PRIMARY KEY (Source, LocalId))";
  return sql;
}

// One statement for a whole batch of `rows` rows: ($1,$2,...),($n+1,...) ON CONFLICT DO NOTHING.
std::string serverInsertSql(LogTable table, std::size_t rows) {
  std::string sql = "INSERT INTO " + std::string(tableName(table)) + " (Source,LocalId,Station," +
                    joinedColumns(table, true) + ") VALUES ";
  // Each row takes its source, outbox id and station before its columns, and the placeholders
  // count across the whole batch: with 38 columns a row uses 41, so the second row starts at $42.
  const std::size_t perRow = 3 + rowColumns(table);
  std::size_t n = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    sql += r ? ",(" : "(";
    for (std::size_t c = 0; c < perRow; ++c) sql += (c ? ",$" : "$") + std::to_string(++n);
    sql += ")";
  }
  sql += " ON CONFLICT (Source, LocalId) DO NOTHING";
  return sql;
}

// Unsent outbox entries of one table with their rows; a row deleted locally reads as NULL.
std::string localSelectSql(LogTable table) {
  std::string sql = "SELECT o.Id, t.rowid";
  sql += ", t." + std::string(log_column::kRecordTime);
  if (hasSerial(table)) sql += ", t." + std::string(log_column::kSerial);
  for (const auto name : log_column::kValues) sql += ", t." + std::string(name);
  // The LEFT JOIN keeps entries whose row was deleted, with a NULL rowid, so they can be retired.
  sql += " FROM Outbox o LEFT JOIN " + std::string(tableName(table)) +
         " t ON t.rowid = o.RowId WHERE o.Sent = 0 AND o.TableName = ? ORDER BY o.Id LIMIT ?";
  return sql;
}

// Marks entries done: 1 = on the server, 2 = its row no longer exists here.
bool markEntries(QSqlDatabase db, const std::vector<qlonglong>& ids, int state, std::string& error) {
  if (ids.empty()) return true;
  QSqlQuery q(db);
  // BEGIN IMMEDIATE takes the write lock first, so all updates commit together or none does.
  if (!q.exec("BEGIN IMMEDIATE")) {
    error = errorText(q.lastError());
    return false;
  }
  bool ok = q.prepare("UPDATE Outbox SET Sent = ?, SentTime = datetime('now','localtime') WHERE Id = ?");
  for (std::size_t i = 0; ok && i < ids.size(); ++i) {
    q.addBindValue(state);
    q.addBindValue(ids[i]);
    ok = q.exec();
  }
  if (ok) ok = q.exec("COMMIT");
  if (!ok) {
    error = errorText(q.lastError());
    // error keeps the first failure; the rollback's own result is ignored.
    q.exec("ROLLBACK");
  }
  return ok;
}

long long elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

DatabaseForwarder::DatabaseForwarder(std::filesystem::path database, ServerSettings settings,
                                     const std::atomic<bool>& stop)
    : database_(std::move(database)), settings_(std::move(settings)), station_(stationName(settings_)),
      localConnection_(newConnectionName()), server_(stop) {}

DatabaseForwarder::~DatabaseForwarder() {
  disconnect();
  closeLocal();
}

bool DatabaseForwarder::openLocal(std::string& error) {
  // Within this class the connection exists only between a successful open and closeLocal, so
  // finding it means it is ready.
  if (QSqlDatabase::contains(qs(localConnection_))) return true;
  if (!QSqlDatabase::isDriverAvailable("QSQLITE")) {
    error = "the SQLite driver of Qt Sql is not installed";
    return false;
  }
  // The record writer makes the file; until it has, there is nothing to forward.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(database_, ec)) {
    error = database_.string() + " is not there yet";
    return false;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", qs(localConnection_));
    db.setDatabaseName(QString::fromStdString(database_.string()));
    db.setConnectOptions(qs("QSQLITE_BUSY_TIMEOUT=" + std::to_string(kLocalBusyTimeoutMs)));
    if (db.open()) sourceId_ = prepareLocalTables(localConnection_, error);
    else error = errorText(db.lastError());
  }
  // An empty source id counts as a failure even when the file opened.
  if (sourceId_.empty()) {
    closeLocal();
    return false;
  }
  return true;
}

void DatabaseForwarder::closeLocal() {
  if (!QSqlDatabase::contains(qs(localConnection_))) return;
  {
    QSqlDatabase db = QSqlDatabase::database(qs(localConnection_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(qs(localConnection_));
  sourceId_.clear();
}

bool DatabaseForwarder::connect(std::string& error) {
  // An open connection is kept across rounds until disconnect, which a failed round and the
  // destructor call.
  if (server_.isOpen()) return true;
  const std::string options =
      "-c statement_timeout=" + std::to_string(kStatementTimeoutMs) + " -c client_min_messages=warning";
  if (!server_.open(settings_, options, error)) return false;
  // Every fresh connection creates any missing table; a failure closes it, so the next connect
  // starts over.
  for (const auto table : kLogTables)
    if (!server_.exec(serverCreateSql(table), {}, kStatementTimeoutMs, error)) {
      server_.close();
      return false;
    }
  return true;
}

// Returns the number of rows sent, 0 when none is unsent, or -1 with error set.
long long DatabaseForwarder::forwardBatch(LogTable table, std::string& error) {
  QSqlDatabase local = QSqlDatabase::database(qs(localConnection_), false);
  std::vector<qlonglong> ids;
  std::vector<qlonglong> gone;
  std::vector<std::optional<std::string>> values; // rowColumns(table) per row
  {
    QSqlQuery select(local);
    select.setForwardOnly(true);
    if (!select.prepare(qs(localSelectSql(table)))) {
      error = errorText(select.lastError());
      return -1;
    }
    select.addBindValue(qs(tableName(table)));
    select.addBindValue(kBatchRows);
    if (!select.exec()) {
      error = errorText(select.lastError());
      return -1;
    }
    const int columns = static_cast<int>(rowColumns(table));
    while (select.next()) {
      const qlonglong id = select.value(0).toLongLong();
      if (select.value(1).isNull()) {
        gone.push_back(id);
        continue;
      }
      ids.push_back(id);
      for (int c = 0; c < columns; ++c) {
        const QVariant v = select.value(2 + c);
        values.push_back(v.isNull() ? std::nullopt : std::optional<std::string>(v.toString().toStdString()));
      }
    }
  }
  // Gone entries are marked 2 before the send, so they are retired even when the server step
  // fails.
  if (!markEntries(local, gone, 2, error)) return -1;
  if (ids.empty()) return 0;

  const std::size_t perRow = rowColumns(table);
  std::vector<std::string> idTexts;
  idTexts.reserve(ids.size());
  for (const qlonglong id : ids) idTexts.push_back(std::to_string(id));
  // params points into idTexts, values, sourceId_ and station_, which must stay unchanged until
  // exec returns; a nullptr parameter is a NULL.
  std::vector<const char*> params;
  params.reserve(ids.size() * (3 + perRow));
  for (std::size_t r = 0; r < ids.size(); ++r) {
    params.push_back(sourceId_.c_str());
    params.push_back(idTexts[r].c_str());
    params.push_back(station_.c_str());
    for (std::size_t c = 0; c < perRow; ++c) {
      const auto& v = values[r * perRow + c];
      params.push_back(v ? v->c_str() : nullptr);
    }
  }
  // One statement: the server holds the whole batch or none of it.
  if (!server_.exec(serverInsertSql(table, ids.size()), params, kStatementTimeoutMs, error)) return -1;
  // Should this fail, the rows go again later and the server's key drops them as duplicates.
  if (!markEntries(local, ids, 1, error)) return -1;
  // Only sent rows are counted; a full kBatchRows tells forwardNow another batch may be waiting.
  return static_cast<long long>(ids.size());
}

std::size_t DatabaseForwarder::pendingRows() {
  std::string error;
  // A local failure reads as nothing pending.
  if (!openLocal(error)) return 0;
  QSqlQuery q(QSqlDatabase::database(qs(localConnection_), false));
  if (!q.exec("SELECT COUNT(*) FROM Outbox WHERE Sent = 0") || !q.next()) return 0;
  return static_cast<std::size_t>(q.value(0).toLongLong());
}

DatabaseForwarder::Round DatabaseForwarder::forwardNow() {
  Round round;
  if (!settings_.enabled()) {
    round.error = "no server is configured";
    return round;
  }
  std::string error;
  if (!openLocal(error)) {
    round.localFailed = true;
    round.error = "the local database cannot be read: " + error;
    return round;
  }
  const auto start = std::chrono::steady_clock::now();
  // A connection kept from an earlier round may have died with a server restart: one more try on a
  // fresh connection before the round counts as failed.
  const bool hadConnection = connected();
  bool ok = false;
  // A second attempt is made only when a connection was kept; a fresh connection that fails gets
  // no retry.
  for (int attempt = 0; attempt < (hadConnection ? 2 : 1) && !ok; ++attempt) {
    if (attempt > 0) disconnect();
    ok = connect(error);
    bool more = ok;
    while (ok && more) {
      more = false;
      for (const auto table : kLogTables) {
        const long long sent = forwardBatch(table, error);
        if (sent < 0) {
          ok = false;
          break;
        }
        round.forwarded += static_cast<std::size_t>(sent);
        if (sent == kBatchRows) more = true;
      }
      // The budget is checked only after a full pass, so a round can overrun it by one batch per
      // table.
      if (elapsedMs(start) >= kRoundBudgetMs) break;
    }
  }
  round.ok = ok;
  // Counted after the round, whether it failed or not.
  round.pending = pendingRows();
  if (!ok) {
    round.error = error;
    // The next round reconnects and recreates any missing table.
    disconnect();
  }
  return round;
}

} // namespace bms::telemetry
