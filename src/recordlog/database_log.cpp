#include "recordlog/database_log.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "recordlog/sql_text.h"

namespace bms::recordlog {

namespace {

// SQLite's busy (5), locked (6) and full (13) results, extended codes included: the database is
// fine, it cannot take the row now.
bool isTransient(int code) {
  code &= 0xFF;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_FULL;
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

// One statement of the writer's, prepared once on the connection and run again and again.
class Statement {
public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(statement_); }

  // Empty when prepared, else SQLite's reason.
  std::string prepare(sqlite3* db, const std::string& sql) {
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                      &statement_, nullptr);
    return rc == SQLITE_OK ? std::string() : std::string(sqlite3_errmsg(db));
  }

  // Bound texts are not copied: they must live until run() has returned, and every run binds anew.
  void bindText(int index, std::string_view text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void bindNull(int index) { sqlite3_bind_null(statement_, index); }
  void bindInteger(int index, sqlite3_int64 value) { sqlite3_bind_int64(statement_, index, value); }
  // The value texts are decimal integers, bound as integers so the columns hold numbers; a text that
  // is not a whole number is bound as it is.
  void bindValue(int index, std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && ptr == end && !text.empty())
      sqlite3_bind_int64(statement_, index, value);
    else
      bindText(index, text);
  }

  // Steps the statement to its end and makes it ready for the next run; SQLite's result code.
  int run() {
    int rc = sqlite3_step(statement_);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

private:
  sqlite3_stmt* statement_ = nullptr;
};

// The SQLite connection under a Qt Sql connection: the statements of every row go to SQLite
// directly, as Qt Sql's binding of values costs more than the insert itself. (Debian's QSQLITE
// driver uses the system's libsqlite3, the library linked here.)
sqlite3* sqliteHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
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
  sqlite3* db = nullptr; // owned by the Qt Sql connection
  std::array<Statement, 3> insert;
  Statement queue;
  Statement begin;
  Statement commit;
  Statement rollback;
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
  statements->db = sqliteHandle(db);
  if (!statements->db) return "the SQLite driver of Qt Sql gives no SQLite connection";
  for (std::size_t i = 0; i < kLogTables.size(); ++i)
    if (error = statements->insert[i].prepare(statements->db, insertSql(kLogTables[i])); !error.empty()) return error;
  const std::pair<Statement*, const char*> others[] = {
      {&statements->queue, "INSERT INTO Outbox (TableName, RowId) VALUES (?, ?)"},
      {&statements->begin, "BEGIN IMMEDIATE"},
      {&statements->commit, "COMMIT"},
      {&statements->rollback, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : others)
    if (error = statement->prepare(statements->db, sql); !error.empty()) return error;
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
  Statements& st = *statements_;
  // The write lock is taken at the start, so a lock held elsewhere fails the batch before any row.
  int rc = st.begin.run();
  for (auto r = rows.begin(); rc == SQLITE_OK && r != rows.end(); ++r) {
    Statement& insert = st.insert[static_cast<std::size_t>(r->table)];
    int index = 1;
    if (r->loggedAt.empty())
      insert.bindNull(index++);
    else
      insert.bindText(index++, r->loggedAt);
    if (hasSerial(r->table)) insert.bindText(index++, r->row.serial);
    for (const auto& value : r->row.values) insert.bindValue(index++, value);
    if (!hasSerial(r->table)) {
      if (r->row.address.empty())
        insert.bindNull(index);
      else
        insert.bindValue(index, r->row.address);
    }
    rc = insert.run();
    if (rc == SQLITE_OK && r->forServer) {
      st.queue.bindText(1, tableName(r->table));
      st.queue.bindInteger(2, sqlite3_last_insert_rowid(st.db));
      rc = st.queue.run();
    }
  }
  if (rc == SQLITE_OK) rc = st.commit.run();
  if (rc == SQLITE_OK) return {};
  std::string error = sqlite3_errmsg(st.db);
  if (error.empty()) error = "unknown database error";
  // A failed BEGIN left no transaction open; anything else is undone whole.
  if (!sqlite3_get_autocommit(st.db)) st.rollback.run();
  transient = isTransient(rc);
  return error;
}

} // namespace bms::recordlog
