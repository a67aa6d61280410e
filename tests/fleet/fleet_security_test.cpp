// Against the throw-away server with TLS: what a station's link is told, what it refuses, and what
// a station login may do on a server set up by server-init.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "fleet/database_forwarder.h"
#include "fleet/forward_status.h"
#include "fleet/link_security.h"
#include "fleet/server_connection.h"
#include "recordlog/database_log.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"
#include "support/pg_test_server.h"
#include "support/silent_server.h"
#include "support/temp_dir.h"

namespace bms::fleet {
namespace {

using test::env;
using test::serverConnection;
using test::testServer;

// A station's data folder with `rows` records logged, one in each table in turn, none forwarded yet.
class Station {
public:
  // Logs `rows` records, each in table i % 3 in turn, so 5 rows go to tables 0, 1, 2, 0, 1. packMv
  // 40000 + i keeps every record distinct. The last logRow argument cycles "1" to "4" by i % 4 +
  // 1. An empty string from insert means the insert worked.
  explicit Station(int rows) {
    recordlog::DatabaseLog log(dir_.path());
    for (int i = 0; i < rows; ++i) {
      auto record = test::exampleRecord();
      record.packMv = 40000 + i;
      EXPECT_EQ(log.insert(recordlog::kLogTables[static_cast<std::size_t>(i) % 3],
                           recordlog::logRow(record, "2026-12-13 09-05-07", std::to_string(i % 4 + 1)), true),
                "");
    }
  }
  // Both forward and status use this path, so they work on the same database file.
  std::filesystem::path database() const { return dir_.path() / recordlog::kDatabaseFileName; }
  // Each call builds a new forwarder on the same file and runs one round at once through
  // forwardNow. Rows already marked sent are not sent again unless the file's outbox is reset.
  DatabaseForwarder::Round forward(const ServerSettings& settings) {
    DatabaseForwarder forwarder(database(), settings, stop_);
    return forwarder.forwardNow();
  }
  // A status that can't be read fails the test with the reader's error. An empty ForwardStatus is
  // still returned so the caller's checks can run.
  ForwardStatus status() {
    std::string error;
    const auto status = readForwardStatus(database(), error);
    EXPECT_TRUE(status) << error;
    return status.value_or(ForwardStatus{});
  }

private:
  test::TempDir dir_;
  // This flag is never set, so no round is stopped early.
  std::atomic<bool> stop_{false};
};

class FleetSecurityTest : public ::testing::Test {
protected:
  void SetUp() override { BMS_REQUIRE_PG_SERVER(); }

  // The server under the name its certificate holds, checked against `ca` as `mode` says.
  static ServerSettings tls(const std::string& mode, const std::string& ca) {
    // Only host and TLS fields differ from testServer(). The host comes from BMS_TEST_PG_TLSHOST,
    // defaulting to localhost, because verify-full compares it with the name in the server's
    // certificate.
    ServerSettings s = testServer();
    s.host = env("BMS_TEST_PG_TLSHOST", "localhost");
    s.sslMode = mode;
    s.sslRootCert = ca;
    return s;
  }
  // The TLS cases need both files: the CA that the server's certificate is checked against, and a
  // second CA that must not trust it.
  static bool haveTls() { return !env("BMS_TEST_PG_SSLROOTCERT").empty() && !env("BMS_TEST_PG_OTHERCA").empty(); }
};

// A password must not appear anywhere in the text; each one is searched for as a plain substring.
void expectNoPassword(const std::string& text, const std::vector<std::string>& passwords) {
  for (const auto& password : passwords) EXPECT_EQ(text.find(password), std::string::npos) << "a password shows in: " << text;
}

TEST_F(FleetSecurityTest, TheLinkIsToldAndAnUntrustedServerIsRefusedWithItsReasonAndTheRowsKept) {
  if (!haveTls()) GTEST_SKIP() << "the test server exports no CA (scripts/pg-test-server)";
  // `ca` is the CA expected to trust the server. `other` is a different CA, used for the refusal
  // case.
  const std::string ca = env("BMS_TEST_PG_SSLROOTCERT"), other = env("BMS_TEST_PG_OTHERCA");
  struct Case {
    const char* name;
    ServerSettings settings;
    bool ok;
    std::string says; // in the link's text, or in the failure
  };
  ServerSettings byAddress = tls("verify-full", ca);
  byAddress.host = "127.0.0.1"; // the certificate names localhost only
  // verify-ca and disable are built from byAddress, so they also connect by address. Their success
  // shows that those modes don't check the host name.
  ServerSettings caOnly = byAddress;
  caOnly.sslMode = "verify-ca";
  ServerSettings plain = byAddress;
  plain.sslMode = "disable";
  // `ok` is whether the round must succeed. `says` must be found in the link text on success, and
  // must start the error on failure.
  const Case cases[] = {
      {"verify-full, the right CA", tls("verify-full", ca), true,
       "the server's certificate and host name verified against " + ca},
      {"another CA", tls("verify-full", other), false, "the server's certificate is not trusted (" + other + ")"},
      {"another host name", byAddress, false, "host name does not match the certificate"},
      {"verify-ca by address", caOnly, true, "verified against " + ca + ", its host name not checked"},
      {"require", tls("require", ""), true, "the server's certificate not verified (SslMode=require)"},
      {"disable", plain, true, "not encrypted (SslMode=disable)"},
  };
  test::StationLogins logins; // the server's password, to look for
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh station holding 5 unsent rows. That makes "5 pending" the exact sign
    // of a refused round.
    Station station(5);
    const auto round = station.forward(c.settings);
    const ForwardStatus status = station.status();
    EXPECT_EQ(round.ok, c.ok) << round.error;
    if (c.ok) {
      EXPECT_EQ(round.forwarded, 5u);
      EXPECT_EQ(status.waitingRows(), 0u);
      // ASSERT returns from the whole test body, so a missing link ends every remaining case, not
      // just this one.
      ASSERT_TRUE(status.link && status.encrypted);
      EXPECT_NE(status.link->find(c.says), std::string::npos) << *status.link;
      // Every mode except disable is expected to report the link as encrypted.
      EXPECT_EQ(*status.encrypted, c.settings.sslMode != "disable");
      ASSERT_TRUE(round.link);
      // The link text the round returns is the same text stored in the status, which is what a
      // reader of the status sees later.
      EXPECT_EQ(round.link->text, *status.link);
    } else {
      EXPECT_EQ(round.error.find(c.says), 0u) << round.error; // the plain words first
      // After a refusal, all 5 rows stay waiting both in the round and in the stored status. The
      // status is marked failing with the same reason, and no link is recorded.
      EXPECT_EQ(round.pending, 5u);
      EXPECT_EQ(status.waitingRows(), 5u);
      EXPECT_TRUE(status.failing());
      EXPECT_NE(status.lastFailure.value_or("").find(c.says), std::string::npos);
      EXPECT_FALSE(status.link);
      // Checks that no station login's password leaks into the failure text.
      expectNoPassword(round.error, logins.passwords());
    }
  }
}

// libpq's texts of the failures a fleet administrator meets, as this libpq words them.
TEST(PlainReason, TheCommonFailuresComeInPlainWordsFirst) {
  // These settings supply the names the plain reasons quote: login bench1, the mode and the CA
  // path. "bench 4" below is the station name the rows carry.
  ServerSettings s;
  s.host = "db";
  s.user = "bench1";
  s.sslMode = "verify-full";
  s.sslRootCert = "/etc/bms/ca.crt";
  const std::pair<std::string, std::string> cases[] = {
      {"connection to server at \"10.0.0.5\", port 5432 failed: SSL error: certificate verify failed",
       "the server's certificate is not trusted (/etc/bms/ca.crt): "},
      {"connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied",
       "no password for the login \"bench1\": add a line to the password file"},
      {"connection to server at \"10.0.0.5\", port 5432 failed: FATAL: password authentication failed for user \"bench1\"",
       "the server refused the login \"bench1\""},
      {"server does not support SSL, but SSL was required", "the server offers no encryption, and SslMode=verify-full asks for it"},
      {"root certificate file \"/etc/bms/ca.crt\" does not exist Either provide the file or change sslmode",
       "no CA file to check the server's certificate against"},
      {"invalid sslmode value: \"full\"", "SslMode must be one of"},
      {"ERROR: new row violates row-level security policy for table \"moremodule\"",
       "the server takes rows only under the station's login name, and these carry \"bench 4\": set Station=bench1"},
      {"ERROR: permission denied for table moremodule", "the login \"bench1\" may not add rows: make it a member of bms_station"},
  };
  // Each plain reason must start the result at position 0, and libpq's own text must still appear
  // somewhere after it.
  for (const auto& [libpq, plain] : cases) {
    SCOPED_TRACE(libpq);
    const std::string text = plainReason(s, "bench 4", libpq);
    EXPECT_EQ(text.find(plain), 0u) << text;
    EXPECT_NE(text.find(libpq), std::string::npos) << "libpq's own text is kept";
  }
  // A failure with no matching plain reason comes back exactly as libpq gave it, with nothing
  // added.
  EXPECT_EQ(plainReason(s, "bench 4", "could not connect: Connection refused"), "could not connect: Connection refused");
}

// Relative file names of [Database] count from the settings' folder, as a service runs from /.
TEST(ServerSettingsFiles, RelativeNamesCountFromTheSettingsFolder) {
  test::TempDir dir;
  {
    // The file uses CRLF line ends. The stream is closed when its block ends, so the file is
    // complete before it is read.
    std::ofstream ini(dir.path() / "ParaSeting.ini");
    ini << "[Database]\r\nHost=db\r\nSslMode=verify-full\r\nSslRootCert=tls/ca.crt\r\nSslCert=/etc/bms/station.crt\r\n"
           "SslKey=station.key\r\n";
  }
  const ServerSettings s = readServerSettings(link::PrivateProfile(dir.path() / "ParaSeting.ini"));
  EXPECT_EQ(s.sslMode, "verify-full");
  // The relative SslRootCert and SslKey are joined to the settings' folder; the absolute SslCert
  // stays as written.
  EXPECT_EQ(s.sslRootCert, (dir.path() / "tls/ca.crt").string());
  EXPECT_EQ(s.sslCert, "/etc/bms/station.crt");
  EXPECT_EQ(s.sslKey, (dir.path() / "station.key").string());
  // caFileText gives the resolved root certificate path here.
  EXPECT_EQ(s.caFileText(), s.sslRootCert);
}

// What a fleet administrator checks: two stations forward over the link they are given, neither
// can change or read the other's rows nor the tables, and a reader sees everything.
TEST_F(FleetSecurityTest, AStationLoginAddsAndReadsOnlyItsOwnRows) {
  test::StationLogins logins;
  const std::string a = "bms_t_bench1", b = "bms_t_bench2", reader = "bms_t_dashboard";
  // add returns an empty string on success. Two logins get the station role and one gets the
  // reader role.
  ASSERT_EQ(logins.add(a, std::string(kStationRole)), "");
  ASSERT_EQ(logins.add(b, std::string(kStationRole)), "");
  ASSERT_EQ(logins.add(reader, std::string(kReaderRole)), "");
  // Builds settings for a login and the station name its rows will carry; the two differ only in
  // the posing case. When CA files are exported it uses verify-full, otherwise the plain test
  // server.
  auto as = [&](const std::string& login, const std::string& station) {
    ServerSettings s = haveTls() ? tls("verify-full", env("BMS_TEST_PG_SSLROOTCERT")) : testServer();
    s.user = login;
    s.station = station;
    return s;
  };
  auto admin = serverConnection();
  // As admin, deletes rows that earlier runs left under these login names in every log table, so
  // the counts below start from zero.
  for (const std::string& login : {a, b})
    for (const auto table : recordlog::kLogTables)
      ASSERT_TRUE(admin.exec(QString("DELETE FROM %1 WHERE Station = '%2'")
                                 .arg(QString::fromUtf8(recordlog::tableName(table).data()), QString::fromStdString(login))))
          << admin.lastError;

  // Each station forwards its 6 rows under its own login and name, and every row must go across in
  // one round.
  Station first(6), second(6);
  for (auto [station, login] : {std::pair{&first, a}, std::pair{&second, b}}) {
    const auto round = station->forward(as(login, login));
    ASSERT_TRUE(round.ok) << round.error;
    EXPECT_EQ(round.forwarded, 6u);
  }
  // The server took a batch whose acknowledgement got lost: sent again, the rows are dropped there,
  // with no right beyond INSERT.
  {
    auto file = test::TestConnection::sqlite(first.database());
    // Setting Sent back to 0 makes the next round send every row of the first station again.
    ASSERT_TRUE(file.exec("UPDATE Outbox SET Sent = 0")) << file.lastError;
  }
  const auto again = first.forward(as(a, a));
  ASSERT_TRUE(again.ok) << again.error;
  // The round still succeeds and leaves nothing pending, even though the server keeps none of the
  // repeats.
  EXPECT_EQ(again.pending, 0u);

  // Rows under another station's name are refused, and kept.
  Station posing(3);
  // Login a sends rows named for station b. The error must tell the user to set Station=a, and all
  // 3 rows stay pending.
  const auto refused = posing.forward(as(a, b));
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("set Station=" + a), std::string::npos) << refused.error;
  EXPECT_EQ(refused.pending, 3u);

  const QString qa = QString::fromStdString(a), qb = QString::fromStdString(b);
  // Sums count(*) for one station over every log table, as seen through the given connection, so
  // the result shows only rows that connection can read.
  auto count = [](test::TestConnection& db, const QString& station) {
    long long n = 0;
    for (const auto table : recordlog::kLogTables)
      n += db.scalar(QString("SELECT count(*) FROM %1 WHERE Station = '%2'").arg(QString::fromUtf8(recordlog::tableName(table).data()), station))
               .toLongLong();
    return n;
  };
  // An md5 of every MoreModule row as text, in Source and LocalId order, read as admin. An equal
  // value at the end shows none of the statements changed a row.
  auto digest = [&] {
    return admin.scalar("SELECT md5(string_agg(t::text, '|' ORDER BY Source, LocalId)) FROM MoreModule t").toString();
  };
  const QString before = digest();

  auto station = serverConnection(a);
  ASSERT_TRUE(station.open()) << station.error();
  // A station login sees its own 6 rows and none of the other station's.
  EXPECT_EQ(count(station, qa), 6);
  EXPECT_EQ(count(station, qb), 0) << "a station reads another's rows";
  // Each statement must fail for a station login: updating, deleting, truncating, dropping,
  // creating a table or index, turning off row-level security, inserting under the other station's
  // name, and reading LatestModuleRecord.
  for (const QString& sql : {QString("UPDATE MoreModule SET PACK = 0"), QString("UPDATE MoreModule SET Station = '%1'").arg(qa),
                             QString("DELETE FROM MoreModule"), QString("TRUNCATE MoreModule"), QString("DROP TABLE MoreModule"),
                             QString("CREATE TABLE bms_t_mine (a int)"), QString("CREATE INDEX bms_t_i ON MoreModule (PACK)"),
                             QString("ALTER TABLE MoreModule DISABLE ROW LEVEL SECURITY"),
                             QString("INSERT INTO MoreModule (Source, LocalId, Station, RecordTime) VALUES ('x', 1, '%1', now())").arg(qb),
                             QString("SELECT count(*) FROM LatestModuleRecord")}) {
    SCOPED_TRACE(sql.toStdString());
    EXPECT_FALSE(station.exec(sql));
  }

  auto dashboard = serverConnection(reader);
  ASSERT_TRUE(dashboard.open()) << dashboard.error();
  // The reader login sees all 6 rows of each station.
  EXPECT_EQ(count(dashboard, qa), 6);
  EXPECT_EQ(count(dashboard, qb), 6);
  EXPECT_EQ(dashboard.scalar(QString("SELECT count(*) FROM LatestModuleRecord WHERE Station IN ('%1', '%2')").arg(qa, qb)).toInt(), 4)
      << dashboard.lastError; // two modules of each station in MoreModule
  // The reader can read but can neither delete nor insert.
  EXPECT_FALSE(dashboard.exec(QString("DELETE FROM MoreModule WHERE Station = '%1'").arg(qa)));
  EXPECT_FALSE(dashboard.exec(QString("INSERT INTO MoreModule (Source, LocalId, Station, RecordTime) VALUES ('x', 2, '%1', now())").arg(qb)));

  EXPECT_EQ(digest(), before) << "rows changed";
  // The other station's 6 rows are still there as admin sees them.
  EXPECT_EQ(count(admin, qb), 6);
}

// The probe that tells the forwarder a server is back: the server answers it, a closed port and a
// hung server do not, and the probe gives up on its bound.
TEST_F(FleetSecurityTest, TheProbeAnswersOnlyForALiveServer) {
  const std::atomic<bool> stop{false};
  // A live server answers within the bound given as the second argument.
  EXPECT_TRUE(ServerConnection::probe(testServer(), 3'000, stop));
  ServerSettings closed = testServer();
  // Port 1 on the loopback address, where nothing listens, so the connection is refused.
  closed.host = "127.0.0.1";
  closed.port = 1;
  EXPECT_FALSE(ServerConnection::probe(closed, 3'000, stop));
  // In this test SilentServer stands for a hung server: the probe reaches it but gets no answer. A
  // port of 0 means it has no port to connect to, and the test stops there.
  test::SilentServer hung;
  ASSERT_NE(hung.port(), 0);
  ServerSettings silent = closed;
  silent.port = hung.port();
  // The probe must give up on its 500 bound well inside 10 seconds.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ServerConnection::probe(silent, 500, stop));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // At least one accepted connection shows the probe reached the socket and failed by waiting, not
  // by being refused.
  EXPECT_GE(hung.accepted(), 1);
}

} // namespace
} // namespace bms::fleet
