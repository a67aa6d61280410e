// bmsctl telemetry and poll with --data-dir log their records as the window does.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "support/silent_server.h"
#include "ui/pty_bus.h"
#include "support/temp_dir.h"
#include "fleet/database_forwarder.h"
#include "recordlog/log_row.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"

namespace bms::recordlog {
namespace {

struct CommandRun {
  int code;
  std::vector<QJsonObject> json;
  std::string err;
};

CommandRun bmsctl(std::vector<std::string> words) {
  std::ostringstream out, err;
  const int code = cli::run(words, out, err);
  CommandRun r{code, {}, err.str()};
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);)
    r.json.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  return r;
}

std::vector<std::string> dataLines(const std::filesystem::path& file) {
  auto lines = test::crLfLines(test::readFile(file));
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// The printed record, the CSV line and the database row of the same record carry the same values.
void expectSameRecord(const QJsonObject& printed, const std::string& csvLine, const std::vector<QVariant>& row,
                      LogTable table) {
  const auto fields = test::csvFields(csvLine);
  const std::size_t first = hasSerial(table) ? 2 : 1;
  ASSERT_EQ(fields.size(), first + 37) << csvLine;
  ASSERT_EQ(row.size(), fields.size());
  for (std::size_t i = 0; i < 37; ++i) {
    const QString key = QString::fromUtf8(log_column::kValues[i].data(), static_cast<qsizetype>(log_column::kValues[i].size()));
    EXPECT_EQ(std::to_string(printed[key].toInteger()), fields[first + i]) << key.toStdString();
    EXPECT_EQ(row[first + i].toString().toStdString(), fields[first + i]) << key.toStdString();
  }
  if (hasSerial(table)) {
    EXPECT_EQ(row[1].toString().toStdString(), fields[1]);
  }
}

std::vector<std::vector<QVariant>> tableRows(const std::filesystem::path& dataAccess, LogTable table) {
  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  return db.rows(QString("SELECT %1 FROM %2 ORDER BY rowid")
                     .arg(QString::fromStdString(joinedColumns(table, true)), QString::fromUtf8(tableName(table).data())));
}

TEST(BmsctlRecordLog, PollLogsEveryStoredRecordToMoreModule) {
  test::TempDir dir;
  const CommandRun run = bmsctl({"--port", "SIM", "--data-dir", dir.path().string(), "poll", "--modules", "2,5", "--period",
                          "0", "--count", "2"});
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(run.json.size(), 4u);

  const auto dataAccess = dir.path() / "DataAccess";
  const auto lines = dataLines(dataAccess / "MoreModule.csv");
  const auto rows = tableRows(dataAccess, LogTable::MoreModule);
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(rows.size(), 4u);
  const char* addresses[] = {"2", "5", "2", "5"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const auto fields = test::csvFields(lines[i]);
    EXPECT_EQ(fields[0], run.json[i]["RecordTime"].toString().toStdString());
    EXPECT_EQ(fields[1], addresses[i]);
    expectSameRecord(run.json[i], lines[i], rows[i], LogTable::MoreModule);
  }
  EXPECT_FALSE(std::filesystem::exists(dataAccess / "NoModule.csv"));
}

// Modules that answer the poll with 0x83 (no serial number) answered: each request says so, one line
// on stderr says why nothing is stored, and their NoModule rows name the module that answered.
TEST(BmsctlRecordLog, AnswersWithoutTheSerialNumberAreToldAndLoggedWithTheirAddress) {
  ui::test::PtyBus bus(sim::Bus::defaultModules({2, 5})); // answering 0x83
  test::TempDir dir;
  const CommandRun run = bmsctl({"--port", bus.path(), "--baud", "115200", "--data-dir", dir.path().string(), "poll",
                                 "--modules", "2,5", "--period", "0", "--count", "2"});
  EXPECT_EQ(run.code, 1) << run.err;
  ASSERT_EQ(run.json.size(), 4u);
  const int addresses[] = {2, 5, 2, 5};
  for (std::size_t i = 0; i < run.json.size(); ++i)
    EXPECT_EQ(run.json[i], (QJsonObject{{"address", addresses[i]}, {"lost", true}, {"answer", "0x83"}})) << i;
  const std::string note = "bmsctl: module 2 answered the live query with 0x83, without its serial number: parallel "
                           "polling stores only answers with the serial number (0x92)";
  EXPECT_EQ(run.err.rfind(note, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("0x83", note.size()), std::string::npos) << "said once: " << run.err;

  const auto dataAccess = dir.path() / "DataAccess";
  EXPECT_EQ(dataLines(dataAccess / "NoModule.csv").size(), 4u);
  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  const auto rows = db.rows("SELECT Address FROM NoModule ORDER BY rowid");
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0].toInt(), addresses[i]) << i;
  EXPECT_FALSE(std::filesystem::exists(dataAccess / "MoreModule.csv"));
}

TEST(BmsctlRecordLog, TelemetryLogsTheAnswerAsTheSingleModuleQueryDoes) {
  test::TempDir dir;
  const CommandRun run = bmsctl({"--port", "SIM", "--addr", "3", "--data-dir", dir.path().string(), "telemetry"});
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(run.json.size(), 1u);
  const auto dataAccess = dir.path() / "DataAccess";
  const auto lines = dataLines(dataAccess / "SingleModule.csv");
  const auto rows = tableRows(dataAccess, LogTable::SingleModule);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(rows.size(), 1u);
  // The module number asked is the serial text, as the window writes the text of TSBS_SeqNum.
  EXPECT_EQ(test::csvFields(lines[0])[1], "3");
  expectSameRecord(run.json[0], lines[0], rows[0], LogTable::SingleModule);
}

TEST(BmsctlRecordLog, WithoutDataDirNothingIsWritten) {
  test::TempDir dir;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const CommandRun run = bmsctl({"--port", "SIM", "poll", "--modules", "1", "--period", "0", "--count", "1"});
  std::filesystem::current_path(before);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BmsctlRecordLog, UnwritableDataFolderIsReportedAndEndsWithExitCode3) {
  test::TempDir dir;
  // DataAccess is a plain file: neither the CSV file nor the database can be made.
  test::writeFile(dir.path() / "DataAccess", "not a folder");
  const CommandRun run = bmsctl({"--port", "SIM", "--data-dir", dir.path().string(), "poll", "--modules", "1", "--period",
                          "0", "--count", "2"});
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_EQ(run.json.size(), 2u); // polling went on
  EXPECT_NE(run.err.find("bmsctl: Fail to build record file!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("bmsctl: Fail to write database Data.db"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("bmsctl: 2 records polled; 2 CSV lines and 2 database rows not written"), std::string::npos)
      << run.err;
}

// --duration ends polling without a count; every record polled is logged.
TEST(BmsctlRecordLog, PollForADurationEndsByItself) {
  test::TempDir dir;
  const CommandRun run = bmsctl({"--port", "SIM", "--data-dir", dir.path().string(), "poll", "--modules", "1-2",
                                 "--period", "0", "--duration", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(run.json.empty());
  EXPECT_EQ(dataLines(dir.path() / "DataAccess" / "MoreModule.csv").size(), run.json.size());
  EXPECT_EQ(tableRows(dir.path() / "DataAccess", LogTable::MoreModule).size(), run.json.size());
}

// Rows a server refused stay in the outbox: poll says how many at its end, and forward-status shows
// them with the oldest record time and the failure; a folder without a database is an error.
TEST(BmsctlForwardStatus, ShowsTheRowsKeptForAServerThatRefuses) {
  test::TempDir dir;
  const std::string folder = dir.path().string();
  const CommandRun none = bmsctl({"forward-status", "--data-dir", folder});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("no database at"), std::string::npos) << none.err;

  // Port 1 of the loopback address: nothing listens there.
  test::writeFile(dir.path() / "ParaSeting.ini", "[Database]\r\nHost=127.0.0.1\r\nPort=1\r\nStation=bench 4\r\n");
  const CommandRun poll =
      bmsctl({"--port", "SIM", "--data-dir", folder, "poll", "--modules", "1-3", "--period", "0", "--count", "2"});
  ASSERT_EQ(poll.code, 0) << poll.err;
  const auto database = dir.path() / "DataAccess" / "Data.db";
  EXPECT_NE(poll.err.find("bmsctl: 6 rows still wait in the outbox of " + database.string()), std::string::npos)
      << poll.err;
  {
    // One more round that certainly failed, whatever the command's own rounds got to.
    std::atomic<bool> stop{false};
    fleet::ServerSettings refused;
    refused.host = "127.0.0.1";
    refused.port = 1;
    EXPECT_FALSE(fleet::DatabaseForwarder(database, refused, stop).forwardNow().ok);
  }

  const CommandRun status = bmsctl({"forward-status", "--data-dir", folder});
  ASSERT_EQ(status.code, 0) << status.err;
  ASSERT_EQ(status.json.size(), 1u);
  const QJsonObject o = status.json[0];
  EXPECT_EQ(o["server"].toString(), "127.0.0.1:1/");
  EXPECT_EQ(o["station"].toString(), "bench 4");
  EXPECT_EQ(o["waiting"].toObject(), (QJsonObject{{"NoModule", 0}, {"SingleModule", 0}, {"MoreModule", 6}}));
  EXPECT_EQ(o["waitingRows"].toInt(), 6);
  auto db = test::TestConnection::sqlite(database);
  EXPECT_EQ(o["oldestWaiting"].toString(), db.scalar("SELECT MIN(RecordTime) FROM MoreModule").toString());
  EXPECT_GE(o["oldestWaitingAgeSeconds"].toInt(-1), 0);
  EXPECT_TRUE(o["lastForward"].isNull());
  EXPECT_TRUE(o["failing"].toBool());
  EXPECT_FALSE(o["lastFailure"].toObject()["error"].toString().isEmpty());
  EXPECT_FALSE(o["lastFailure"].toObject()["time"].toString().isEmpty());
}

// A database server that accepts and never answers does not hold up the command: measured against
// the same poll without a server, with a wide margin.
TEST(BmsctlRecordLog, ASilentServerDoesNotHoldUpPoll) {
  test::SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  test::TempDir dir;
  test::writeFile(dir.path() / "ParaSeting.ini",
                  "[Database]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(silent.port()) + "\r\n");
  const std::vector<std::string> poll = {"--port", "SIM", "--data-dir", dir.path().string(), "poll", "--modules", "1-8",
                                         "--period", "0", "--count", "3"};
  const auto start = std::chrono::steady_clock::now();
  const CommandRun run = bmsctl(poll);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.json.size(), 24u);
  EXPECT_LT(ms, 1'500) << "poll with a silent server took " << ms << " ms";
  EXPECT_GE(silent.accepted(), 1) << "the server was never tried";
  // Every row waits in the outbox for the next run.
  auto db = test::TestConnection::sqlite(dir.path() / "DataAccess" / "Data.db");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Outbox WHERE Sent = 0").toInt(), 24);
  std::cout << "[ figures  ] poll of 24 records with a silent server: " << ms << " ms\n";
}

} // namespace
} // namespace bms::recordlog
