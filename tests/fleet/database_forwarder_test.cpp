#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "link/info_log.h"
#include "support/fixed_clock.h"
#include "support/pg_test_server.h"
#include "support/silent_server.h"
#include "support/temp_dir.h"
#include "fleet/connect_database.h"
#include "fleet/database_forwarder.h"
#include "recordlog/database_log.h"
#include "fleet/forward_status.h"
#include "fleet/forwarder_thread.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"
#include "recordlog/record_log.h"
#include "fleet/server_init.h"
#include "fleet/server_schema.h"

namespace bms::fleet {
namespace {

using Ms = std::chrono::milliseconds;
using test::env;
using test::serverConnection;
using test::testServer;

// Port 1 of the loopback address: nothing listens there, the connection is refused at once.
ServerSettings downServer() {
  ServerSettings s = testServer();
  s.host = "127.0.0.1";
  s.port = 1;
  return s;
}

// ParaSeting.ini naming the server.
link::PrivateProfile settingsFor(const ServerSettings& s) {
  link::PrivateProfile ini;
  ini.parse(test::databaseSection(s));
  return ini;
}

long long msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start).count();
}

class ForwarderTest : public ::testing::Test {
protected:
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  link::LogFiles files{{}, clock};
  link::InfoLog info{clock, files, status};
  recordlog::DatabaseLog local{dir.path()};
  std::atomic<bool> stop{false};

  void logRows(int count, int first = 0) {
    for (int i = first; i < first + count; ++i) {
      auto record = test::exampleRecord();
      record.packMv = 50000 + i;
      const recordlog::LogTable table = recordlog::kLogTables[static_cast<std::size_t>(i) % 3];
      // Quotes and a backslash: the texts travel inside the server's array literals.
      ASSERT_EQ(local.insert(table, recordlog::logRow(record, "2026-12-13 09-05-07", "S'\"\\" + std::to_string(i)), true), "");
    }
  }
  std::size_t pending() {
    auto db = test::TestConnection::sqlite(local.path());
    return static_cast<std::size_t>(db.scalar("SELECT COUNT(*) FROM Outbox WHERE Sent = 0").toLongLong());
  }
  // A record log forwarding to 127.0.0.1:`port`, with five rows written and waiting for it.
  std::unique_ptr<recordlog::RecordLog> logFiveRowsFor(int port, int connectTimeoutS) {
    ServerSettings s = testServer();
    s.host = "127.0.0.1";
    s.port = port;
    s.connectTimeoutS = connectTimeoutS;
    auto log = std::make_unique<recordlog::RecordLog>(dir.path(), clock, status, &info);
    connectDatabase(*log, settingsFor(s));
    for (int i = 0; i < 5; ++i) log->logMoreModule("2026-12-13 09-05-07", "7", recordlog::valueTexts(test::exampleRecord()));
    EXPECT_TRUE(log->flush());
    return log;
  }
};

class ServerForwarderTest : public ForwarderTest {
protected:
  void SetUp() override { BMS_REQUIRE_PG_SERVER(); }

  std::string sourceId() {
    auto db = test::TestConnection::sqlite(local.path());
    return db.scalar("SELECT Value FROM Meta WHERE Key = 'Source'").toString().toStdString();
  }
  // The rows of this test's database on the server, by outbox entry, as texts.
  std::vector<std::vector<std::string>> serverRows(recordlog::LogTable table) {
    auto db = serverConnection();
    std::vector<std::vector<std::string>> out;
    const auto rows = db.rows(QString("SELECT LocalId, Station, to_char(RecordTime, 'YYYY-MM-DD HH24:MI:SS'), SerialNO, PACK, "
                                      "SOCHealth FROM %1 WHERE Source = '%2' "
                                      "ORDER BY LocalId")
                                  .arg(QString::fromUtf8(recordlog::tableName(table).data()), QString::fromStdString(sourceId())));
    for (const auto& row : rows) {
      auto& texts = out.emplace_back();
      for (const auto& v : row) texts.push_back(v.toString().toStdString());
    }
    return out;
  }
  std::size_t serverCount() {
    std::size_t n = 0;
    for (const auto table : {recordlog::LogTable::SingleModule, recordlog::LogTable::MoreModule}) n += serverRows(table).size();
    auto db = serverConnection();
    n += static_cast<std::size_t>(
        db.scalar(QString("SELECT COUNT(*) FROM NoModule WHERE Source = '%1'").arg(QString::fromStdString(sourceId())))
            .toLongLong());
    return n;
  }
  // The local rows the server should hold, in the same form.
  std::vector<std::vector<std::string>> localRows(recordlog::LogTable table) {
    auto db = test::TestConnection::sqlite(local.path());
    std::vector<std::vector<std::string>> out;
    for (const auto& row : db.rows(QString("SELECT o.Id, 'test-station', t.RecordTime, t.SerialNO, t.PACK, t.SOCHealth FROM Outbox o "
                                           "JOIN %1 t ON t.rowid = o.RowId WHERE o.TableName = '%1' ORDER BY o.Id")
                                       .arg(QString::fromUtf8(recordlog::tableName(table).data())))) {
      auto& texts = out.emplace_back();
      for (const auto& v : row) texts.push_back(v.toString().toStdString());
    }
    return out;
  }
};

TEST_F(ForwarderTest, ReadsTheDatabaseSectionAndNeverThePassword) {
  link::PrivateProfile ini;
  ini.parse("[CommSeting]\r\nPort=COM3\r\n[Database]\r\nHost=db.example\r\nPort=6543\r\nDatabase=line\r\n"
            "User=station\r\nPassword=hunter2\r\nStation=bench 4\r\n");
  const ServerSettings s = readServerSettings(ini);
  EXPECT_TRUE(s.enabled());
  EXPECT_EQ(s.host, "db.example");
  EXPECT_EQ(s.port, 6543);
  EXPECT_EQ(s.database, "line");
  EXPECT_EQ(s.user, "station");
  EXPECT_EQ(s.station, "bench 4");
  EXPECT_EQ(s.connectTimeoutS, 3);
  EXPECT_TRUE(s.passwordIgnored);

  recordlog::RecordLog log(dir.path(), clock, status, &info);
  link::PrivateProfile refused = settingsFor(downServer());
  refused.write("Database", "Password", "hunter2");
  connectDatabase(log, refused);
  EXPECT_TRUE(log.forwarding());
  EXPECT_NE(info.pane().text().find("Password key in [Database] is not used"), std::string::npos) << info.pane().text();
  EXPECT_EQ(info.pane().text().find("hunter2"), std::string::npos);
  // Without verify-full the station says so at the start.
  EXPECT_NE(info.pane().text().find("certificate is not fully checked"), std::string::npos) << info.pane().text();

  link::PrivateProfile none;
  none.parse("[Database]\r\nPort=5432\r\n");
  EXPECT_FALSE(readServerSettings(none).enabled());
}

TEST_F(ForwarderTest, WithoutAServerNothingIsForwarded) {
  DatabaseForwarder forwarder(local.path(), ServerSettings{}, stop);
  const auto round = forwarder.forwardNow();
  EXPECT_FALSE(round.ok);
  EXPECT_EQ(round.error, "no server is configured");
}

TEST(RecordLogServer, SettingsDecideWhetherRowsAreQueued) {
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  recordlog::RecordLog log(dir.path(), clock, status, nullptr);
  const link::PrivateProfile withServer = settingsFor(downServer());
  struct Step {
    const link::PrivateProfile* settings;
    bool forwarding;
    int outbox; // entries after one more row
  };
  const link::PrivateProfile none;
  for (const Step s : {Step{&none, false, 0}, Step{&withServer, true, 1}, Step{&none, false, 1}}) {
    connectDatabase(log, *s.settings);
    EXPECT_EQ(log.forwarding(), s.forwarding);
    log.logNoModule(test::exampleRecord(), "2026-12-13 09-05-07");
    ASSERT_TRUE(log.flush());
    auto db = test::TestConnection::sqlite(log.databasePath());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Outbox").toInt(), s.outbox);
  }
}

TEST(ForwardSchedule, RoundsFollowWhileRowsWaitAndFailuresBackOffWithJitter) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    ForwardSchedule schedule(seed);
    EXPECT_EQ(schedule.next(true, 5, 1'000), 1'000); // rows still wait: at once
    EXPECT_EQ(schedule.next(true, 0, 1'000, 300), 1'000 + ForwardSchedule::kFlowMs); // caught up with a stream
    EXPECT_EQ(schedule.next(true, 0, 1'000), 1'000 + ForwardSchedule::kIdleMs); // nothing came: idle
    EXPECT_FALSE(schedule.probeAt());
    // While the server stays away the pause doubles up to the largest, each drawn from its upper half.
    std::int64_t now = 10'000;
    for (const std::int64_t pause : {5'000, 10'000, 20'000, 40'000, 60'000, 60'000}) {
      const std::int64_t at = schedule.next(false, 4, now);
      EXPECT_GE(at - now, pause / 2);
      EXPECT_LE(at - now, pause);
      ASSERT_TRUE(schedule.probeAt());
      EXPECT_GE(*schedule.probeAt() - now, ForwardSchedule::kProbeMinMs);
      EXPECT_LE(*schedule.probeAt() - now, ForwardSchedule::kProbeMaxMs);
      // A probe that finds no server changes nothing but the time of the next probe.
      EXPECT_EQ(schedule.probed(false, now + 1'000), at);
      EXPECT_GT(*schedule.probeAt(), now + 1'000);
      now += pause;
    }
    // Long away, then a probe answers: the next round comes at once, not after the minute's pause.
    const std::int64_t failedAt = now;
    const std::int64_t due = schedule.next(false, 4, failedAt);
    EXPECT_GE(due - failedAt, 30'000);
    EXPECT_LE(schedule.probed(true, failedAt + 6'000), failedAt + 6'000);
    // Right after a failed round, an answer brings the next one within the bound, never sooner than half of it.
    const std::int64_t refused = schedule.next(false, 4, now + 20'000);
    const std::int64_t again = schedule.probed(true, now + 21'000);
    EXPECT_LE(again - (now + 20'000), ForwardSchedule::kAnsweredRetryMs);
    EXPECT_GE(again - (now + 20'000), ForwardSchedule::kAnsweredRetryMs / 2);
    EXPECT_LE(again, refused);
    // Success ends the probing and the pause starts again from the first.
    EXPECT_EQ(schedule.next(true, 0, now), now + ForwardSchedule::kIdleMs);
    EXPECT_FALSE(schedule.probeAt());
    EXPECT_LE(schedule.next(false, 4, now) - now, ForwardSchedule::kFirstRetryMs);
  }
}

// Stations spread their rounds after an outage instead of all coming back at the same moment.
TEST(ForwardSchedule, StationsDrawDifferentPauses) {
  std::set<std::int64_t> pauses;
  for (std::uint32_t seed = 0; seed < 16; ++seed) pauses.insert(ForwardSchedule(seed).next(false, 1, 0));
  EXPECT_GT(pauses.size(), 8u);
}

TEST_F(ForwarderTest, ServerDownKeepsTheRows) {
  DatabaseForwarder forwarder(local.path(), downServer(), stop);
  logRows(4);
  const auto round = forwarder.forwardNow();
  EXPECT_FALSE(round.ok);
  EXPECT_FALSE(round.localFailed);
  EXPECT_EQ(round.forwarded, 0u);
  EXPECT_EQ(round.pending, 4u);
  EXPECT_FALSE(round.error.empty());
  EXPECT_FALSE(forwarder.connected());
  EXPECT_EQ(pending(), 4u);
}

// A server that accepts the connection and never answers holds neither the logging, nor the wait
// for forwarding at the end, nor the close; its failure is reported once the connection gives up.
TEST_F(ForwarderTest, ASilentServerHoldsOnlyTheForwarderThread) {
  test::SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  const auto logged = logFiveRowsFor(silent.port(), 2);
  recordlog::RecordLog& log = *logged;

  const auto drainStart = std::chrono::steady_clock::now();
  log.drainForwarding(10'000);
  EXPECT_LT(msSince(drainStart), 1'500) << "the wait for forwarding waited on the silent server";
  for (int i = 0; i < 200 && silent.accepted() == 0; ++i) std::this_thread::sleep_for(Ms(10));
  EXPECT_GE(silent.accepted(), 1) << "the forwarder never tried the server";

  // The connection gives up after its 2 s; the message reaches the status line at the next tick.
  for (int i = 0; i < 100 && status.text().find("Rows not forwarded") == std::string::npos; ++i) {
    std::this_thread::sleep_for(Ms(50));
    log.tick();
  }
  EXPECT_NE(status.text().find("Rows not forwarded to database server 127.0.0.1:" + std::to_string(silent.port())),
            std::string::npos)
      << status.text();
  EXPECT_NE(status.text().find("no answer from the server"), std::string::npos) << status.text();

  // Another attempt is under way or due; closing does not wait for it.
  const auto closeStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(log.close().any());
  EXPECT_LT(msSince(closeStart), 1'500) << "closing waited on the silent server";
  auto db = test::TestConnection::sqlite(log.databasePath());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Outbox WHERE Sent = 0").toInt(), 5);
}

TEST_F(ForwarderTest, StatusShowsTheRowsKeptAndTheFailure) {
  std::string error;
  logRows(4); // NoModule, SingleModule, MoreModule, NoModule
  DatabaseForwarder forwarder(local.path(), downServer(), stop);
  EXPECT_FALSE(forwarder.forwardNow().ok);
  const auto status = readForwardStatus(local.path(), error);
  ASSERT_TRUE(status) << error;
  EXPECT_EQ(status->waiting, (std::array<std::size_t, 3>{2, 1, 1}));
  auto db = test::TestConnection::sqlite(local.path());
  EXPECT_EQ(status->oldestWaiting, db.scalar("SELECT MIN(RecordTime) FROM NoModule").toString().toStdString());
  ASSERT_TRUE(status->oldestWaitingAgeS);
  EXPECT_GE(*status->oldestWaitingAgeS, 0);
  EXPECT_FALSE(status->lastForward);
  EXPECT_TRUE(status->failing());
  EXPECT_FALSE(status->lastFailure.value_or("").empty());

  EXPECT_FALSE(readForwardStatus(dir.path() / "none.db", error));
  EXPECT_NE(error.find("no database at"), std::string::npos) << error;
}

// A server that answers the connection and then hangs is waited for, as one that is slow to take
// the rows would be, but only up to the bound the caller gives, or until the caller cancels.
TEST_F(ForwarderTest, TheWaitForAServerThatAnsweredEndsOnItsBoundOrWhenCancelled) {
  // libpq first asks whether the server speaks encryption (unless told not to); "N" answers no, and
  // nothing more comes.
  const std::string sslMode = env("PGSSLMODE");
  if (sslMode == "disable" || sslMode == "allow") GTEST_SKIP() << "PGSSLMODE=" << sslMode << ": libpq asks nothing first";
  test::SilentServer hanging("N");
  ASSERT_NE(hanging.port(), 0);
  const auto logged = logFiveRowsFor(hanging.port(), 30);
  recordlog::RecordLog& log = *logged;

  struct Case {
    int maxWaitMs;
    int cancelAfterMs; // -1: never
    int endsAfterMs;   // at the earliest
  };
  for (const Case c : {Case{600, -1, 600}, Case{60'000, 300, 300}}) {
    SCOPED_TRACE(c.maxWaitMs);
    const auto start = std::chrono::steady_clock::now();
    log.drainForwarding(c.maxWaitMs, [&] { return c.cancelAfterMs >= 0 && msSince(start) >= c.cancelAfterMs; });
    const long long ms = msSince(start);
    EXPECT_GE(ms, c.endsAfterMs) << "the wait gave up on a server that had answered";
    EXPECT_LT(ms, 5'000);
  }
  EXPECT_GE(hanging.accepted(), 1);
  const auto closeStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(log.close().any());
  EXPECT_LT(msSince(closeStart), 1'500) << "closing waited on the hanging server";
}

TEST_F(ServerForwarderTest, ServerDownThenBackCatchesUpWithoutDuplicates) {
  {
    DatabaseForwarder down(local.path(), downServer(), stop);
    logRows(7);
    EXPECT_FALSE(down.forwardNow().ok);
  }
  EXPECT_EQ(pending(), 7u);

  DatabaseForwarder back(local.path(), testServer(), stop);
  logRows(2, 7);
  const auto round = back.forwardNow();
  ASSERT_TRUE(round.ok) << round.error;
  EXPECT_EQ(round.forwarded, 9u);
  EXPECT_EQ(round.pending, 0u);
  EXPECT_EQ(pending(), 0u);
  for (const auto table : recordlog::kLogTables) {
    if (!recordlog::hasSerial(table)) continue;
    SCOPED_TRACE(std::string(recordlog::tableName(table)));
    EXPECT_EQ(serverRows(table), localRows(table));
  }
  EXPECT_EQ(serverCount(), 9u);
  std::string error;
  const auto status = readForwardStatus(local.path(), error);
  ASSERT_TRUE(status) << error;
  EXPECT_EQ(status->waitingRows(), 0u);
  EXPECT_FALSE(status->oldestWaiting);
  EXPECT_TRUE(status->lastForward);
  EXPECT_FALSE(status->failing()) << *status->lastForward << " " << status->lastFailureTime.value_or("");

  // The server took a batch but its acknowledgement got lost: the rows go again and are dropped there.
  {
    auto db = test::TestConnection::sqlite(local.path());
    ASSERT_TRUE(db.exec("UPDATE Outbox SET Sent = 0")) << db.lastError;
  }
  const auto again = back.forwardNow();
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.pending, 0u);
  EXPECT_EQ(serverCount(), 9u);
  EXPECT_EQ(serverRows(recordlog::LogTable::MoreModule), localRows(recordlog::LogTable::MoreModule));
}

// A row deleted here before it went is marked gone, not sent; a missing value arrives as NULL; the
// rest arrive as they are.
TEST_F(ServerForwarderTest, RowsGoneHereAreSkippedAndMissingValuesArriveAsNull) {
  logRows(9);
  {
    auto db = test::TestConnection::sqlite(local.path());
    ASSERT_TRUE(db.exec("DELETE FROM MoreModule WHERE rowid = (SELECT RowId FROM Outbox WHERE TableName = 'MoreModule' "
                        "ORDER BY Id LIMIT 1)"))
        << db.lastError;
    ASSERT_TRUE(db.exec("UPDATE SingleModule SET V7 = NULL, SerialNO = NULL WHERE rowid = (SELECT min(rowid) FROM SingleModule)"))
        << db.lastError;
  }
  DatabaseForwarder forwarder(local.path(), testServer(), stop);
  const auto round = forwarder.forwardNow();
  ASSERT_TRUE(round.ok) << round.error;
  EXPECT_EQ(round.forwarded, 8u);
  EXPECT_EQ(round.pending, 0u);
  EXPECT_EQ(serverCount(), 8u);
  for (const auto table : {recordlog::LogTable::SingleModule, recordlog::LogTable::MoreModule}) {
    SCOPED_TRACE(std::string(recordlog::tableName(table)));
    EXPECT_EQ(serverRows(table), localRows(table));
  }
  auto server = serverConnection();
  EXPECT_EQ(server.scalar(QString("SELECT COUNT(*) FROM SingleModule WHERE Source = '%1' AND V7 IS NULL AND SerialNO IS NULL")
                              .arg(QString::fromStdString(sourceId())))
                .toInt(),
            1);
  auto db = test::TestConnection::sqlite(local.path());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Outbox WHERE Sent = 2").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Outbox WHERE Sent = 1").toInt(), 8);
}

// The server objects the forwarder makes sure of that are not there.
std::vector<std::string> missingServerObjects() {
  std::vector<std::string> names = {std::string(kLatestRecordView)};
  for (const auto table : recordlog::kLogTables) {
    names.emplace_back(recordlog::tableName(table));
    names.push_back(serverIndexName(table));
  }
  auto db = serverConnection();
  std::vector<std::string> missing;
  for (const auto& name : names)
    if (db.scalar(QString("SELECT to_regclass('%1') IS NULL").arg(QString::fromStdString(name))).toBool())
      missing.push_back(name);
  return missing;
}

// The rows of a table on the server, as one digest.
std::string serverDigest(recordlog::LogTable table) {
  auto db = serverConnection();
  return db.scalar(QString("SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY Source, LocalId), '')) FROM %1 t")
                       .arg(QString::fromUtf8(recordlog::tableName(table).data())))
      .toString()
      .toStdString();
}

// A server that stations of an older version set up themselves: the tables with their rows, made by
// the station's login, perhaps without the indexes and the view. server-init upgrades it in place,
// and a second run finds nothing left to do; no row changes.
TEST_F(ServerForwarderTest, ServerInitUpgradesAServerStationsMadeAndKeepsItsRows) {
  auto db = serverConnection();
  for (const auto table : recordlog::kLogTables)
    ASSERT_TRUE(db.exec(QString("DROP TABLE IF EXISTS %1 CASCADE").arg(QString::fromUtf8(recordlog::tableName(table).data()))))
        << db.lastError;
  // What the stations made when they connected.
  for (const auto table : recordlog::kLogTables) ASSERT_TRUE(db.exec(QString::fromStdString(serverTableSql(table)))) << db.lastError;
  DatabaseForwarder forwarder(local.path(), testServer(), stop);
  logRows(6);
  ASSERT_TRUE(forwarder.forwardNow().ok);
  forwarder.disconnect();
  ASSERT_EQ(missingServerObjects().size(), 4u);
  std::vector<std::string> before;
  for (const auto table : recordlog::kLogTables) before.push_back(serverDigest(table));

  ServerInitReport first, second;
  ASSERT_EQ(test::initTestServer(&first), "");
  EXPECT_EQ(first.created, (std::vector<std::string>{"index NoModule_Station_Time", "index SingleModule_Station_Module_Time",
                                                     "index MoreModule_Station_Module_Time", "view LatestModuleRecord"}));
  ASSERT_EQ(test::initTestServer(&second), "");
  EXPECT_EQ(second.created, std::vector<std::string>{});
  EXPECT_EQ(missingServerObjects(), std::vector<std::string>{});
  for (std::size_t i = 0; i < recordlog::kLogTables.size(); ++i) {
    const QString name = QString::fromUtf8(recordlog::tableName(recordlog::kLogTables[i]).data());
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(serverDigest(recordlog::kLogTables[i]), before[i]);
    EXPECT_TRUE(db.scalar(QString("SELECT relrowsecurity FROM pg_class WHERE oid = to_regclass('%1')").arg(name)).toBool());
  }

  // The stations go on adding rows.
  logRows(3, 6);
  const auto round = forwarder.forwardNow();
  ASSERT_TRUE(round.ok) << round.error;
  EXPECT_EQ(round.forwarded, 3u);
  EXPECT_EQ(serverRows(recordlog::LogTable::MoreModule), localRows(recordlog::LogTable::MoreModule));
}

// Stations that start against a server with nothing on it create nothing: each says to run
// server-init and keeps its rows. Once an administrator has, they all forward, and the view shows
// the latest record of each module of each.
TEST_F(ServerForwarderTest, StationsOnAnEmptyServerWaitForServerInit) {
  auto db = serverConnection();
  for (const auto table : recordlog::kLogTables)
    ASSERT_TRUE(db.exec(QString("DROP TABLE IF EXISTS %1 CASCADE").arg(QString::fromUtf8(recordlog::tableName(table).data()))))
        << db.lastError;
  ASSERT_EQ(missingServerObjects().size(), 7u);

  constexpr int kStations = 4;
  std::vector<std::unique_ptr<test::TempDir>> folders;
  std::vector<std::string> stations;
  const std::string run = std::to_string(std::random_device{}());
  for (int s = 0; s < kStations; ++s) {
    folders.push_back(std::make_unique<test::TempDir>());
    stations.push_back("together-" + run + "-" + std::to_string(s));
    recordlog::DatabaseLog log(folders.back()->path());
    std::vector<recordlog::DatabaseRow> rows;
    // Modules 1 and 2 twice each, module 2's two records within the same second: the later row wins.
    const char* records[][2] = {{"1", "09:00:01"}, {"2", "09:00:02"}, {"1", "09:00:03"}, {"2", "09:00:02"}};
    for (int r = 0; r < 4; ++r) {
      auto record = test::exampleRecord();
      record.packMv = 1000 * s + r;
      rows.push_back(recordlog::DatabaseRow{recordlog::LogTable::MoreModule, recordlog::logRow(record, "", records[r][0]), true,
                                 std::string("2026-12-13 ") + records[r][1]});
    }
    ASSERT_EQ(log.insert(rows), "");
  }
  auto forwardAll = [&] {
    std::vector<DatabaseForwarder::Round> rounds(kStations);
    std::vector<std::thread> threads;
    for (int s = 0; s < kStations; ++s)
      threads.emplace_back([&, s] {
        ServerSettings settings = testServer();
        settings.station = stations[static_cast<std::size_t>(s)];
        DatabaseForwarder forwarder(folders[static_cast<std::size_t>(s)]->path() / recordlog::kDatabaseFileName, settings, stop);
        rounds[static_cast<std::size_t>(s)] = forwarder.forwardNow();
      });
    for (auto& t : threads) t.join();
    return rounds;
  };
  for (const auto& round : forwardAll()) {
    EXPECT_FALSE(round.ok);
    EXPECT_NE(round.error.find("run bmsctl server-init"), std::string::npos) << round.error;
    EXPECT_EQ(round.pending, 4u);
  }
  EXPECT_EQ(missingServerObjects().size(), 7u) << "a station created something";

  ASSERT_EQ(test::initTestServer(), "");
  for (const auto& round : forwardAll()) {
    EXPECT_TRUE(round.ok) << round.error;
    EXPECT_EQ(round.forwarded, 4u);
  }
  EXPECT_EQ(missingServerObjects(), std::vector<std::string>{});

  const auto latest = db.rows(QString("SELECT Station, SerialNO, to_char(RecordTime, 'HH24:MI:SS'), PACK FROM %1 "
                                      "WHERE Station LIKE 'together-%2-%%' ORDER BY Station, SerialNO")
                                  .arg(QString::fromUtf8(kLatestRecordView.data()), QString::fromStdString(run)));
  ASSERT_EQ(latest.size(), 2u * kStations) << db.lastError;
  for (int s = 0; s < kStations; ++s) {
    SCOPED_TRACE(s);
    const auto& one = latest[2 * static_cast<std::size_t>(s)];
    const auto& two = latest[2 * static_cast<std::size_t>(s) + 1];
    EXPECT_EQ(one[0].toString().toStdString(), stations[static_cast<std::size_t>(s)]);
    EXPECT_EQ(one[1].toString(), "1");
    EXPECT_EQ(one[2].toString(), "09:00:03");
    EXPECT_EQ(one[3].toInt(), 1000 * s + 2);
    EXPECT_EQ(two[1].toString(), "2");
    EXPECT_EQ(two[2].toString(), "09:00:02");
    EXPECT_EQ(two[3].toInt(), 1000 * s + 3);
  }
}

// The record log as the window runs it, forwarding on its own thread through a real restart.
TEST_F(ServerForwarderTest, ServerRestartLosesNothing) {
  const std::string ctl = env("BMS_TEST_PG_CTL");
  if (ctl.empty()) GTEST_SKIP() << "BMS_TEST_PG_CTL is not set: no command to stop and start the server";

  recordlog::RecordLog log(dir.path(), clock, status, &info);
  connectDatabase(log, settingsFor(testServer()));
  auto logRecords = [&](int count, int first) {
    for (int i = first; i < first + count; ++i)
      log.logMoreModule("2026-12-13 09-05-07", "S'" + std::to_string(i), recordlog::valueTexts(test::exampleRecord()));
    ASSERT_TRUE(log.flush());
  };
  logRecords(3, 0);
  EXPECT_EQ(log.drainForwarding(10'000), 0u);
  EXPECT_EQ(serverCount(), 3u);
  {
    test::ServerStop serverStop(ctl);
    ASSERT_TRUE(serverStop.stopped()) << ctl << " stop failed";
    logRecords(5, 3);
    EXPECT_EQ(log.drainForwarding(10'000), 5u);
    ASSERT_TRUE(serverStop.start()) << ctl << " start failed";
  }
  logRecords(1, 8);
  // The forwarder tries again on its own schedule once the pause after the failure is over.
  for (int i = 0; i < 300 && pending() > 0; ++i) std::this_thread::sleep_for(Ms(100));
  EXPECT_EQ(pending(), 0u);
  EXPECT_EQ(serverCount(), 9u);
  EXPECT_EQ(serverRows(recordlog::LogTable::MoreModule), localRows(recordlog::LogTable::MoreModule));
  log.tick();
  EXPECT_NE(info.pane().text().find("reachable again"), std::string::npos) << info.pane().text();
  // Each new link says whether it is encrypted: the first and the one after the restart.
  const std::string pane = info.pane().text();
  const auto first = pane.find(": the link is ");
  ASSERT_NE(first, std::string::npos) << pane;
  EXPECT_NE(pane.find(": the link is ", first + 1), std::string::npos) << pane;
}

} // namespace
} // namespace bms::fleet
