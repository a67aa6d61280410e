/*
 * Reads one module's records back from the three log tables of the database as one time-ordered
 * UNION ALL query, through a Qt Sql connection opened on first use. Opening checks whether
 * NoModule has the Address column; without it, NoModule is left out of both the SQL and its bound
 * values. read() and readFirstRows() open first, and any query error closes the connection so the
 * next call starts fresh.
 */
#include "recordlog/history_reader.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

#include "recordlog/database_log.h"
#include "recordlog/sql_text.h"

namespace bms::recordlog {

namespace {

// The counter gives each reader its own Qt Sql connection name, so several readers and the record
// log can be open together.
std::string newConnectionName() {
  static std::atomic<unsigned> next{0};
  return "bms-history-" + std::to_string(next++);
}

// Beyond every record time: the open end of a range. A full date and time, because RecordTime has
// numeric affinity: a bound that reads as a number ("9999") would be compared as one, and every text
// is greater than any number.
constexpr std::string_view kLatest = "9999-12-31 23:59:59";

} // namespace

// Each table gives one SELECT with three placeholders (module key, from, to), so there are 9 with
// NoModule and 6 without. Source holds the table's enum value, and ORDER BY 2 sorts the whole
// union by RecordTime.
std::string historySql(bool withNoModule) {
  std::string sql;
  for (const auto table : kLogTables) {
    if (!hasSerial(table) && !withNoModule) continue;
    if (!sql.empty()) sql += " UNION ALL ";
    sql += "SELECT " + std::to_string(static_cast<int>(table)) + " AS Source, " + std::string(log_column::kRecordTime);
    for (const auto name : log_column::kValues) sql += ", " + std::string(name);
    sql += " FROM " + std::string(tableName(table)) + " WHERE " +
           std::string(hasSerial(table) ? log_column::kSerial : log_column::kAddress) + " = ? AND " +
           std::string(log_column::kRecordTime) + " >= ? AND " + std::string(log_column::kRecordTime) + " <= ?";
  }
  return sql + " ORDER BY 2";
}

HistoryReader::HistoryReader(std::filesystem::path databaseFile)
    : file_(std::move(databaseFile)), connectionName_(newConnectionName()) {}

HistoryReader::~HistoryReader() { close(); }

void HistoryReader::close() {
  // Cleared first, so the next read reopens even when no connection was registered.
  open_ = false;
  if (!QSqlDatabase::contains(qs(connectionName_))) return;
  {
    QSqlDatabase db = QSqlDatabase::database(qs(connectionName_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(qs(connectionName_));
}

std::string HistoryReader::open() {
  if (open_) return {};
  if (!QSqlDatabase::isDriverAvailable("QSQLITE")) return "the SQLite driver of Qt Sql is not installed";
  std::error_code ec;
  // Checked first because SQLite would otherwise create an empty file at a missing path.
  if (!std::filesystem::is_regular_file(file_, ec)) return "no database " + file_.string();
  std::string error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", qs(connectionName_));
    db.setDatabaseName(QString::fromStdString(file_.string()));
    db.setConnectOptions(qs("QSQLITE_BUSY_TIMEOUT=" + std::to_string(DatabaseLog::kBusyTimeoutMs)));
    if (!db.open()) error = errorText(db.lastError());
  }
  if (error.empty()) {
    // The record log makes them when it opens the file; a file it has not opened since gets them here.
    std::string ignored;
    // Failure is ignored because a read-only or locked file can still be read. readColumns then
    // tells whether NoModule can be filtered by Address.
    ensureHistoryIndexes(connectionName_, ignored);
    error = readColumns();
  }
  if (!error.empty()) {
    close();
    return error;
  }
  open_ = true;
  return {};
}

std::string HistoryReader::readColumns() {
  QSqlQuery q(QSqlDatabase::database(qs(connectionName_), false));
  if (!q.exec(qs("PRAGMA table_info(" + std::string(tableName(LogTable::NoModule)) + ")")))
    return errorText(q.lastError());
  noModuleAddress_ = false;
  bool anyColumn = false;
  while (q.next()) {
    anyColumn = true;
    noModuleAddress_ = noModuleAddress_ || q.value(1).toString() == qs(log_column::kAddress);
  }
  return anyColumn ? std::string() : "no record tables in " + file_.string();
}

std::string HistoryReader::read(const HistoryQuery& request, const std::function<bool(const HistoryRow&)>& row) {
  if (std::string error = open(); !error.empty()) return error;
  std::string error = query(request, row);
  if (!error.empty()) close(); // the next read starts on a fresh connection
  return error;
}

std::string HistoryReader::readFirstRows(int address, const std::vector<std::pair<std::string, std::string>>& ranges,
                                         const std::function<bool(const HistoryRow&)>& row) {
  if (std::string error = open(); !error.empty()) return error;
  std::string error;
  {
    // Prepared once, run once a range.
    QSqlQuery q(QSqlDatabase::database(qs(connectionName_), false));
    q.setForwardOnly(true);
    // LIMIT 1 applies to the whole ordered union, so each range yields only its earliest row
    // across all tables.
    if (!q.prepare(qs(historySql(noModuleAddress_) + " LIMIT 1"))) error = errorText(q.lastError());
    HistoryRow r;
    for (std::size_t i = 0; error.empty() && i < ranges.size(); ++i) {
      bindHistoryValues(q, address, ranges[i].first, ranges[i].second);
      if (!q.exec()) {
        error = errorText(q.lastError());
      } else if (q.next()) {
        takeRow(q, r);
        // A false return from the callback stops the remaining ranges without an error.
        if (!row(r)) break;
      }
      // Releases the result so the same prepared query can run again with the next range's values.
      q.finish();
    }
  }
  if (!error.empty()) close();
  return error;
}

void HistoryReader::bindHistoryValues(QSqlQuery& q, int address, const std::string& from, const std::string& to) const {
  // SerialNO is a text column, so address 12 is bound as "12". Address is an integer column, so it
  // is bound as a number.
  const QString serial = QString::number(address);
  const QString first = qs(from);
  const QString last = qs(to.empty() ? kLatest : to);
  int at = 0;
  for (const auto table : kLogTables) {
    // Skipped exactly as in historySql, so the positions line up with its placeholders.
    if (!hasSerial(table) && !noModuleAddress_) continue;
    q.bindValue(at++, hasSerial(table) ? QVariant(serial) : QVariant(address));
    q.bindValue(at++, first);
    q.bindValue(at++, last);
  }
}

void HistoryReader::takeRow(const QSqlQuery& q, HistoryRow& r) {
  // Column 0 is Source, column 1 is RecordTime, and the values start at column 2.
  r.table = static_cast<LogTable>(q.value(0).toInt());
  r.recordTime = q.value(1).toString().toStdString();
  for (std::size_t i = 0; i < r.values.size(); ++i) r.values[i] = q.value(static_cast<int>(i) + 2).toLongLong();
}

std::string HistoryReader::query(const HistoryQuery& request, const std::function<bool(const HistoryRow&)>& row) {
  QSqlQuery q(QSqlDatabase::database(qs(connectionName_), false));
  q.setForwardOnly(true);
  if (!q.prepare(qs(historySql(noModuleAddress_)))) return errorText(q.lastError());
  bindHistoryValues(q, request.address, request.from, request.to);
  if (!q.exec()) return errorText(q.lastError());
  HistoryRow r;
  while (q.next()) {
    takeRow(q, r);
    if (!row(r)) return {};
  }
  // next() also returns false on an error, so lastError tells a failed read from the end of the
  // rows.
  return q.lastError().isValid() ? errorText(q.lastError()) : std::string();
}

} // namespace bms::recordlog
