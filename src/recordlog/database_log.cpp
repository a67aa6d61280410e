#include "recordlog/database_log.h"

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

#include "recordlog/sql_text.h"

namespace bms::recordlog {

namespace {

// SQLite's busy (5), locked (6) and full (13) results, extended codes included: the database is
// fine, it cannot take the row now.
bool isTransient(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
  return ok && (code == 5 || code == 6 || code == 13);
}

// Local time of insertion, to the second, as the database's own clock gives it.
constexpr std::string_view kNow = "datetime('now','localtime')";

std::string createTableSql(LogTable table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(tableName(table)) + " (";
  sql += std::string(log_column::kRecordTime) + " DATETIME NOT NULL DEFAULT (" + std::string(kNow) + ")";
  if (hasSerial(table)) sql += ", " + std::string(log_column::kSerial) + " TEXT";
  for (const auto name : log_column::kValues) sql += ", " + std::string(name) + " INTEGER";
  // Last, where a file made before it had the column gets it (ensureHistoryIndexes).
  if (!hasSerial(table)) sql += ", " + std::string(log_column::kAddress) + " INTEGER";
  sql += ")";
  return sql;
}

std::string insertSql(LogTable table) {
  const bool address = !hasSerial(table);
  std::string sql = "INSERT INTO " + std::string(tableName(table)) + " (" + joinedColumns(table, true) +
                    (address ? "," + std::string(log_column::kAddress) : std::string()) + ") VALUES (COALESCE(?, " +
                    std::string(kNow) + ")";
  const std::size_t bound = log_column::kValues.size() + 1;
  for (std::size_t i = 0; i < bound; ++i) sql += ",?";
  sql += ")";
  return sql;
}

// The value texts are decimal integers; bound as integers so the columns hold numbers. A text that is
// not a whole number is bound as it is.
QVariant integerValue(const std::string& text) {
  long long value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc() && ptr == end && !text.empty()) return QVariant(static_cast<qlonglong>(value));
  return QVariant(qs(text));
}

std::string newConnectionName() {
  static std::atomic<unsigned> next{0};
  return "bms-telemetry-log-" + std::to_string(next++);
}

} // namespace

bool ensureHistoryIndexes(const std::string& connectionName, std::string& error) {
  QSqlQuery q(QSqlDatabase::database(qs(connectionName), false));
  auto run = [&](const std::string& sql) {
    if (q.exec(qs(sql))) return true;
    error = errorText(q.lastError());
    return false;
  };
  const std::string noModule(tableName(LogTable::NoModule));
  if (!run("PRAGMA table_info(" + noModule + ")")) return false;
  bool hasAddress = false;
  while (q.next()) hasAddress = hasAddress || q.value(1).toString() == qs(log_column::kAddress);
  q.finish();
  // Adding a column changes only the table's definition: the rows stay as they are.
  if (!hasAddress &&
      !run("ALTER TABLE " + noModule + " ADD COLUMN " + std::string(log_column::kAddress) + " INTEGER"))
    return false;
  for (const auto table : kLogTables) {
    const std::string name(tableName(table));
    const std::string_view key = hasSerial(table) ? log_column::kSerial : log_column::kAddress;
    if (!run("CREATE INDEX IF NOT EXISTS " + name + "History ON " + name + " (" + std::string(key) + ", " +
             std::string(log_column::kRecordTime) + ")"))
      return false;
  }
  return true;
}

std::string prepareLocalTables(const std::string& connectionName, std::string& error) {
  QSqlQuery q(QSqlDatabase::database(qs(connectionName), false));
  auto run = [&](const std::string& sql) {
    if (q.exec(qs(sql))) return true;
    error = errorText(q.lastError());
    return false;
  };
  // journal_mode answers with the mode in force: a file that is not a database fails here.
  if (!run("PRAGMA journal_mode=WAL") || !run("PRAGMA synchronous=NORMAL")) return {};
  for (const auto table : kLogTables)
    if (!run(createTableSql(table))) return {};
  if (!run("CREATE TABLE IF NOT EXISTS Meta (Key TEXT PRIMARY KEY, Value TEXT NOT NULL)")) return {};
  if (!run("CREATE TABLE IF NOT EXISTS Outbox (Id INTEGER PRIMARY KEY AUTOINCREMENT, TableName TEXT NOT NULL, "
           "RowId INTEGER NOT NULL, Sent INTEGER NOT NULL DEFAULT 0, SentTime DATETIME)"))
    return {};
  if (!run("CREATE INDEX IF NOT EXISTS OutboxUnsent ON Outbox (Sent, Id)")) return {};
  if (!ensureHistoryIndexes(connectionName, error)) return {};

  // The id that tells this file's rows apart on a shared server; written once, read on every open.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!run("SELECT Value FROM Meta WHERE Key = '" + std::string(meta_key::kSource) + "'")) return {};
    if (q.next()) {
      std::string id = q.value(0).toString().toStdString();
      q.finish();
      return id;
    }
    q.finish();
    if (!q.prepare(qs("INSERT OR IGNORE INTO Meta (Key, Value) VALUES ('" + std::string(meta_key::kSource) + "', ?)"))) {
      error = errorText(q.lastError());
      return {};
    }
    q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!q.exec()) {
      error = errorText(q.lastError());
      return {};
    }
  }
  error = "the source id could not be stored";
  return {};
}

struct DatabaseLog::Statements {
  std::array<std::optional<QSqlQuery>, 3> insert;
  std::optional<QSqlQuery> queue;
};

DatabaseLog::DatabaseLog(std::filesystem::path folder)
    : folder_(std::move(folder)), connectionName_(newConnectionName()) {}

DatabaseLog::~DatabaseLog() { close(); }

link::Message DatabaseLog::failureMessage(const std::string& detail) {
  return link::Message(BMS_TR("Fail to write database %1: %2"), std::string(kDatabaseFileName), detail);
}

bool DatabaseLog::isOpen() const { return statements_ != nullptr; }

void DatabaseLog::close() {
  if (!QSqlDatabase::contains(qs(connectionName_))) return;
  statements_.reset(); // prepared queries go before their connection
  {
    QSqlDatabase db = QSqlDatabase::database(qs(connectionName_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(qs(connectionName_));
}

std::string DatabaseLog::open() {
  if (isOpen()) return {};
  std::string error = openConnection();
  if (!error.empty()) close();
  return error;
}

std::string DatabaseLog::openConnection() {
  if (!QSqlDatabase::isDriverAvailable("QSQLITE")) return "the SQLite driver of Qt Sql is not installed";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) return "folder " + folder_.string() + " is missing";
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", qs(connectionName_));
  db.setDatabaseName(QString::fromStdString(path().string()));
  db.setConnectOptions(qs("QSQLITE_BUSY_TIMEOUT=" + std::to_string(kBusyTimeoutMs)));
  if (!db.open()) return errorText(db.lastError());

  std::string error;
  sourceId_ = prepareLocalTables(connectionName_, error);
  if (sourceId_.empty()) return error;

  auto statements = std::make_unique<Statements>();
  for (std::size_t i = 0; i < kLogTables.size(); ++i) {
    auto& insert = statements->insert[i].emplace(db);
    if (!insert.prepare(qs(insertSql(kLogTables[i])))) return errorText(insert.lastError());
  }
  auto& queue = statements->queue.emplace(db);
  if (!queue.prepare("INSERT INTO Outbox (TableName, RowId) VALUES (?, ?)")) return errorText(queue.lastError());
  statements_ = std::move(statements);
  return {};
}

std::string DatabaseLog::insert(const std::vector<DatabaseRow>& rows) {
  if (rows.empty()) return {};
  std::string error = open();
  if (!error.empty()) return error;
  bool transient = false;
  error = write(rows, transient);
  if (error.empty() || transient) return error;
  close();
  error = open();
  if (error.empty()) error = write(rows, transient);
  if (!error.empty()) close(); // the next attempt starts from the beginning
  return error;
}

std::string DatabaseLog::write(const std::vector<DatabaseRow>& rows, bool& transient) {
  QSqlDatabase db = QSqlDatabase::database(qs(connectionName_), false);
  QSqlQuery control(db);
  // The write lock is taken at the start, so a lock held elsewhere fails the batch before any row.
  if (!control.exec("BEGIN IMMEDIATE")) {
    transient = isTransient(control.lastError());
    return errorText(control.lastError());
  }
  std::optional<QSqlError> failure;
  for (const DatabaseRow& r : rows) {
    QSqlQuery& insert = *statements_->insert[static_cast<std::size_t>(r.table)];
    insert.addBindValue(r.loggedAt.empty() ? QVariant() : QVariant(qs(r.loggedAt)));
    if (hasSerial(r.table)) insert.addBindValue(QString::fromStdString(r.row.serial));
    for (const auto& value : r.row.values) insert.addBindValue(integerValue(value));
    if (!hasSerial(r.table)) insert.addBindValue(r.row.address.empty() ? QVariant() : integerValue(r.row.address));
    const bool inserted = insert.exec();
    if (!inserted) failure = insert.lastError();
    if (inserted && r.forServer) {
      QSqlQuery& queue = *statements_->queue;
      queue.addBindValue(qs(tableName(r.table)));
      queue.addBindValue(insert.lastInsertId());
      if (!queue.exec()) failure = queue.lastError();
      queue.finish();
    }
    insert.finish();
    if (failure) break;
  }
  if (!failure && !control.exec("COMMIT")) failure = control.lastError();
  if (!failure) return {};
  control.exec("ROLLBACK");
  transient = isTransient(*failure);
  return errorText(*failure);
}

} // namespace bms::recordlog
