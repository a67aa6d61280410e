// A module's history read back from the SQLite record log: the rows of its address from the three
// tables within the time range, oldest first, on the history index; a file of an older version
// gains the column and the index without its rows changing; the loader reads on its own thread.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.h"
#include "recordlog/database_log.h"
#include "recordlog/history_reader.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"
#include "trends/history_loader.h"
#include "trends/local_time.h"

namespace bms::trends {
namespace {

using recordlog::LogTable;

// Every row's time is an offset from this value, and the helpers turn it into database text with
// databaseTimeText.
constexpr std::int64_t kBase = 2'000'000'000; // local seconds of the first row

class HistoryTest : public ::testing::Test {
protected:
  test::TempDir dir;
  std::filesystem::path dataAccess = dir.path() / "DataAccess";
  // Only the folder is created in SetUp. The database file appears only when a test writes rows,
  // which the missing-file test relies on.
  std::filesystem::path file = dataAccess / "Data.db";

  void SetUp() override { std::filesystem::create_directories(dataAccess); }

  // A row of `table` for the module at `address`, logged at kBase + `second`, its pack voltage the
  // second (so each row says where it came from).
  static recordlog::DatabaseRow row(LogTable table, int address, std::int64_t second) {
    telemetry::TelemetryRecord r = test::exampleRecord();
    // The pack voltage carries the row's second, so read() can check each row's time against its
    // own values.
    r.packMv = static_cast<std::int32_t>(second);
    recordlog::LogRow logRow = recordlog::logRow(r, {}, table == LogTable::NoModule ? "" : std::to_string(address));
    // Rows of NoModule are given an empty address when built and get theirs set here, so rows of
    // every table end up carrying the address the reader filters on.
    if (table == LogTable::NoModule) logRow.address = std::to_string(address);
    return {table, logRow, false, databaseTimeText(kBase + second)};
  }

  // A new DatabaseLog is opened for each write. insert returns an empty string on success. An
  // ASSERT failing here ends only this helper, not the test.
  void write(const std::vector<recordlog::DatabaseRow>& rows) {
    recordlog::DatabaseLog log(dataAccess);
    ASSERT_EQ(log.insert(rows), "");
  }

  struct Read {
    std::vector<std::pair<LogTable, std::int64_t>> rows; // table, pack voltage
    std::string error;
  };
  // An absent end is passed as empty text, and the read then covers all rows of the address.
  Read read(int address, std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
    recordlog::HistoryReader reader(file);
    Read out;
    out.error = reader.read({address, from ? databaseTimeText(kBase + *from) : "", to ? databaseTimeText(kBase + *to) : ""},
                            [&](const recordlog::HistoryRow& r) {
                              // The parsed record time must equal kBase plus the row's pack value,
                              // proving that time and values come from the same row.
                              EXPECT_EQ(parseLocalTime(r.recordTime), kBase + r.values[0]) << r.recordTime;
                              out.rows.emplace_back(r.table, r.values[0]);
                              return true;
                            });
    return out;
  }
};

TEST_F(HistoryTest, ReadsTheModulesRowsOfAllThreeTablesInTheRangeOldestFirst) {
  // Addresses 12 and 22 both contain the digit 2. The test expects them left out, so only rows
  // whose address is exactly 2 pass.
  write({row(LogTable::MoreModule, 2, 30), row(LogTable::NoModule, 2, 10), row(LogTable::SingleModule, 2, 20),
         row(LogTable::MoreModule, 12, 25), row(LogTable::NoModule, 1, 15), row(LogTable::SingleModule, 22, 21),
         row(LogTable::MoreModule, 2, 5), row(LogTable::MoreModule, 2, 40)});
  const Read all = read(2, std::nullopt, std::nullopt);
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.rows, (std::vector<std::pair<LogTable, std::int64_t>>{{LogTable::MoreModule, 5},
                                                                      {LogTable::NoModule, 10},
                                                                      {LogTable::SingleModule, 20},
                                                                      {LogTable::MoreModule, 30},
                                                                      {LogTable::MoreModule, 40}}));
  // Both ends included.
  const Read range = read(2, 10, 30);
  // 10, 20 and 30 fall in the range.
  EXPECT_EQ(range.rows.size(), 3u);
  EXPECT_EQ(range.rows.front().second, 10);
  EXPECT_EQ(range.rows.back().second, 30);
  EXPECT_TRUE(read(3, std::nullopt, std::nullopt).rows.empty());
}

// The first sample of a long range: the first row of each of its parts, from whichever table holds
// it; a part without rows gives none.
TEST_F(HistoryTest, TheFirstSampleTakesTheFirstRowOfEachColumn) {
  write({row(LogTable::MoreModule, 2, 3), row(LogTable::MoreModule, 2, 7), row(LogTable::NoModule, 2, 12),
         row(LogTable::MoreModule, 2, 18), row(LogTable::MoreModule, 5, 21), row(LogTable::SingleModule, 2, 35),
         row(LogTable::MoreModule, 2, 39)});
  // Samples of 10 s.
  const trends::HistoryRequest request{1, 2, kBase, kBase + 39, 4 * trends::HistoryLoader::kColumnsPerSample};
  // With four samples over 39 s, the parts are 10 s wide: 0–9, 10–19, 20–29 and 30–39 after kBase.
  const auto ranges = trends::HistoryLoader::sampleRanges(request);
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(ranges[0], std::make_pair(databaseTimeText(kBase), databaseTimeText(kBase + 9)));
  EXPECT_EQ(ranges[3].second, databaseTimeText(kBase + 39));
  // Three seconds cannot be cut into ten parts. One part per second gives three.
  EXPECT_EQ(trends::HistoryLoader::sampleRanges({1, 2, kBase, kBase + 2, 10 * trends::HistoryLoader::kColumnsPerSample}).size(),
            3u)
      << "no sample under a second";

  recordlog::HistoryReader reader(file);
  std::vector<std::int64_t> packs;
  EXPECT_EQ(reader.readFirstRows(2, ranges, [&](const recordlog::HistoryRow& r) {
    packs.push_back(r.values[0]);
    return true;
  }), "");
  // Part 0 gives 3 (7 is not first), part 1 gives 12 from NoModule, part 2 holds only module 5's
  // row at 21, and part 3 gives 35 from SingleModule.
  EXPECT_EQ(packs, (std::vector<std::int64_t>{3, 12, 35})) << "the third part holds only another module's row";
}

TEST_F(HistoryTest, TheQueryRunsOnTheHistoryIndexOfEachTable) {
  write({row(LogTable::MoreModule, 2, 1)});
  auto db = test::TestConnection::sqlite(file);
  ASSERT_TRUE(db.open()) << db.error();
  // The plan with values in place of the parameters.
  QString sql = QString::fromStdString("EXPLAIN QUERY PLAN " + recordlog::historySql(true));
  // EXPLAIN needs values for the placeholders. Any literal works for the plan.
  sql.replace("?", "'2030-01-01 00:00:00'");
  QStringList plan;
  // In SQLite, the last column of an EXPLAIN QUERY PLAN row is its text detail.
  for (const auto& r : db.rows(sql)) plan << r.back().toString();
  const QString text = plan.join(" | ");
  ASSERT_EQ(db.lastError, "");
  for (const char* index : {"NoModuleHistory", "SingleModuleHistory", "MoreModuleHistory"})
    EXPECT_TRUE(text.contains(QString("INDEX %1 (").arg(index))) << text.toStdString();
  // A SCAN in the plan would mean a table was read without an index.
  EXPECT_FALSE(text.contains("SCAN")) << text.toStdString();
}

TEST_F(HistoryTest, AnOlderFileGainsTheColumnAndTheIndexWithItsRowsUntouched) {
  {
    auto db = test::TestConnection::sqlite(file);
    ASSERT_TRUE(db.open());
    // A NoModule table without Address and without the history index.
    std::string create = "CREATE TABLE NoModule (RecordTime DATETIME";
    for (const auto name : recordlog::log_column::kValues) create += ", " + std::string(name) + " INTEGER";
    db.rows(QString::fromStdString(create + ")"));
    db.rows("INSERT INTO NoModule (RecordTime, PACK) VALUES ('2026-01-01 10:00:00', 51000), "
            "('2026-01-01 10:00:01', 51001)");
    ASSERT_EQ(db.lastError, "");
  }
  // Writing through DatabaseLog is what brings the old file up to date.
  write({row(LogTable::NoModule, 4, 100)});

  auto db = test::TestConnection::sqlite(file);
  ASSERT_TRUE(db.open());
  QStringList rows;
  // Old rows have no address, so IFNULL shows them as "none".
  for (const auto& r : db.rows("SELECT RecordTime, PACK, IFNULL(Address, 'none') FROM NoModule ORDER BY rowid"))
    rows << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
  EXPECT_EQ(rows, (QStringList{"2026-01-01 10:00:00 51000 none", "2026-01-01 10:00:01 51001 none",
                               QString::fromStdString(databaseTimeText(kBase + 100)) + " 100 4"}));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'NoModuleHistory'").toInt(), 1);
  // Rows logged before the address was kept belong to no module.
  EXPECT_EQ(read(4, std::nullopt, std::nullopt).rows, (std::vector<std::pair<LogTable, std::int64_t>>{{LogTable::NoModule, 100}}));
}

TEST_F(HistoryTest, AMissingFileIsAnErrorAndIsNotCreated) {
  const Read r = read(1, std::nullopt, std::nullopt);
  EXPECT_NE(r.error, "");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HistoryTest, TheLoaderReadsOnItsOwnThreadAndHandsBackTrendPoints) {
  std::vector<recordlog::DatabaseRow> rows;
  // The rows alternate between NoModule (even seconds) and MoreModule (odd seconds), all for
  // address 9, one per second from 0 to 599.
  for (std::int64_t s = 0; s < 600; ++s) rows.push_back(row(s % 2 ? LogTable::MoreModule : LogTable::NoModule, 9, s));
  // A row of another module at a second inside the range must not be returned.
  rows.push_back(row(LogTable::MoreModule, 8, 300));
  write(rows);

  HistoryLoader loader(file);
  // The fields are id 7, address 9, and seconds 100 to 399, both included: 300 points, one per
  // second.
  loader.request({7, 9, kBase + 100, kBase + 399});
  std::optional<HistoryResult> result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The answer comes from the loader's own thread, so take() is tried every 5 ms until it returns
  // one or 20 s pass.
  while (!(result = loader.take()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(result) << "no answer within 20 s";
  EXPECT_EQ(result->id, 7u);
  EXPECT_EQ(result->error, "");
  ASSERT_EQ(result->points.size(), 300u);
  EXPECT_EQ(result->points.front().time, kBase + 100);
  EXPECT_EQ(result->points.back().time, kBase + 399);
  // The pack value equals the row's second, so the first point is the row at 100.
  EXPECT_EQ(result->points.front().packMv, 100);
  EXPECT_EQ(result->points.front().lowestCellMv, 3250);
  EXPECT_FALSE(loader.take()) << "handed back once";
}

} // namespace
} // namespace bms::trends
