#pragma once
// The PostgreSQL server of the forwarding tests. scripts/test makes a throw-away one for its run
// (scripts/pg-test-server) and sets BMS_TEST_PGHOST, BMS_TEST_PGPORT, BMS_TEST_PGDATABASE and
// BMS_TEST_PGUSER (the password comes from the password file it names in PGPASSFILE). Without
// BMS_TEST_PGHOST no server is tried, so a run by hand never reaches a server of the machine's own.
// BMS_TEST_PG_REQUIRED=1 turns a missing server into a failure; BMS_TEST_PG_CTL names the command
// that stops and starts that server alone ("... stop", "... start") for the tests that restart it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "recordlog/sql_helpers.h"
#include "fleet/server_settings.h"

namespace bms::test {

inline std::string env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

inline fleet::ServerSettings testServer() {
  fleet::ServerSettings s;
  s.host = env("BMS_TEST_PGHOST", "127.0.0.1");
  s.port = std::atoi(env("BMS_TEST_PGPORT", "5432").c_str());
  s.database = env("BMS_TEST_PGDATABASE", "bms_test");
  s.user = env("BMS_TEST_PGUSER", "bms_test");
  s.station = "test-station";
  s.connectTimeoutS = 3;
  return s;
}

// The [Database] section of ParaSeting.ini naming the server, with CR LF line ends.
inline std::string databaseSection(const fleet::ServerSettings& s) {
  return "[Database]\r\nHost=" + s.host + "\r\nPort=" + std::to_string(s.port) + "\r\nDatabase=" + s.database +
         "\r\nUser=" + s.user + "\r\nStation=" + s.station + "\r\nConnectTimeout=" + std::to_string(s.connectTimeoutS) +
         "\r\n";
}

// A connection of the test's own to the server.
inline TestConnection serverConnection() {
  const fleet::ServerSettings s = testServer();
  return TestConnection("QPSQL", [&](QSqlDatabase& db) {
    db.setHostName(QString::fromStdString(s.host));
    db.setPort(s.port);
    db.setDatabaseName(QString::fromStdString(s.database));
    db.setUserName(QString::fromStdString(s.user));
    db.setConnectOptions("connect_timeout=3");
  });
}

// Why the server cannot be used, or nothing when it can.
inline std::optional<std::string> serverMissing() {
  if (env("BMS_TEST_PGHOST").empty()) return "BMS_TEST_PGHOST is not set: scripts/test makes a server for its run";
  auto db = serverConnection();
  if (db.open()) return std::nullopt;
  const fleet::ServerSettings s = testServer();
  return "no PostgreSQL server at " + s.host + ":" + std::to_string(s.port) + " (database " + s.database + ", user " +
         s.user + "): " + db.error() + " -- scripts/test makes one (scripts/pg-test-server)";
}

// In SetUp: skips the test without a server, or fails it when BMS_TEST_PG_REQUIRED=1.
#define BMS_REQUIRE_PG_SERVER()                                                                                        \
  do {                                                                                                                 \
    if (const auto why = ::bms::test::serverMissing()) {                                                               \
      if (::bms::test::env("BMS_TEST_PG_REQUIRED") == "1") GTEST_FAIL() << *why;                                       \
      GTEST_SKIP() << *why;                                                                                            \
    }                                                                                                                  \
  } while (false)

// Stops the test's server for the test and starts it again whatever happens.
class ServerStop {
public:
  explicit ServerStop(std::string ctl) : ctl_(std::move(ctl)) { stopped_ = run("stop"); }
  ~ServerStop() { start(); }
  ServerStop(const ServerStop&) = delete;
  ServerStop& operator=(const ServerStop&) = delete;
  bool stopped() const { return stopped_; }
  bool start() {
    if (stopped_ && run("start")) stopped_ = false;
    return !stopped_;
  }

private:
  bool run(const char* action) { return std::system((ctl_ + " " + action + " >/dev/null 2>&1").c_str()) == 0; }
  std::string ctl_;
  bool stopped_ = false;
};

} // namespace bms::test
