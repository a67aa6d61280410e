#include "telemetry/database_forwarder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QSysInfo>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <vector>

namespace bms::telemetry {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string errorText(const QSqlError& error) {
  std::string text = error.text().trimmed().toStdString();
  return text.empty() ? std::string("unknown database error") : text;
}

std::string newConnectionName() {
  static std::atomic<unsigned> next{0};
  return "bms-telemetry-server-" + std::to_string(next++);
}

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

std::string serverInsertSql(LogTable table) {
  std::string sql = "INSERT INTO " + std::string(tableName(table)) + " (Source,LocalId,Station," +
                    joinedColumns(table, true) + ") VALUES (?,?,?";
  const std::size_t columns = 1 + log_column::kValues.size() + (hasSerial(table) ? 1 : 0);
  for (std::size_t i = 0; i < columns; ++i) sql += ",?";
  sql += ") ON CONFLICT (Source, LocalId) DO NOTHING";
  return sql;
}

// Unsent outbox entries of one table with their rows; a row deleted locally reads as NULL.
std::string localSelectSql(LogTable table) {
  std::string sql = "SELECT o.Id, t.rowid";
  sql += ", t." + std::string(log_column::kRecordTime);
  if (hasSerial(table)) sql += ", t." + std::string(log_column::kSerial);
  for (const auto name : log_column::kValues) sql += ", t." + std::string(name);
  sql += " FROM Outbox o LEFT JOIN " + std::string(tableName(table)) +
         " t ON t.rowid = o.RowId WHERE o.Sent = 0 AND o.TableName = ? ORDER BY o.Id LIMIT ?";
  return sql;
}

// Marks entries done: 1 = on the server, 2 = its row no longer exists here.
bool markEntries(QSqlDatabase& db, const std::vector<qlonglong>& ids, int state, std::string& error) {
  if (ids.empty()) return true;
  if (!db.transaction()) {
    error = errorText(db.lastError());
    return false;
  }
  QSqlQuery q(db);
  bool ok = q.prepare("UPDATE Outbox SET Sent = ?, SentTime = datetime('now','localtime') WHERE Id = ?");
  for (std::size_t i = 0; ok && i < ids.size(); ++i) {
    q.addBindValue(state);
    q.addBindValue(ids[i]);
    ok = q.exec();
  }
  if (!ok) error = errorText(q.lastError());
  q.finish();
  if (ok && !db.commit()) {
    error = errorText(db.lastError());
    ok = false;
  }
  if (!ok) db.rollback();
  return ok;
}

} // namespace

ServerSettings readServerSettings(const link::PrivateProfile& settings) {
  using namespace server_key;
  ServerSettings s;
  s.host = settings.readString(kSection, kHost, "");
  s.port = static_cast<int>(settings.readInt(kSection, kPort, 5432));
  s.database = settings.readString(kSection, kDatabase, "");
  s.user = settings.readString(kSection, kUser, "");
  s.station = settings.readString(kSection, kStation, "");
  s.connectTimeoutS = static_cast<int>(settings.readInt(kSection, kConnectTimeout, 3));
  if (s.connectTimeoutS < 2) s.connectTimeoutS = 2; // libpq's smallest useful timeout
  if (s.connectTimeoutS > 30) s.connectTimeoutS = 30;
  s.passwordIgnored = settings.value(kSection, kPassword).has_value();
  return s;
}

DatabaseForwarder::DatabaseForwarder(DatabaseLog& local, ServerSettings settings, const link::Clock& clock,
                                     link::StatusLine& status, link::InfoLog* info)
    : local_(local), settings_(std::move(settings)), clock_(clock), report_(clock, status, info),
      connectionName_(newConnectionName()) {
  station_ = settings_.station.empty() ? QSysInfo::machineHostName().toStdString() : settings_.station;
  if (!enabled()) return;
  local_.setQueueForServer(true);
  if (info) {
    info->note("Database rows are forwarded to " + serverText() + " as station " + station_ + ".", link::colour::kGreen);
    if (settings_.passwordIgnored)
      info->note("The Password key in [Database] is not used; the password comes from the PostgreSQL password "
                 "file or PGPASSWORD.",
                 link::colour::kFailure);
  }
}

DatabaseForwarder::~DatabaseForwarder() { disconnect(); }

std::string DatabaseForwarder::serverText() const {
  return settings_.host + ":" + std::to_string(settings_.port) + "/" + settings_.database;
}

bool DatabaseForwarder::connected() const {
  return QSqlDatabase::contains(qs(connectionName_)) && QSqlDatabase::database(qs(connectionName_), false).isOpen();
}

void DatabaseForwarder::disconnect() {
  if (!QSqlDatabase::contains(qs(connectionName_))) return;
  {
    QSqlDatabase db = QSqlDatabase::database(qs(connectionName_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(qs(connectionName_));
}

bool DatabaseForwarder::connect(std::string& error) {
  if (connected()) return true;
  disconnect();
  if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
    error = "the PostgreSQL driver of Qt Sql is not installed";
    return false;
  }
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", qs(connectionName_));
    db.setHostName(qs(settings_.host));
    db.setPort(settings_.port);
    if (!settings_.database.empty()) db.setDatabaseName(qs(settings_.database));
    if (!settings_.user.empty()) db.setUserName(qs(settings_.user));
    // No password is set: libpq looks in the password file and PGPASSWORD itself.
    db.setConnectOptions(qs("connect_timeout=" + std::to_string(settings_.connectTimeoutS) +
                            ";application_name=bmsmon"));
    if (!db.open()) {
      error = errorText(db.lastError());
    } else {
      QSqlQuery q(db);
      ok = q.exec(qs("SET statement_timeout = " + std::to_string(kStatementTimeoutMs))) &&
           q.exec("SET client_min_messages = warning"); // no notices on stderr for existing tables
      for (std::size_t i = 0; ok && i < kLogTables.size(); ++i) ok = q.exec(qs(serverCreateSql(kLogTables[i])));
      if (!ok) error = errorText(q.lastError());
    }
  }
  if (!ok) disconnect();
  return ok;
}

long long DatabaseForwarder::forwardBatch(LogTable table, std::string& error) {
  QSqlDatabase localDb = QSqlDatabase::database(qs(local_.connectionName()), false);
  std::vector<qlonglong> ids;
  std::vector<qlonglong> gone;
  std::vector<std::vector<QVariant>> rows;
  {
    QSqlQuery select(localDb);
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
    const int columns = 1 + (hasSerial(table) ? 1 : 0) + static_cast<int>(log_column::kValues.size());
    while (select.next()) {
      const qlonglong id = select.value(0).toLongLong();
      if (select.value(1).isNull()) {
        gone.push_back(id);
        continue;
      }
      ids.push_back(id);
      auto& row = rows.emplace_back();
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(select.value(2 + c));
    }
  }
  if (!markEntries(localDb, gone, 2, error)) return -1;
  if (rows.empty()) return 0;

  {
    QSqlDatabase server = QSqlDatabase::database(qs(connectionName_), false);
    if (!server.transaction()) {
      error = errorText(server.lastError());
      return -1;
    }
    bool ok = true;
    {
      QSqlQuery insert(server);
      ok = insert.prepare(qs(serverInsertSql(table)));
      const QString source = qs(local_.sourceId());
      const QString station = qs(station_);
      for (std::size_t r = 0; ok && r < rows.size(); ++r) {
        insert.addBindValue(source);
        insert.addBindValue(ids[r]);
        insert.addBindValue(station);
        for (const auto& value : rows[r]) insert.addBindValue(value);
        ok = insert.exec();
      }
      if (!ok) error = errorText(insert.lastError());
    }
    if (ok && !server.commit()) {
      error = errorText(server.lastError());
      ok = false;
    }
    if (!ok) {
      server.rollback();
      return -1;
    }
  }
  // The server holds the batch now. Should this fail, the rows go again later and the server's key
  // drops them as duplicates.
  if (!markEntries(localDb, ids, 1, error)) return -1;
  return static_cast<long long>(ids.size());
}

std::size_t DatabaseForwarder::pendingRows() const {
  if (!local_.isOpen()) return 0;
  QSqlQuery q(QSqlDatabase::database(qs(local_.connectionName()), false));
  if (!q.exec("SELECT COUNT(*) FROM Outbox WHERE Sent = 0") || !q.next()) return 0;
  return static_cast<std::size_t>(q.value(0).toLongLong());
}

DatabaseForwarder::Round DatabaseForwarder::forwardNow() {
  Round round;
  if (!enabled()) {
    round.error = "no server is configured";
    return round;
  }
  if (!local_.open()) {
    round.error = "the local database is not open: " + local_.lastError();
    return round; // the local log has reported it already
  }
  const std::int64_t start = clock_.monotonicMs();
  std::string error;
  // A connection kept from an earlier round may have died with a server restart: one more try on a
  // fresh connection before the round counts as failed.
  const bool hadConnection = connected();
  bool ok = false;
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
      if (clock_.monotonicMs() - start >= kRoundBudgetMs) break;
    }
  }
  round.ok = ok;
  round.pending = pendingRows();
  if (ok) {
    report_.recovered("Database server " + serverText() + " is reachable again.");
    return round;
  }
  round.error = error;
  disconnect();
  report_.fail("Rows not forwarded to database server " + serverText() + " (kept and sent later): " + error);
  return round;
}

void DatabaseForwarder::tick() {
  if (!enabled()) return;
  const std::int64_t now = clock_.monotonicMs();
  if (now < nextAttemptMs_) return;
  const Round round = forwardNow();
  const std::int64_t after = clock_.monotonicMs();
  if (round.ok) {
    retryMs_ = kFirstRetryMs;
    nextAttemptMs_ = round.pending > 0 ? after : after + kIdleMs;
  } else {
    nextAttemptMs_ = after + retryMs_;
    retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
  }
}

} // namespace bms::telemetry
