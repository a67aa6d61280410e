// bmsctl history: a module's records read back from the database under --data-dir (its rows of the
// three tables, oldest first, within --since/--until), as JSON lines or CSV; the refusals; and, with
// a server named by BMS_TEST_PG*, the rows forwarded there read back with --server.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cstdlib>
#include <random>
#include <sstream>

#include "cli/run_bmsctl.h"
#include "link/private_profile.h"
#include "support/bad_files.h"
#include "support/pg_test_server.h"
#include "support/temp_dir.h"
#include "fleet/database_forwarder.h"
#include "recordlog/database_log.h"
#include "recordlog/logging_fixture.h"
#include "trends/local_time.h"

namespace bms::cli {
namespace {

using recordlog::LogTable;

const std::int64_t kBase = *trends::parseLocalTime("2026-12-13 09:00:00");

struct Seeded {
  LogTable table;
  int address;
  std::int64_t second; // after kBase; also the row's pack voltage, so each row says which it is
};

// Module 1 in all three tables, module 2 and 3 beside it, out of time order.
const std::vector<Seeded> kRows = {
    {LogTable::SingleModule, 1, 30}, {LogTable::NoModule, 1, 10},  {LogTable::MoreModule, 1, 20},
    {LogTable::NoModule, 2, 15},     {LogTable::MoreModule, 3, 25}, {LogTable::NoModule, 1, 3600},
    {LogTable::SingleModule, 12, 40},
};

recordlog::DatabaseRow databaseRow(const Seeded& s, bool forServer = false) {
  telemetry::TelemetryRecord r = test::exampleRecord();
  r.packMv = static_cast<std::int32_t>(s.second);
  r.currentMa = -static_cast<std::int32_t>(s.second);
  const bool noModule = s.table == LogTable::NoModule;
  recordlog::LogRow row = recordlog::logRow(r, {}, noModule ? "" : std::to_string(s.address));
  if (noModule) row.address = std::to_string(s.address);
  return {s.table, row, forServer, trends::databaseTimeText(kBase + s.second)};
}

// The seeded rows of `address` within [from, to] (seconds after kBase), oldest first.
std::vector<Seeded> expected(int address, std::int64_t from, std::int64_t to) {
  std::vector<Seeded> out;
  for (const Seeded& s : kRows)
    if (s.address == address && s.second >= from && s.second <= to) out.push_back(s);
  std::sort(out.begin(), out.end(), [](const Seeded& a, const Seeded& b) { return a.second < b.second; });
  return out;
}

std::vector<std::string> lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> out;
  for (std::size_t at = 0, next; at < text.size(); at = next + end.size()) {
    next = text.find(end, at);
    if (next == std::string::npos) next = text.size();
    out.push_back(text.substr(at, next - at));
  }
  return out;
}

class HistoryCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "DataAccess");
    recordlog::DatabaseLog log(dir.path() / "DataAccess");
    std::vector<recordlog::DatabaseRow> rows;
    for (const Seeded& s : kRows) rows.push_back(databaseRow(s));
    ASSERT_EQ(log.insert(rows), "");
  }
  std::string dataDir() const { return dir.path().string(); }

  test::TempDir dir;
};

TEST_F(HistoryCommandTest, JsonLinesAreTheModulesRowsOfAllTablesInTimeOrderWithinTheRange) {
  struct Case {
    std::vector<std::string> range;
    int address;
    std::int64_t from, to;
  };
  const Case cases[] = {
      {{}, 1, 0, 1 << 30},
      {{"--since", "2026-12-13 09:00:15", "--until", "2026-12-13T09:00:30"}, 1, 15, 30}, // both ends included
      {{"--until", "2026-12-13 09:00:20"}, 1, 0, 20},
      {{"--since", "2026-12-13 10:00:00"}, 1, 3600, 1 << 30},
      {{}, 2, 0, 1 << 30},   // a NoModule row, by its address
      {{}, 3, 0, 1 << 30},   // a MoreModule row, by SerialNO
      {{}, 12, 0, 1 << 30},  // "12" is not "1"
      {{"--since", "2026-12-14"}, 1, 1 << 30, 1 << 30}, // none
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"history", "--data-dir", dataDir(), "--addr", std::to_string(c.address)};
    words.insert(words.end(), c.range.begin(), c.range.end());
    const auto result = test::bmsctl(words);
    SCOPED_TRACE(result.err);
    ASSERT_EQ(result.code, kExitOk);
    const auto want = expected(c.address, c.from, c.to);
    const auto got = result.out.empty() ? std::vector<std::string>{} : lines(result.out.substr(0, result.out.size() - 1));
    ASSERT_EQ(got.size(), want.size()) << result.out;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(got[i])).object();
      EXPECT_EQ(o["RecordTime"].toString().toStdString(), trends::databaseTimeText(kBase + want[i].second));
      EXPECT_EQ(o["Table"].toString().toStdString(), recordlog::tableName(want[i].table));
      EXPECT_EQ(o["PACK"].toInteger(), want[i].second);
      EXPECT_EQ(o["I"].toInteger(), -want[i].second); // signed values stay signed
      EXPECT_EQ(o["V16"].toInteger(), 3250);
      EXPECT_EQ(o.size(), 2 + 37);
    }
  }
}

TEST_F(HistoryCommandTest, CsvHasTheRecordFilesHeaderAndLineForm) {
  const auto result = test::bmsctl({"history", "--data-dir", dataDir(), "--format", "csv"});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  const auto want = expected(1, 0, 1 << 30);
  const auto got = lines(result.out, "\r\n");
  ASSERT_EQ(got.size(), want.size() + 1) << result.out; // the header and the rows
  EXPECT_EQ(result.out.substr(result.out.size() - 3), ",\r\n");
  std::string header = "RecordTime,Table,";
  for (const auto name : recordlog::log_column::kValues) header += std::string(name) + ",";
  EXPECT_EQ(got[0], header);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string& line = got[i + 1];
    std::vector<std::string> fields = lines(line, ",");
    ASSERT_EQ(fields.size(), 2u + 37u) << line;
    EXPECT_EQ(fields[0], trends::databaseTimeText(kBase + want[i].second));
    EXPECT_EQ(fields[1], recordlog::tableName(want[i].table));
    EXPECT_EQ(fields[2], std::to_string(want[i].second));
    EXPECT_EQ(line.back(), ',');
  }
}

TEST_F(HistoryCommandTest, RefusesWhatItCannotAnswer) {
  const std::string missing = (dir.path() / "elsewhere").string();
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"history"}, "--data-dir"},
      {{"history", "--data-dir", dataDir(), "--format", "xml"}, "--format"},
      {{"history", "--data-dir", dataDir(), "--since", "yesterday"}, "--since"},
      {{"history", "--data-dir", dataDir(), "--until", "2026-02-30"}, "--until"},
      {{"history", "--data-dir", dataDir(), "--since", "2026-12-14", "--until", "2026-12-13"}, "after"},
      {{"history", "--data-dir", dataDir(), "--addr", "66"}, "--addr"},
      {{"history", "--data-dir", dataDir(), "--station", "A"}, "--server"},
      {{"history", "--data-dir", dataDir(), "--server"}, "no database server"},
      {{"history", "--data-dir", missing}, "no database"},
  };
  for (const auto& [words, reason] : cases) {
    const auto result = test::bmsctl(words);
    EXPECT_EQ(result.code, kExitError) << words.back();
    EXPECT_EQ(result.out, "") << words.back();
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere")); // reading never makes a database

  // Settings that cannot be read: the reason, not only that no server is named.
  for (const test::BadFile& bad : test::badFiles()) {
    test::TempDir damaged;
    if (!bad.make(damaged.path() / "ParaSeting.ini")) continue; // running as root: every file is readable
    const auto result = test::bmsctl({"history", "--data-dir", damaged.path().string(), "--server"});
    EXPECT_EQ(result.code, kExitError) << bad.kind;
    EXPECT_NE(result.err.find("no database server: ParaSeting.ini cannot be used ("), std::string::npos)
        << bad.kind << ": " << result.err;
  }
}

// With a PostgreSQL server named by BMS_TEST_PGHOST, BMS_TEST_PGPORT, BMS_TEST_PGDATABASE and
// BMS_TEST_PGUSER (password from PGPASSFILE); skipped without.
TEST_F(HistoryCommandTest, ServerRowsOfOneStationComeBackWithItsName) {
  const char* host = std::getenv("BMS_TEST_PGHOST");
  if (!host || !*host) GTEST_SKIP() << "no BMS_TEST_PGHOST";
  ASSERT_EQ(test::initTestServer(), ""); // as an administrator sets a server up before stations use it
  auto env = [](const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return std::string(v && *v ? v : fallback);
  };
  const std::string station = "history-" + std::to_string(std::random_device{}());
  const std::string ini = "[Database]\r\nHost=" + std::string(host) + "\r\nPort=" + env("BMS_TEST_PGPORT", "5432") +
                          "\r\nDatabase=" + env("BMS_TEST_PGDATABASE", "bms_test") + "\r\nUser=" +
                          env("BMS_TEST_PGUSER", "bms_test") + "\r\nStation=" + station + "\r\n";
  test::writeFile(dir.path() / "ParaSeting.ini", ini);
  link::PrivateProfile profile;
  profile.parse(ini);

  // A second file of its own, every row meant for the server; forwarded there.
  test::TempDir other;
  std::filesystem::create_directories(other.path());
  {
    recordlog::DatabaseLog log(other.path());
    std::vector<recordlog::DatabaseRow> rows;
    for (const Seeded& s : kRows) rows.push_back(databaseRow(s, true));
    ASSERT_EQ(log.insert(rows), "");
  }
  std::atomic<bool> stop{false};
  fleet::DatabaseForwarder forwarder(other.path() / "Data.db", fleet::readServerSettings(profile), stop);
  const auto round = forwarder.forwardNow();
  ASSERT_TRUE(round.ok) << round.error;
  ASSERT_EQ(round.pending, 0u);

  const auto result = test::bmsctl({"history", "--data-dir", dataDir(), "--server", "--station", station, "--format",
                                    "csv", "--since", "2026-12-13 09:00:00", "--until", "2026-12-13 09:30:00"});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  const auto got = lines(result.out, "\r\n");
  std::vector<Seeded> want;
  for (const Seeded& s : expected(1, 0, 1800))
    if (s.table != LogTable::NoModule) want.push_back(s); // the server keeps no address for these
  ASSERT_EQ(got.size(), want.size() + 1) << result.out;
  EXPECT_EQ(got[0].substr(0, 31), "RecordTime,Table,Station,PACK,B");
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[i + 1].substr(0, got[i + 1].find(",", got[i + 1].find(station) + station.size() + 1)),
              trends::databaseTimeText(kBase + want[i].second) + "," + std::string(recordlog::tableName(want[i].table)) +
                  "," + station + "," + std::to_string(want[i].second));
}

} // namespace
} // namespace bms::cli
