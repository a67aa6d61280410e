/*
 * Reads how a Data.db's forwarding stands, through a short-lived read-only Qt SQLite connection of
 * its own that gets a unique name and is removed afterwards. readForwardStatus checks the file and
 * the driver, opens the connection and passes it to readStatus. readStatus counts the unsent
 * outbox rows per log table, finds the record time of the oldest of them, and collects the
 * forwarder's keys from Meta. If any query fails, the result is nothing.
 */
#include "fleet/forward_status.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

#include "recordlog/database_log.h"
#include "recordlog/log_row.h"
#include "recordlog/sql_text.h"

namespace bms::fleet {

namespace {

// How long a read waits for a checkpoint or a writer that holds the file for a moment.
constexpr int kBusyTimeoutMs = 2'000;

bool readStatus(QSqlDatabase db, ForwardStatus& status, std::string& error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  auto run = [&](const QString& sql) {
    if (q.exec(sql)) return true;
    error = recordlog::errorText(q.lastError());
    return false;
  };
  // A file of a version before forwarding has no outbox: nothing waits.
  if (!run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('Outbox', 'Meta')") || !q.next())
    return false;
  // Both Outbox and Meta must exist. With only one of them, the read still succeeds and the status
  // stays empty.
  if (q.value(0).toInt() < 2) return true;

  if (!run("SELECT TableName, COUNT(*) FROM Outbox WHERE Sent = 0 GROUP BY TableName")) return false;
  // waiting[i] pairs with kLogTables[i]. A TableName that matches none of them is skipped.
  while (q.next())
    for (std::size_t i = 0; i < recordlog::kLogTables.size(); ++i)
      if (q.value(0).toString() == recordlog::qs(recordlog::tableName(recordlog::kLogTables[i])))
        status.waiting[i] = static_cast<std::size_t>(q.value(1).toLongLong());

  for (std::size_t i = 0; i < recordlog::kLogTables.size(); ++i) {
    if (status.waiting[i] == 0) continue;
    const QString table = recordlog::qs(recordlog::tableName(recordlog::kLogTables[i]));
    // Within each table, the oldest is the row of the lowest outbox Id, not the least record time.
    // Entries whose rows are gone from the table fall out of the join.
    if (!run(QString("SELECT t.%1 FROM Outbox o JOIN %2 t ON t.rowid = o.RowId WHERE o.Sent = 0 AND o.TableName = '%2' "
                     "ORDER BY o.Id LIMIT 1")
                 .arg(recordlog::qs(recordlog::log_column::kRecordTime), table)))
      return false;
    if (!q.next()) continue;
    const std::string time = q.value(0).toString().toStdString();
    // Times in the fixed "yyyy-MM-dd HH:mm:ss" form compare correctly as strings, so "09:05:00"
    // sorts before "10:00:00" on the same day.
    if (!status.oldestWaiting || time < *status.oldestWaiting) status.oldestWaiting = time;
  }
  if (status.oldestWaiting) {
    const QDateTime at = QDateTime::fromString(QString::fromStdString(*status.oldestWaiting), "yyyy-MM-dd HH:mm:ss");
    // A time that does not parse leaves the age empty. A record time ahead of the clock gives a
    // negative age.
    if (at.isValid()) status.oldestWaitingAgeS = at.secsTo(QDateTime::currentDateTime());
  }

  if (!run(QString("SELECT Key, Value FROM Meta WHERE Key IN ('%1', '%2', '%3', '%4', '%5')")
               .arg(recordlog::qs(recordlog::meta_key::kLastForward), recordlog::qs(recordlog::meta_key::kForwardFailureTime),
                    recordlog::qs(recordlog::meta_key::kForwardFailure), recordlog::qs(kMetaLink), recordlog::qs(kMetaLinkEncrypted))))
    return false;
  while (q.next()) {
    const QString key = q.value(0).toString();
    const std::string value = q.value(1).toString().toStdString();
    if (key == recordlog::qs(recordlog::meta_key::kLastForward)) status.lastForward = value;
    else if (key == recordlog::qs(recordlog::meta_key::kForwardFailureTime)) status.lastFailureTime = value;
    else if (key == recordlog::qs(recordlog::meta_key::kForwardFailure)) status.lastFailure = value;
    else if (key == recordlog::qs(kMetaLink)) status.link = value;
    else status.encrypted = value == "1";
  }
  return true;
}

} // namespace

std::optional<ForwardStatus> readForwardStatus(const std::filesystem::path& database, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(database, ec)) {
    error = "no database at " + database.string();
    return std::nullopt;
  }
  if (!QSqlDatabase::isDriverAvailable("QSQLITE")) {
    error = "the SQLite driver of Qt Sql is not installed";
    return std::nullopt;
  }
  // The atomic counter gives every call its own connection name, even when calls come from several
  // threads at once.
  static std::atomic<unsigned> next{0};
  const QString name = QString("bms-forward-status-%1").arg(next++);
  std::optional<ForwardStatus> status;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(QString::fromStdString(database.string()));
    // A read-only open never creates the file. The busy timeout lets a read wait up to
    // kBusyTimeoutMs for a writer or checkpoint.
    db.setConnectOptions(QString("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
      error = recordlog::errorText(db.lastError());
    } else {
      ForwardStatus read;
      if (readStatus(db, read, error)) status = read;
      db.close();
    }
  }
  // The handle above is scoped to the inner block so that it is destroyed first. Removing a name
  // while a handle still refers to it makes Qt warn that the connection is in use.
  QSqlDatabase::removeDatabase(name);
  return status;
}

} // namespace bms::fleet
