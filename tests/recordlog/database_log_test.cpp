/*
 * Tests the SQLite side of the record logs, both DatabaseLog alone and RecordLog with its CSV
 * files beside it. Each test writes into a fresh DataAccess folder and then opens a second
 * connection to Data.db to check the columns, the value types, the Outbox rows and the row order.
 * Some tests make the logger's writes fail on purpose: one holds an exclusive transaction on that
 * second connection, another puts a folder where Data.db should be. Failures and recoveries show
 * on the status line and in the information log, both tied to the fixed clock.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "link/colour.h"
#include "link/info_log.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "recordlog/csv_log.h"
#include "recordlog/database_log.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"
#include "recordlog/record_log.h"

namespace bms::recordlog {
namespace {

// The page's time text, which goes into the CSV lines; RecordLog rows get the database's own
// insertion time instead.
constexpr const char* kTime = "2026-12-13 09-05-07";

// The logs as the window has them: a status line and an information log beside the DataAccess folder.
class DatabaseLogTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so the clock, files and status exist before the
  // information log that takes them.
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  link::LogFiles files{{}, clock};
  link::InfoLog info{clock, files, status};
  std::filesystem::path dataAccess = dir.path() / "DataAccess";

  // Every test writes into this folder, so it must exist before the logs are built.
  void SetUp() override { std::filesystem::create_directories(dataAccess); }

  // Copies the text of each information-log line so tests can count the messages and search them.
  std::vector<std::string> infoLines() const {
    std::vector<std::string> lines;
    for (const auto& line : info.pane().lines()) lines.push_back(line.text);
    return lines;
  }
};

QString columnsOf(test::TestConnection& db, std::string_view table) {
  QStringList names;
  for (const auto& row : db.rows(QString("PRAGMA table_info(%1)").arg(QString::fromUtf8(table.data(), table.size()))))
    names << row[1].toString() + " " + row[2].toString();
  return names.join(",");
}

TEST_F(DatabaseLogTest, CreatesTheThreeTablesInWalMode) {
  DatabaseLog log(dataAccess);
  // open() returns an empty text on success and the error text otherwise.
  ASSERT_EQ(log.open(), "");
  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(db.open()) << db.error();

  const QString values = "PACK INTEGER,BATT INTEGER,V1 INTEGER,V2 INTEGER,V3 INTEGER,V4 INTEGER,V5 INTEGER,"
                         "V6 INTEGER,V7 INTEGER,V8 INTEGER,V9 INTEGER,V10 INTEGER,V11 INTEGER,V12 INTEGER,"
                         "V13 INTEGER,V14 INTEGER,V15 INTEGER,V16 INTEGER,I INTEGER,T1 INTEGER,T2 INTEGER,"
                         "T3 INTEGER,T4 INTEGER,T5 INTEGER,T6 INTEGER,T7 INTEGER,T8 INTEGER,Others INTEGER,"
                         "Alarm INTEGER,Protection INTEGER,Fail INTEGER,Balance INTEGER,BattState INTEGER,"
                         "SOC INTEGER,SOCHealth INTEGER,DiscTimes INTEGER,TotalDiscSOC INTEGER";
  // NoModule carries Address as its last column, while the two module tables carry SerialNO right
  // after RecordTime.
  EXPECT_EQ(columnsOf(db, "NoModule"), "RecordTime DATETIME," + values + ",Address INTEGER");
  EXPECT_EQ(columnsOf(db, "SingleModule"), "RecordTime DATETIME,SerialNO TEXT," + values);
  EXPECT_EQ(columnsOf(db, "MoreModule"), "RecordTime DATETIME,SerialNO TEXT," + values);
  EXPECT_EQ(db.scalar("PRAGMA journal_mode").toString(), "wal");
}

TEST_F(DatabaseLogTest, RowsEqualTheCsvLinesFieldForField) {
  RecordLog log(dataAccess, clock, status, &info);
  log.openDatabase();
  const auto extreme = test::extremeRecord();
  // Alternates the example and extreme records, so each table gets one of each in its two rows.
  for (int i = 0; i < 2; ++i) {
    log.logNoModule(i ? extreme : test::exampleRecord(), kTime);
    log.logSingleModule(i ? test::exampleRecord() : extreme, kTime, "12");
    log.logMoreModule(kTime, i ? "7" : "63", valueTexts(i ? extreme : test::exampleRecord()));
  }
  ASSERT_TRUE(log.flush());
  // A hidden status line means no failure was reported.
  EXPECT_FALSE(status.visible()) << status.text();

  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(db.open()) << db.error();
  const QRegularExpression localTime("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
  for (const auto table : kLogTables) {
    SCOPED_TRACE(std::string(tableName(table)));
    const auto lines = test::crLfLines(test::readFile(dataAccess / csvFileName(table)));
    const auto rows = db.rows(QString("SELECT %1 FROM %2 ORDER BY rowid")
                                  .arg(QString::fromStdString(joinedColumns(table, true)),
                                       QString::fromUtf8(tableName(table).data())));
    // One header line plus two data lines per CSV file.
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(rows.size(), 2u) << db.lastError;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // r + 1 skips the header line.
      const auto fields = test::csvFields(lines[r + 1]);
      ASSERT_EQ(fields.size(), rows[r].size());
      // RecordTime: the CSV has the page's time text, the database its own local time of insertion.
      const QString stored = rows[r][0].toString();
      EXPECT_TRUE(localTime.match(stored).hasMatch()) << stored.toStdString();
      const auto inserted = QDateTime::fromString(stored, "yyyy-MM-dd HH:mm:ss");
      // The database stamps the wall clock, not the fixed clock, so the time is checked against
      // now with a 5-second margin.
      EXPECT_LE(std::abs(inserted.secsTo(QDateTime::currentDateTime())), 5) << stored.toStdString();
      for (std::size_t f = 1; f < fields.size(); ++f)
        EXPECT_EQ(rows[r][f].toString().toStdString(), fields[f]) << "row " << r << " field " << f;
    }
  }
  // The values are stored as integers, the serial number as text.
  EXPECT_EQ(db.scalar("SELECT typeof(PACK) || typeof(SOCHealth) || typeof(SerialNO) FROM MoreModule LIMIT 1").toString(),
            "integerintegertext");
  // The i = 1 MoreModule row carries the extreme record, whose retention of 4294967295 must come
  // back whole rather than as a negative 32-bit value.
  EXPECT_EQ(db.scalar("SELECT SOCHealth FROM MoreModule WHERE SerialNO = '7'").toLongLong(), 4294967295LL);
}

TEST_F(DatabaseLogTest, SerialTextWithQuotesAndSemicolonsIsStoredVerbatim) {
  // Quotes, a semicolon and SQL keywords in the serial must be read back byte for byte.
  const std::string serial = R"(O'Brien"; DROP TABLE SingleModule; --')";
  RecordLog log(dataAccess, clock, status, &info);
  log.openDatabase();
  log.logSingleModule(test::exampleRecord(), kTime, serial);
  log.logSingleModule(test::exampleRecord(), kTime, "');DELETE FROM SingleModule;--");
  ASSERT_TRUE(log.flush());

  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(db.open()) << db.error();
  const auto rows = db.rows("SELECT SerialNO FROM SingleModule ORDER BY rowid");
  ASSERT_EQ(rows.size(), 2u) << db.lastError;
  EXPECT_EQ(rows[0][0].toString().toStdString(), serial);
  EXPECT_EQ(rows[1][0].toString().toStdString(), "');DELETE FROM SingleModule;--");
}

TEST_F(DatabaseLogTest, BrokenDatabaseNeverStopsTheCsvAndItsRowsWaitUntilItIsRepaired) {
  // A folder where the database file should be: SQLite cannot open it, whoever runs the test.
  std::filesystem::create_directories(dataAccess / "Data.db");
  RecordLog log(dataAccess, clock, status, &info);
  log.openDatabase();
  // With nothing queued, flush succeeds even though the open failed.
  EXPECT_TRUE(log.flush(300)); // nothing queued yet: the failed open is all
  // The failed open is told once.
  ASSERT_EQ(infoLines().size(), 1u);
  EXPECT_EQ(status.colour(), link::colour::kFailure);
  EXPECT_NE(status.text().find("Fail to write database Data.db: "), std::string::npos) << status.text();

  for (int i = 1; i <= 4; ++i) log.logMoreModule(kTime, std::to_string(i), valueTexts(test::exampleRecord()));
  // The four rows stay queued, so flush reports they were not written.
  EXPECT_FALSE(log.flush(300));
  EXPECT_EQ(infoLines().size(), 1u); // told once
  // Every record reached its CSV file meanwhile.
  EXPECT_EQ(test::crLfLines(test::readFile(dataAccess / "MoreModule.csv")).size(), 5u);
  EXPECT_EQ(log.unwritten().databaseRows, 4u);

  // Repaired: the rows kept go in, in order, and the information log says so once.
  std::filesystem::remove(dataAccess / "Data.db");
  log.logMoreModule(kTime, "5", valueTexts(test::exampleRecord()));
  ASSERT_TRUE(log.flush());
  ASSERT_EQ(infoLines().size(), 2u);
  // The 4 kept rows plus the new one make 5, written in their logged order (serials 1 to 5).
  EXPECT_NE(infoLines()[1].find("written again: 5 rows kept meanwhile were written late, 0 dropped"), std::string::npos)
      << infoLines()[1];
  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  const auto rows = db.rows("SELECT SerialNO FROM MoreModule ORDER BY rowid");
  ASSERT_EQ(rows.size(), 5u) << db.lastError;
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0].toString().toStdString(), std::to_string(i + 1));
  // After recovery, close leaves nothing unwritten.
  EXPECT_FALSE(log.close().any());
}

TEST_F(DatabaseLogTest, OneConnectionSurvivesATableDroppedByAnotherProgram) {
  DatabaseLog log(dataAccess);
  ASSERT_EQ(log.insert(LogTable::NoModule, logRow(test::exampleRecord(), kTime)), "");
  {
    auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
    ASSERT_TRUE(db.exec("DROP TABLE NoModule")) << db.lastError;
  }
  // Another program dropped the table; the same DatabaseLog still inserts, and the count of 1
  // shows the table was recreated.
  EXPECT_EQ(log.insert(LogTable::NoModule, logRow(test::exampleRecord(), kTime)), "");
  EXPECT_TRUE(log.isOpen());
  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM NoModule").toInt(), 1);
}

TEST_F(DatabaseLogTest, ABatchGoesInWholeOrNotAtAll) {
  DatabaseLog log(dataAccess);
  std::vector<DatabaseRow> batch;
  for (int i = 0; i < 3; ++i)
    batch.push_back({LogTable::MoreModule, logRow(test::exampleRecord(), kTime, std::to_string(i)), true, {}});
  ASSERT_EQ(log.insert(batch), "");
  auto other = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE")) << other.lastError;
  // The other connection's exclusive lock makes the whole batch fail with an error text.
  EXPECT_NE(log.insert(batch), "");
  ASSERT_TRUE(other.exec("ROLLBACK")) << other.lastError;
  // After the rollback the counts are still 3 and 3, so the failed batch left no partial rows.
  EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM MoreModule").toInt(), 3);
  EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM Outbox").toInt(), 3);
  ASSERT_EQ(log.insert(batch), "");
  // The retry adds three more rows; six distinct RowIds show each Outbox entry names its own row.
  EXPECT_EQ(other.scalar("SELECT COUNT(*) || '/' || COUNT(DISTINCT RowId) FROM Outbox").toString(), "6/6");
}

// Whole numbers go in as integers, other texts as they are; an empty address is no address;
// a row for the server is named in the outbox by its own rowid.
TEST_F(DatabaseLogTest, EachValueIsStoredAsANumberOnlyWhenItIsAWholeNumber) {
  struct Case {
    const char* value;
    const char* type;
    const char* stored;
  };
  // Only whole numbers such as -1500, 4294967295 and 0 go in as integers; "12a", the empty text
  // and "--" stay text.
  const Case cases[] = {
      {"-1500", "integer", "-1500"}, {"4294967295", "integer", "4294967295"}, {"0", "integer", "0"},
      {"12a", "text", "12a"},        {"", "text", ""},                        {"--", "text", "--"},
  };
  DatabaseLog log(dataAccess);
  std::vector<DatabaseRow> rows;
  for (const auto& c : cases) {
    LogRow row = logRow(test::exampleRecord(), kTime);
    // Index 1 of the values is BATT, the column after PACK.
    row.values[1] = c.value;                // BATT
    row.address = rows.empty() ? "" : "7";  // the first row has no address
    // The given time "2026-12-13 09:05:07" is stored as RecordTime as it stands.
    rows.push_back({LogTable::NoModule, row, true, "2026-12-13 09:05:07"});
  }
  // False: not for the server, so no Outbox entry; with no time given, the database stamps the row
  // itself.
  rows.push_back({LogTable::MoreModule, logRow(test::exampleRecord(), kTime, "5"), false, {}});
  ASSERT_EQ(log.insert(rows), "");

  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  const auto stored = db.rows("SELECT typeof(BATT), BATT, typeof(Address), RecordTime, rowid FROM NoModule ORDER BY rowid");
  ASSERT_EQ(stored.size(), std::size(cases)) << db.lastError;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(cases[i].value);
    EXPECT_EQ(stored[i][0].toString().toStdString(), cases[i].type);
    EXPECT_EQ(stored[i][1].toString().toStdString(), cases[i].stored);
    // The first row's empty address is stored as NULL.
    EXPECT_EQ(stored[i][2].toString().toStdString(), i == 0 ? "null" : "integer");
    EXPECT_EQ(stored[i][3].toString().toStdString(), "2026-12-13 09:05:07");
  }
  const auto queued = db.rows("SELECT TableName, RowId FROM Outbox ORDER BY Id");
  ASSERT_EQ(queued.size(), std::size(cases)) << "the MoreModule row is not for the server";
  for (std::size_t i = 0; i < queued.size(); ++i) {
    EXPECT_EQ(queued[i][0].toString(), "NoModule");
    // Each Outbox entry names the rowid of its NoModule row, in the same order.
    EXPECT_EQ(queued[i][1].toLongLong(), stored[i][4].toLongLong());
  }
  // No given time: the database's own local time of insertion.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                  .match(db.scalar("SELECT RecordTime FROM MoreModule").toString())
                  .hasMatch());
}

TEST_F(DatabaseLogTest, CloseWritesWhatIsQueuedAndSaysWhatCouldNotBe) {
  RecordLog log(dataAccess, clock, status, &info);
  log.openDatabase();
  // The flush comes before the other connection takes its exclusive lock.
  ASSERT_TRUE(log.flush());
  auto other = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE")) << other.lastError;
  for (int i = 0; i < 3; ++i) log.logNoModule(test::exampleRecord(), kTime);

  // The exclusive lock is still held, so none of the three queued rows can go in within the
  // close's limit.
  const RecordLog::Unwritten unwritten = log.close(300);
  EXPECT_EQ(unwritten.csvLines, 0u);
  EXPECT_EQ(unwritten.databaseRows, 3u);
  // The status text carries a four-space indent, as the status line shows it.
  EXPECT_EQ(status.text(), "    Records not written at close: Data.db 3 rows.");
  EXPECT_EQ(status.colour(), link::colour::kFailure);
  EXPECT_NE(info.pane().text().find("Records not written at close: Data.db 3 rows."), std::string::npos);
  // The CSV still holds its header and all three records.
  EXPECT_EQ(test::crLfLines(test::readFile(dataAccess / "NoModule.csv")).size(), 4u);
}

} // namespace
} // namespace bms::recordlog
