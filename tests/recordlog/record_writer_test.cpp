// The record writer's thread: lines and rows that cannot be written are kept in order and written
// when writing works again, exactly once, and the user hears of it once each way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "support/temp_dir.h"
#include "recordlog/bounded_queue.h"
#include "recordlog/csv_log.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"
#include "recordlog/record_writer.h"

namespace bms::recordlog {
namespace {

TEST(BoundedQueue, DropsTheOldestBeyondItsCapacityAndRestoresInFront) {
  BoundedQueue<int> q(3);
  for (int i = 1; i <= 5; ++i) q.push(i);
  EXPECT_EQ(q.dropped(), 2u);
  auto taken = q.take(2);
  EXPECT_EQ(taken, (std::vector<int>{3, 4}));
  q.push(6);
  q.push(7);
  // 3 and 4 go back in front of 5, 6, 7: the oldest, 3 and 4, make room again.
  q.restore(taken);
  EXPECT_EQ(q.dropped(), 4u);
  EXPECT_EQ(q.take(10), (std::vector<int>{5, 6, 7}));
  EXPECT_TRUE(q.empty());
}

std::string line(int n) {
  return csvLine(LogTable::MoreModule, logRow(test::exampleRecord(), "2026-12-13 09-05-07", std::to_string(n)));
}

// The data lines of a CSV file: the serial field of each.
std::vector<std::string> serials(const std::filesystem::path& file) {
  std::vector<std::string> out;
  const auto lines = test::crLfLines(test::readFile(file));
  for (std::size_t i = 1; i < lines.size(); ++i) out.push_back(test::csvFields(lines[i]).at(1));
  return out;
}

std::vector<std::string> numbers(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

class RecordWriterTest : public ::testing::Test {
protected:
  test::TempDir dir;
  std::filesystem::path dataAccess = dir.path() / "DataAccess";
  LogEventQueue events;
  RecordWriter writer{dataAccess, events};

  void log(int from, int to) {
    for (int i = from; i <= to; ++i) {
      writer.appendCsv(LogTable::MoreModule, line(i));
      writer.insertDatabase(LogTable::MoreModule, logRow(test::exampleRecord(), "t", std::to_string(i)), false);
    }
  }
  std::vector<std::string> databaseSerials() {
    auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
    std::vector<std::string> out;
    for (const auto& row : db.rows("SELECT SerialNO FROM MoreModule ORDER BY rowid"))
      out.push_back(row[0].toString().toStdString());
    return out;
  }
};

TEST_F(RecordWriterTest, WhatCouldNotBeWrittenIsKeptAndWrittenInOrderWhenWritingWorksAgain) {
  log(1, 5); // no DataAccess folder: neither the file nor the database can be made
  EXPECT_FALSE(writer.flush(300));
  EXPECT_EQ(writer.counts(LogSink::MoreModuleCsv).waiting, 5u);
  EXPECT_EQ(writer.counts(LogSink::Database).waiting, 5u);
  log(6, 8);

  std::filesystem::create_directories(dataAccess);
  log(9, 10);
  ASSERT_TRUE(writer.flush(5'000));
  EXPECT_EQ(serials(dataAccess / "MoreModule.csv"), numbers(1, 10));
  EXPECT_EQ(databaseSerials(), numbers(1, 10));
  for (const LogSink sink : {LogSink::MoreModuleCsv, LogSink::Database}) {
    const auto c = writer.counts(sink);
    EXPECT_EQ(c.written, 10u);
    EXPECT_EQ(c.notWritten(), 0u);
    EXPECT_FALSE(c.failing);
  }

  // One message each way per log, however many attempts failed.
  struct Expected {
    LogSink sink;
    bool failing;
    std::string text;
  };
  const Expected expected[] = {
      {LogSink::MoreModuleCsv, true, "Fail to build record file!"},
      {LogSink::Database, true, "Fail to write database Data.db: folder"},
      {LogSink::MoreModuleCsv, false,
       "MoreModule.csv is written again: 10 lines kept meanwhile were written late, 0 dropped."},
      {LogSink::Database, false, "is written again: 10 rows kept meanwhile were written late, 0 dropped."},
  };
  // Failures first, then recoveries; the files and the database recover each in its own time.
  auto got = events.takeAll();
  std::stable_sort(got.begin(), got.end(), [](const LogEvent& a, const LogEvent& b) {
    return std::pair(!a.failing, a.sink) < std::pair(!b.failing, b.sink);
  });
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].sink, expected[i].sink);
    EXPECT_EQ(got[i].failing, expected[i].failing);
    EXPECT_NE(got[i].status.text().find(expected[i].text), std::string::npos) << got[i].status;
    EXPECT_FALSE(got[i].mustShow);
  }
  EXPECT_NE(got[0].note.find("MoreModule.csv cannot be written"), std::string::npos) << got[0].note;
}

TEST_F(RecordWriterTest, ALockedDatabaseHoldsOnlyItsRowsAndLosesNone) {
  std::filesystem::create_directories(dataAccess);
  writer.openDatabase();
  log(1, 3);
  ASSERT_TRUE(writer.flush(5'000));

  auto other = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE")) << other.lastError;
  log(4, 20);
  EXPECT_FALSE(writer.flush(500));
  // The CSV lines went on while the database was locked.
  EXPECT_EQ(serials(dataAccess / "MoreModule.csv"), numbers(1, 20));
  EXPECT_EQ(writer.counts(LogSink::Database).waiting, 17u);
  EXPECT_TRUE(writer.counts(LogSink::Database).failing);
  ASSERT_TRUE(other.exec("COMMIT")) << other.lastError;

  log(21, 22);
  ASSERT_TRUE(writer.flush(5'000));
  EXPECT_EQ(databaseSerials(), numbers(1, 22));
  const auto got = events.takeAll();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].status.text().find("locked"), std::string::npos) << got[0].status;
  EXPECT_FALSE(got[1].failing);
}

// An owner that may wait keeps its records within what the writer writes, but is never held up by a
// log that cannot be written: that one keeps its items as it does for an owner that never waits.
TEST_F(RecordWriterTest, TheWaitForTheBacklogFollowsTheLogsThatAreWritten) {
  constexpr std::size_t kBacklog = 100;
  constexpr int kItems = 3'000;
  using Ms = std::chrono::milliseconds;
  std::filesystem::create_directories(dataAccess);
  writer.openDatabase();
  ASSERT_TRUE(writer.flush(5'000));

  log(1, kItems);
  ASSERT_TRUE(writer.waitForBacklog(kBacklog, 60'000));
  for (const LogSink sink : {LogSink::MoreModuleCsv, LogSink::Database})
    EXPECT_LE(writer.counts(sink).waiting, kBacklog);
  ASSERT_TRUE(writer.flush(10'000));

  auto other = test::TestConnection::sqlite(dataAccess / "Data.db");
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE")) << other.lastError;
  log(kItems + 1, 2 * kItems);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(writer.waitForBacklog(kBacklog, 60'000)) << "waited for the locked database";
  EXPECT_LT(std::chrono::steady_clock::now() - start, Ms(30'000));
  EXPECT_LE(writer.counts(LogSink::MoreModuleCsv).waiting, kBacklog);
  EXPECT_GT(writer.counts(LogSink::Database).waiting, kBacklog);
  EXPECT_TRUE(writer.counts(LogSink::Database).failing);
  ASSERT_TRUE(other.exec("COMMIT")) << other.lastError;
  ASSERT_TRUE(writer.flush(10'000));
  EXPECT_EQ(databaseSerials(), numbers(1, 2 * kItems));
}

TEST_F(RecordWriterTest, AFullQueueDropsTheOldestAndSaysSo) {
  const std::size_t extra = 7;
  for (std::size_t i = 1; i <= RecordWriter::kQueueCapacity + extra; ++i)
    writer.appendCsv(LogTable::MoreModule, line(static_cast<int>(i)));
  EXPECT_FALSE(writer.flush(200));
  EXPECT_EQ(writer.counts(LogSink::MoreModuleCsv).dropped, extra);
  EXPECT_EQ(writer.counts(LogSink::MoreModuleCsv).notWritten(), RecordWriter::kQueueCapacity + extra);

  std::filesystem::create_directories(dataAccess);
  ASSERT_TRUE(writer.flush(10'000));
  const auto written = serials(dataAccess / "MoreModule.csv");
  ASSERT_EQ(written.size(), RecordWriter::kQueueCapacity);
  EXPECT_EQ(written.front(), std::to_string(extra + 1));
  EXPECT_EQ(written.back(), std::to_string(RecordWriter::kQueueCapacity + extra));
  const auto got = events.takeAll();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].mustShow);
  EXPECT_NE(got[1].note.find(std::to_string(RecordWriter::kQueueCapacity) + " lines kept meanwhile were written late, " +
                             std::to_string(extra) + " dropped."),
            std::string::npos)
      << got[1].note;
}

} // namespace
} // namespace bms::recordlog
