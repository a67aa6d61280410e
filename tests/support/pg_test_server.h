#pragma once
// The PostgreSQL server of the forwarding tests. scripts/test makes a throw-away one for its run
// (scripts/pg-test-server) and sets BMS_TEST_PGHOST, BMS_TEST_PGPORT, BMS_TEST_PGDATABASE and
// BMS_TEST_PGUSER (the password comes from the password file it names in PGPASSFILE). Without
// BMS_TEST_PGHOST no server is tried, so a run by hand never reaches a server of the machine's own.
// BMS_TEST_PG_REQUIRED=1 turns a missing server into a failure; BMS_TEST_PG_CTL names the command
// that stops and starts that server alone ("... stop", "... start") for the tests that restart it.
// Its user owns the database and may create roles: the tests set the server up with server-init as
// an administrator would (once per test program), and make station logins of their own
// (StationLogins).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "recordlog/sql_helpers.h"
#include "fleet/server_connection.h"
#include "fleet/server_init.h"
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

// A connection of the test's own to the server, as its administrator or as `user`.
inline TestConnection serverConnection(const std::string& user = {}) {
  const fleet::ServerSettings s = testServer();
  return TestConnection("QPSQL", [&](QSqlDatabase& db) {
    db.setHostName(QString::fromStdString(s.host));
    db.setPort(s.port);
    db.setDatabaseName(QString::fromStdString(s.database));
    db.setUserName(QString::fromStdString(user.empty() ? s.user : user));
    db.setConnectOptions("connect_timeout=3");
  });
}

// server-init as the administrator: empty when done, else why not.
inline std::string initTestServer(fleet::ServerInitReport* report = nullptr) {
  static const std::atomic<bool> kNeverStopped{false};
  fleet::ServerConnection server(kNeverStopped);
  std::string error;
  if (!server.open(testServer(), "-c client_min_messages=warning", error)) return error;
  fleet::ServerInitReport ignored;
  return fleet::initServer(server, report ? *report : ignored);
}

// Login roles made for a test, each a member of a group role, with a random password kept in a
// password file of the test's own (the server's lines and theirs), which PGPASSFILE names while
// this object lives.
class StationLogins {
public:
  StationLogins() : file_(std::filesystem::temp_directory_path() / ("bms-pgpass-" + std::to_string(std::random_device{}()))) {
    if (const char* was = std::getenv("PGPASSFILE")) previous_ = was;
    std::ifstream in(previous_);
    std::stringstream lines;
    lines << in.rdbuf();
    lines_ = lines.str();
    if (!lines_.empty() && lines_.back() != '\n') lines_ += '\n';
  }
  ~StationLogins() {
    if (previous_.empty()) ::unsetenv("PGPASSFILE");
    else ::setenv("PGPASSFILE", previous_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }
  StationLogins(const StationLogins&) = delete;
  StationLogins& operator=(const StationLogins&) = delete;

  // Makes (or makes again) `name` as a login in `group`; empty when done, else why not.
  std::string add(const std::string& name, const std::string& group) {
    std::string password;
    std::mt19937_64 random(std::random_device{}());
    for (int i = 0; i < 24; ++i) password += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    auto db = serverConnection();
    if (!db.open()) return db.error();
    const QString role = QString::fromStdString(name);
    if (!db.exec("DROP ROLE IF EXISTS " + role) ||
        !db.exec(QString("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE %3").arg(role, QString::fromStdString(password), QString::fromStdString(group))))
      return db.lastError;
    passwords_.push_back(password);
    lines_ += "*:*:*:" + name + ":" + password + "\n";
    {
      std::ofstream out(file_, std::ios::trunc);
      out << lines_;
    }
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("PGPASSFILE", file_.c_str(), 1);
    return {};
  }
  // Every password of the file, the server's too: none may show in what the station says.
  std::vector<std::string> passwords() const {
    std::vector<std::string> out = passwords_;
    std::istringstream lines(lines_);
    for (std::string line; std::getline(lines, line);)
      if (const auto colon = line.rfind(':'); colon != std::string::npos) out.push_back(line.substr(colon + 1));
    return out;
  }

private:
  std::filesystem::path file_;
  std::string previous_;
  std::string lines_;
  std::vector<std::string> passwords_;
};

// Why the server cannot be used, or nothing when it can. Sets the server up for the stations first,
// once per test program.
inline std::optional<std::string> serverMissing() {
  if (env("BMS_TEST_PGHOST").empty()) return "BMS_TEST_PGHOST is not set: scripts/test makes a server for its run";
  auto db = serverConnection();
  if (db.open()) {
    static const std::string initError = initTestServer();
    if (initError.empty()) return std::nullopt;
    return "server-init on the test server failed: " + initError;
  }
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
