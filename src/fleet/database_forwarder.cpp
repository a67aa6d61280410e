#include "fleet/database_forwarder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "recordlog/database_log.h"
#include "fleet/forward_status.h"
#include "fleet/server_schema.h"
#include "recordlog/sql_text.h"

namespace bms::fleet {

namespace {

std::string newConnectionName() {
  static std::atomic<unsigned> next{0};
  return "bms-telemetry-outbox-" + std::to_string(next++);
}

// Local time to the millisecond, for the times kept in Meta: a failure and a success within the same
// second still tell which came last.
constexpr std::string_view kNowMs = "strftime('%Y-%m-%d %H:%M:%f','now','localtime')";

std::string lastForwardSql() {
  return "INSERT OR REPLACE INTO Meta (Key, Value) VALUES ('" + std::string(recordlog::meta_key::kLastForward) + "', " +
         std::string(kNowMs) + ")";
}

std::size_t rowColumns(recordlog::LogTable table) { return 1 + (recordlog::hasSerial(table) ? 1 : 0) + recordlog::log_column::kValues.size(); }

// One statement for a whole batch: the origin as two parameters, then one array per column, which
// the server takes apart again with unnest. A few dozen parameters however many rows the batch holds,
// so the server parses little and the batch can be large.
std::string serverInsertSql(recordlog::LogTable table) {
  std::string sql = "INSERT INTO " + std::string(recordlog::tableName(table)) + " (Source,Station,LocalId," +
                    recordlog::joinedColumns(table, true) + ") SELECT $1, $2, u.* FROM unnest($3::BIGINT[], $4::TIMESTAMP[]";
  int n = 4;
  if (recordlog::hasSerial(table)) sql += ", $" + std::to_string(++n) + "::TEXT[]";
  for (std::size_t i = 0; i < recordlog::log_column::kValues.size(); ++i) sql += ", $" + std::to_string(++n) + "::BIGINT[]";
  sql += ") AS u ON CONFLICT (Source, LocalId) DO NOTHING";
  return sql;
}

// An array literal of the server's text form: every element quoted, NULL for a missing value.
class ArrayLiteral {
public:
  void add(const std::optional<std::string>& value) {
    if (!empty_) text_ += ',';
    empty_ = false;
    if (!value) {
      text_ += "NULL";
      return;
    }
    text_ += '"';
    for (const char c : *value) {
      if (c == '"' || c == '\\') text_ += '\\';
      text_ += c;
    }
    text_ += '"';
  }
  std::string done() const { return text_ + "}"; }

private:
  std::string text_ = "{";
  bool empty_ = true;
};

// Unsent outbox entries of one table with their rows; a row deleted locally reads as NULL.
std::string localSelectSql(recordlog::LogTable table) {
  std::string sql = "SELECT o.Id, t.rowid";
  sql += ", t." + std::string(recordlog::log_column::kRecordTime);
  if (recordlog::hasSerial(table)) sql += ", t." + std::string(recordlog::log_column::kSerial);
  for (const auto name : recordlog::log_column::kValues) sql += ", t." + std::string(name);
  sql += " FROM Outbox o LEFT JOIN " + std::string(recordlog::tableName(table)) +
         " t ON t.rowid = o.RowId WHERE o.Sent = 0 AND o.TableName = ? AND o.Id > ? ORDER BY o.Id LIMIT ?";
  return sql;
}

// Marks entries done: 1 = on the server, 2 = its row no longer exists here. Rows on the server also
// stamp the time of the last forward in Meta, in the same transaction.
bool markEntries(QSqlDatabase db, const std::vector<qlonglong>& ids, int state, std::string& error) {
  if (ids.empty()) return true;
  QSqlQuery q(db);
  if (!q.exec("BEGIN IMMEDIATE")) {
    error = recordlog::errorText(q.lastError());
    return false;
  }
  // One statement for the batch keeps the write lock short: the record writer waits for it.
  std::string sql = "UPDATE Outbox SET Sent = " + std::to_string(state) +
                    ", SentTime = datetime('now','localtime') WHERE Id IN (";
  for (std::size_t i = 0; i < ids.size(); ++i) sql += (i ? "," : "") + std::to_string(ids[i]);
  bool ok = q.exec(recordlog::qs(sql + ")"));
  if (ok && state == 1) ok = q.exec(recordlog::qs(lastForwardSql()));
  if (ok) ok = q.exec("COMMIT");
  if (!ok) {
    error = recordlog::errorText(q.lastError());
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
      localConnection_(newConnectionName()), stop_(stop), server_(stop) {}

DatabaseForwarder::~DatabaseForwarder() {
  disconnect();
  // The record writer has finished by now, or soon will: a few more tries to mark what was sent.
  for (int attempt = 0; attempt < kFinalMarkAttempts && QSqlDatabase::contains(recordlog::qs(localConnection_)) && !markSent(); ++attempt) {
  }
  closeLocal();
}

bool DatabaseForwarder::openLocal(std::string& error) {
  if (QSqlDatabase::contains(recordlog::qs(localConnection_))) return true;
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
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", recordlog::qs(localConnection_));
    db.setDatabaseName(QString::fromStdString(database_.string()));
    db.setConnectOptions(recordlog::qs("QSQLITE_BUSY_TIMEOUT=" + std::to_string(kLocalBusyTimeoutMs)));
    if (db.open()) {
      sourceId_ = recordlog::prepareLocalTables(localConnection_, error);
      QSqlQuery(db).exec(recordlog::qs("PRAGMA wal_autocheckpoint = " + std::to_string(kLocalCheckpointPages)));
    } else {
      error = recordlog::errorText(db.lastError());
    }
  }
  if (sourceId_.empty()) {
    closeLocal();
    return false;
  }
  return true;
}

void DatabaseForwarder::closeLocal() {
  if (!QSqlDatabase::contains(recordlog::qs(localConnection_))) return;
  {
    QSqlDatabase db = QSqlDatabase::database(recordlog::qs(localConnection_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(recordlog::qs(localConnection_));
  sourceId_.clear();
}

bool DatabaseForwarder::connect(std::string& error) {
  if (server_.isOpen()) return true;
  const std::string options =
      "-c statement_timeout=" + std::to_string(kStatementTimeoutMs) + " -c client_min_messages=warning";
  if (!server_.open(settings_, options, error)) return false;
  if (!checkServerSchema(server_, error)) {
    server_.close();
    return false;
  }
  newLink_ = true;
  unnotedLink_ = server_.security();
  noteLink();
  return true;
}

// For bmsctl forward-status: how the link of the latest connection stands. Tried again with the
// marks while the record writer holds the file.
void DatabaseForwarder::noteLink() {
  if (!unnotedLink_) return;
  QSqlQuery q(QSqlDatabase::database(recordlog::qs(localConnection_), false));
  if (!q.prepare("INSERT OR REPLACE INTO Meta (Key, Value) VALUES (?, ?), (?, ?)")) return;
  q.addBindValue(recordlog::qs(kMetaLinkEncrypted));
  q.addBindValue(unnotedLink_->encrypted ? "1" : "0");
  q.addBindValue(recordlog::qs(kMetaLink));
  q.addBindValue(QString::fromStdString(unnotedLink_->text));
  if (q.exec()) unnotedLink_.reset();
}

long long DatabaseForwarder::forwardBatch(recordlog::LogTable table, std::string& error) {
  QSqlDatabase local = QSqlDatabase::database(recordlog::qs(localConnection_), false);
  std::vector<qlonglong> ids;
  std::vector<qlonglong> gone;
  std::vector<std::optional<std::string>> values; // rowColumns(table) per row
  {
    QSqlQuery select(local);
    select.setForwardOnly(true);
    if (!select.prepare(recordlog::qs(localSelectSql(table)))) {
      error = recordlog::errorText(select.lastError());
      localFailed_ = true;
      return -1;
    }
    select.addBindValue(recordlog::qs(recordlog::tableName(table)));
    select.addBindValue(after_[static_cast<std::size_t>(table)]);
    select.addBindValue(kBatchRows);
    if (!select.exec()) {
      error = recordlog::errorText(select.lastError());
      localFailed_ = true;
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
  qlonglong& after = after_[static_cast<std::size_t>(table)];
  if (!gone.empty()) {
    after = std::max(after, gone.back());
    goneUnmarked_.insert(goneUnmarked_.end(), gone.begin(), gone.end());
  }
  if (ids.empty()) return 0;

  const std::size_t perRow = rowColumns(table);
  std::vector<ArrayLiteral> columns(1 + perRow); // LocalId, then the row's columns
  for (std::size_t r = 0; r < ids.size(); ++r) {
    columns[0].add(std::to_string(ids[r]));
    for (std::size_t c = 0; c < perRow; ++c) columns[1 + c].add(values[r * perRow + c]);
  }
  std::vector<std::string> arrays;
  arrays.reserve(columns.size());
  for (const ArrayLiteral& column : columns) arrays.push_back(column.done());
  std::vector<const char*> params = {sourceId_.c_str(), station_.c_str()};
  for (const std::string& array : arrays) params.push_back(array.c_str());
  // One statement: the server holds the whole batch or none of it.
  if (!server_.exec(serverInsertSql(table), params, kStatementTimeoutMs, error)) {
    error = plainReason(settings_, station_, error);
    return -1;
  }
  after = std::max(after, ids.back());
  sentUnmarked_.insert(sentUnmarked_.end(), ids.begin(), ids.end());
  return static_cast<long long>(ids.size());
}

// The record writer holds the file's write lock for its transactions, again and again while a poll
// runs fast: a mark that had to win the lock for every batch waited most of the round. So the marks
// of a round are made once, at its end, when the file is free at that moment (waiting briefly only
// once many are left) and otherwise kept for the next round; the rows they stand for are not selected again
// meanwhile (after_). Should the program end before they are marked, the rows go again at the next
// start and the server's key drops them as duplicates.
bool DatabaseForwarder::markSent(bool patient) {
  if (goneUnmarked_.empty() && sentUnmarked_.empty() && !unnotedLink_) return true;
  QSqlDatabase local = QSqlDatabase::database(recordlog::qs(localConnection_), false);
  // Impatient: only when the writer does not hold the file right now, which costs the round nothing.
  QSqlQuery pragma(local);
  if (!patient) pragma.exec("PRAGMA busy_timeout = 0");
  noteLink();
  std::string error;
  if (!goneUnmarked_.empty() && markEntries(local, goneUnmarked_, 2, error)) goneUnmarked_.clear();
  if (!sentUnmarked_.empty() && markEntries(local, sentUnmarked_, 1, error)) sentUnmarked_.clear();
  if (!patient) pragma.exec(recordlog::qs("PRAGMA busy_timeout = " + std::to_string(kLocalBusyTimeoutMs)));
  return goneUnmarked_.empty() && sentUnmarked_.empty();
}

std::size_t DatabaseForwarder::pendingRows() {
  std::string error;
  if (!openLocal(error)) return 0;
  QSqlQuery q(QSqlDatabase::database(recordlog::qs(localConnection_), false));
  if (!q.exec("SELECT COUNT(*) FROM Outbox WHERE Sent = 0") || !q.next()) return 0;
  const auto waiting = static_cast<std::size_t>(q.value(0).toLongLong());
  const std::size_t unmarked = sentUnmarked_.size() + goneUnmarked_.size(); // done, only not marked yet
  return waiting > unmarked ? waiting - unmarked : 0;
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
  bool more = false; // the last batch of a table was full: more rows may wait behind it
  localFailed_ = false;
  // With every mark made, the outbox says all: start from its first unsent entry again (one sent
  // again by hand, or whose mark a crash lost, goes again).
  if (markSent(false)) after_.fill(0);
  for (int attempt = 0; attempt < (hadConnection ? 2 : 1) && !ok && !localFailed_; ++attempt) {
    if (attempt > 0) disconnect();
    ok = connect(error);
    more = ok;
    while (ok && more) {
      more = false;
      for (const auto table : recordlog::kLogTables) {
        const long long sent = forwardBatch(table, error);
        if (sent < 0) {
          ok = false;
          break;
        }
        round.forwarded += static_cast<std::size_t>(sent);
        if (sent == kBatchRows) more = true;
      }
      if (elapsedMs(start) >= kRoundBudgetMs) break;
    }
  }
  round.ok = ok;
  round.caughtUp = ok && !more;
  if (ok && newLink_) round.link = server_.security();
  if (ok) newLink_ = false;
  markSent(sentUnmarked_.size() + goneUnmarked_.size() >= kPatientMarkRows);
  round.pending = pendingRows();
  if (localFailed_) {
    // The local file was busy (the record writer holds it, or a checkpoint): the server is fine, and
    // its connection is kept for the next round. The writer reports a file that stays unusable.
    round.localFailed = true;
    round.error = "the local database is busy: " + error;
  } else if (!ok) {
    round.error = error;
    disconnect();
    noteFailure(error);
  } else if (round.forwarded == 0 && noteNextSuccess_) {
    noteSuccess(); // rows forwarded have noted it already
  }
  if (!localFailed_) noteNextSuccess_ = !ok;
  return round;
}

// For bmsctl forward-status; should the local database fail too, the writer reports that.
void DatabaseForwarder::noteFailure(const std::string& error) {
  if (stop_) return; // given up half way, not failed
  QSqlQuery q(QSqlDatabase::database(recordlog::qs(localConnection_), false));
  if (!q.prepare(recordlog::qs("INSERT OR REPLACE INTO Meta (Key, Value) VALUES (?, " + std::string(kNowMs) + "), (?, ?)"))) return;
  q.addBindValue(recordlog::qs(recordlog::meta_key::kForwardFailureTime));
  q.addBindValue(recordlog::qs(recordlog::meta_key::kForwardFailure));
  q.addBindValue(recordlog::qs(error));
  q.exec();
}

void DatabaseForwarder::noteSuccess() {
  QSqlQuery q(QSqlDatabase::database(recordlog::qs(localConnection_), false));
  q.exec(recordlog::qs(lastForwardSql()));
}

} // namespace bms::fleet
