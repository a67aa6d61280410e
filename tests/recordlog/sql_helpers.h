/*
 * Gives a test its own Qt Sql connection, under a name no other connection has, to read back what
 * the logs wrote or to hold a lock of its own. The constructor registers and opens the connection,
 * the queries look it up by that name, and the destructor closes it and removes the name. A move
 * hands the name over and leaves the source's name empty.
 */
#pragma once
// A Qt Sql connection of the test's own, to look at what the logs wrote.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bms::test {

using SqlRows = std::vector<std::vector<QVariant>>;

class TestConnection {
public:
  TestConnection(const QString& driver, const std::function<void(QSqlDatabase&)>& setup) {
    // The counter is shared by every instance, so two connections to the same file still get
    // distinct names.
    static std::atomic<int> next{0};
    name_ = QString("bms-test-%1").arg(next++);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
    setup(db);
    open_ = db.open();
    if (!open_) error_ = db.lastError().text().toStdString();
  }
  static TestConnection sqlite(const std::filesystem::path& file) {
    return TestConnection("QSQLITE", [&](QSqlDatabase& db) { db.setDatabaseName(QString::fromStdString(file.string())); });
  }
  ~TestConnection() {
    if (name_.isEmpty()) return;
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  TestConnection(TestConnection&& other) noexcept
      : name_(std::exchange(other.name_, QString())), open_(other.open_), error_(std::move(other.error_)) {}
  TestConnection(const TestConnection&) = delete;
  TestConnection& operator=(const TestConnection&) = delete;

  bool open() const { return open_; }
  const std::string& error() const { return error_; }

  // Every row of the query's result; an empty result and `lastError` set when it fails.
  SqlRows rows(const QString& sql) {
    SqlRows result;
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(sql)) {
      lastError = q.lastError().text().toStdString();
      return result;
    }
    while (q.next()) {
      auto& row = result.emplace_back();
      for (int i = 0; i < q.record().count(); ++i) row.push_back(q.value(i));
    }
    return result;
  }
  QVariant scalar(const QString& sql) {
    const auto r = rows(sql);
    // Only the first cell of the first row counts; a null QVariant when there is none.
    return r.empty() || r[0].empty() ? QVariant() : r[0][0];
  }
  bool exec(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (q.exec(sql)) return true;
    lastError = q.lastError().text().toStdString();
    return false;
  }

  // Set by rows and exec when a query fails, and never cleared when a later one succeeds.
  std::string lastError;

private:
  QString name_;
  bool open_ = false;
  std::string error_;
};

} // namespace bms::test
