// A fleet of stations reporting to one PostgreSQL server as they poll: each a bmsctl poll process
// with a data folder and a station name of its own, on a simulated bus of its own behind a
// pseudo-terminal at 115200 baud. The server is stopped for a few seconds in the middle and started
// again. At the end every row of every station is on the server exactly once, as the station's own
// database holds it; the view shows each module's latest record; and the lag, from the moment a
// record is logged to the moment the server took it, stayed bounded. About 20 s.

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bmsctl_process.h"
#include "station_support.h"
#include "support/pg_test_server.h"
#include "support/temp_dir.h"

namespace bms::test {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr int kStations = 4;
constexpr int kPollSeconds = 16;
constexpr int kOutageAtMs = 4'000;
constexpr int kOutageMs = 3'000;
// The outage goes on until a station has been seen failing (on a busy machine forward-status may
// come slowly), but not beyond this.
constexpr int kOutageMaxMs = 8'000;
// A row logged just as the server stopped waits for the outage, the server's start, and the
// forwarder's pause after a failure (5 s, then 10 s) or the end of the run. Far above that is a fault.
constexpr double kLagBoundS = 30;

struct Station {
  TempDir dir;
  std::string name;
  std::unique_ptr<BmsctlProcess> sim;
  std::unique_ptr<BmsctlProcess> poll;
  std::filesystem::path data() const { return dir.path() / "data"; }
  std::string link() const { return (dir.path() / "bus").string(); }
};

QString q(const std::string& text) { return QString::fromStdString(text); }

std::vector<std::vector<std::string>> texts(const SqlRows& rows) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : rows) {
    auto& line = out.emplace_back();
    for (const auto& value : row) line.push_back(value.toString().toStdString());
  }
  return out;
}

class Fleet : public ::testing::Test {
protected:
  void SetUp() override {
    BMS_REQUIRE_PG_SERVER();
    if (env("BMS_TEST_PG_CTL").empty()) GTEST_SKIP() << "BMS_TEST_PG_CTL is not set: no command to stop and start the server";
  }
};

TEST_F(Fleet, EveryRowOfEveryStationReachesTheServerOnceThroughAnOutage) {
  const std::string run = std::to_string(std::random_device{}());
  std::vector<std::unique_ptr<Station>> stations;
  for (int i = 0; i < kStations; ++i) {
    auto s = std::make_unique<Station>();
    s->name = "fleet-" + run + "-" + std::to_string(i);
    std::filesystem::create_directories(s->data());
    fleet::ServerSettings server = testServer();
    server.station = s->name;
    writeFile(s->data() / "ParaSeting.ini", databaseSection(server));
    s->sim = std::make_unique<BmsctlProcess>(std::vector<std::string>{
        "sim", "--modules", "1-8", "--link", s->link(), "--serial-reply", "--baud", "115200", "--seed", std::to_string(i + 1)});
    ASSERT_NE(s->sim->firstLine().find("\"port\""), std::string::npos) << s->sim->err();
    stations.push_back(std::move(s));
  }
  // Two stations end on their own time, the other two on SIGINT and SIGTERM.
  for (int i = 0; i < kStations; ++i) {
    Station& s = *stations[static_cast<std::size_t>(i)];
    std::vector<std::string> args = {"--port", s.link(), "--baud", "115200", "--data-dir", s.data().string(),
                                     "poll", "--modules", "1-8", "--period", "0"};
    if (i < 2) args.insert(args.end(), {"--duration", std::to_string(kPollSeconds)});
    s.poll = std::make_unique<BmsctlProcess>(args);
  }
  const auto start = Clock::now();
  for (const auto& s : stations) {
    const auto database = s->data() / "DataAccess" / "Data.db";
    while (!std::filesystem::exists(database) && Clock::now() - start < Ms(10'000)) std::this_thread::sleep_for(Ms(10));
    ASSERT_TRUE(std::filesystem::exists(database)) << s->poll->err();
  }
  auto elapsedMs = [&] { return std::chrono::duration_cast<Ms>(Clock::now() - start).count(); };

  // While they poll: forward-status of one station after the other, read beside the polling process,
  // and the outage.
  long long largestWaitingAge = 0;
  int turns = 0, statusReads = 0, failingSeen = 0;
  std::unique_ptr<ServerStop> outage;
  bool outageDone = false;
  long long outageStartMs = 0, outageMs = 0;
  for (; elapsedMs() < kPollSeconds * 1000 || outage; ++turns) {
    if (!outage && !outageDone && elapsedMs() >= kOutageAtMs) {
      outageStartMs = elapsedMs();
      outage = std::make_unique<ServerStop>(env("BMS_TEST_PG_CTL"));
      ASSERT_TRUE(outage->stopped()) << "the server could not be stopped";
    }
    if (outage && elapsedMs() >= kOutageAtMs + kOutageMs &&
        (failingSeen > 0 || elapsedMs() >= kOutageAtMs + kOutageMaxMs)) {
      ASSERT_TRUE(outage->start()) << "the server could not be started again";
      outageMs = elapsedMs() - outageStartMs;
      outage.reset();
      outageDone = true;
    }
    const Station& s = *stations[static_cast<std::size_t>(turns % kStations)];
    const Finished status = runBmsctl({"forward-status", "--data-dir", s.data().string()}, 10'000);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(status.out)).object();
    EXPECT_EQ(status.code, 0) << status.err;
    if (status.code == 0 && o.contains("waitingRows")) {
      ++statusReads;
      largestWaitingAge = std::max<long long>(largestWaitingAge, o["oldestWaitingAgeSeconds"].toInteger(0));
      if (o["failing"].toBool()) ++failingSeen;
    }
    for (int i = 0; i < 10; ++i) {
      for (const auto& station : stations) station->poll->readAvailable();
      std::this_thread::sleep_for(Ms(50));
    }
  }
  ASSERT_TRUE(outageDone);
  ::kill(stations[2]->poll->pid(), SIGINT);
  ::kill(stations[3]->poll->pid(), SIGTERM);
  for (int i = 0; i < kStations; ++i) {
    Station& s = *stations[static_cast<std::size_t>(i)];
    const int code = s.poll->finish(60'000);
    // A lost answer on a busy machine gives 1 to a timed run; a stop by signal is always 0.
    if (i < 2) EXPECT_TRUE(code == 0 || code == 1) << s.name << " exit " << code << "\n" << s.poll->err();
    else EXPECT_EQ(code, 0) << s.name << "\n" << s.poll->err();
    EXPECT_EQ(s.sim->stop(), 0);
  }
  EXPECT_GT(turns, 0);
  EXPECT_EQ(statusReads, turns) << "forward-status failed beside a polling station";
  EXPECT_GT(failingSeen, 0) << "no station was seen failing during the outage";

  auto server = serverConnection();
  ASSERT_TRUE(server.open()) << server.error();
  std::size_t rows = 0;
  double largestLag = 0;
  for (const auto& s : stations) {
    SCOPED_TRACE(s->name);
    int bad = 0, lost = 0;
    const auto records = printedRecords(s->poll->out(), bad, lost);
    EXPECT_EQ(bad, 0);
    auto local = TestConnection::sqlite(s->data() / "DataAccess" / "Data.db");
    const std::string source = local.scalar("SELECT Value FROM Meta WHERE Key = 'Source'").toString().toStdString();
    ASSERT_FALSE(source.empty());
    const auto localRows = texts(local.rows("SELECT o.Id, t.SerialNO, t.RecordTime, t.PACK, t.Others FROM Outbox o "
                                            "JOIN MoreModule t ON t.rowid = o.RowId ORDER BY o.Id"));
    const auto serverRows = texts(server.rows(
        q("SELECT LocalId, SerialNO, to_char(RecordTime, 'YYYY-MM-DD HH24:MI:SS'), PACK, Others FROM MoreModule "
          "WHERE Source = '" + source + "' ORDER BY LocalId")));
    EXPECT_EQ(localRows.size(), records.size()) << "a printed record is missing from the database";
    EXPECT_EQ(local.scalar("SELECT COUNT(*) FROM Outbox WHERE Sent = 0").toInt(), 0);
    EXPECT_EQ(serverRows.size(), localRows.size());
    EXPECT_TRUE(serverRows == localRows) << "the server's rows differ from the station's";
    EXPECT_EQ(texts(server.rows(q("SELECT DISTINCT Station FROM MoreModule WHERE Source = '" + source + "'"))),
              (std::vector<std::vector<std::string>>{{s->name}}));
    rows += serverRows.size();

    // The view: each module's latest record time, as the station's own database has it.
    const auto latest = texts(server.rows(q("SELECT SerialNO, to_char(RecordTime, 'YYYY-MM-DD HH24:MI:SS') FROM "
                                            "LatestModuleRecord WHERE Station = '" + s->name + "' ORDER BY SerialNO")));
    const auto localLatest = texts(local.rows("SELECT SerialNO, MAX(RecordTime) FROM MoreModule GROUP BY SerialNO ORDER BY SerialNO"));
    EXPECT_EQ(latest, localLatest);

    // The lag of a row: from its record time (the station's local time, to the second) to the time
    // the server took it.
    for (const auto& row : server.rows(q("SELECT to_char(RecordTime, 'YYYY-MM-DD HH24:MI:SS'), "
                                         "MAX(EXTRACT(EPOCH FROM ReceivedTime)) FROM MoreModule WHERE Source = '" +
                                         source + "' GROUP BY 1"))) {
      const QDateTime logged = QDateTime::fromString(row[0].toString(), "yyyy-MM-dd HH:mm:ss");
      largestLag = std::max(largestLag, row[1].toDouble() - static_cast<double>(logged.toSecsSinceEpoch()));
    }
    const Finished status = runBmsctl({"forward-status", "--data-dir", s->data().string()}, 10'000);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(status.out)).object();
    EXPECT_EQ(o["waitingRows"].toInt(-1), 0) << status.out;
    EXPECT_FALSE(o["failing"].toBool(true)) << status.out;
  }
  EXPECT_GT(rows, 0u);
  EXPECT_LT(largestLag, kLagBoundS);
  std::cout << "[ figures  ] fleet of " << kStations << " stations, " << kPollSeconds << " s with the server down for "
            << outageMs / 1000.0 << " s: " << rows << " rows, each once on the server; largest lag " << largestLag
            << " s; oldest row waiting seen by forward-status " << largestWaitingAge << " s\n";
}

} // namespace
} // namespace bms::test
