#pragma once
// Forwarding of the logged rows to a shared PostgreSQL server, for many stations logging to one
// place. The local database stays the record of truth: each inserted row is queued in its Outbox
// table, and the forwarder copies unsent rows to the server in batches, one transaction per batch,
// then marks them sent. A server that is down or restarted loses nothing; the rows wait and go when
// it is back. The server keys every row by (Source, LocalId), the local database's id and the outbox
// entry, so a batch that reached the server but was not marked sent is never stored twice.
//
// Settings: section [Database] of ParaSeting.ini with Host, Port, Database, User and optionally
// Station (a name for this computer, the host name by default) and ConnectTimeout (seconds, 3 by
// default). Forwarding is off without Host. The password is never read from our files: libpq takes
// it from the PostgreSQL password file (~/.pgpass or PGPASSFILE) or from PGPASSWORD.
//
// The shell calls tick() from a timer on the user-interface thread. Each attempt is bounded: the
// connection by the connect timeout, statements by a statement timeout, and one round by a time budget.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/info_log.h"
#include "link/private_profile.h"
#include "link/status_line.h"
#include "telemetry/database_log.h"

namespace bms::telemetry {

namespace server_key {
inline constexpr std::string_view kSection = "Database";
inline constexpr std::string_view kHost = "Host";
inline constexpr std::string_view kPort = "Port";
inline constexpr std::string_view kDatabase = "Database";
inline constexpr std::string_view kUser = "User";
inline constexpr std::string_view kStation = "Station";
inline constexpr std::string_view kConnectTimeout = "ConnectTimeout";
inline constexpr std::string_view kPassword = "Password"; // recognised only to be refused
} // namespace server_key

struct ServerSettings {
  std::string host;
  int port = 5432;
  std::string database; // empty: libpq's default (the user name)
  std::string user;     // empty: libpq's default (the login name)
  std::string station;  // empty: the computer's host name
  int connectTimeoutS = 3;
  bool passwordIgnored = false; // the section held a Password key, which is never used

  bool enabled() const { return !host.empty(); }
};

ServerSettings readServerSettings(const link::PrivateProfile& settings);

class DatabaseForwarder {
public:
  static constexpr int kBatchRows = 200;
  static constexpr std::int64_t kIdleMs = 2'000;        // between rounds once everything is sent
  static constexpr std::int64_t kFirstRetryMs = 5'000;  // after a failure, doubling ...
  static constexpr std::int64_t kMaxRetryMs = 60'000;   // ... up to this
  static constexpr std::int64_t kRoundBudgetMs = 250;   // one round stops starting batches after this
  static constexpr int kStatementTimeoutMs = 5'000;

  struct Round {
    bool ok = false;            // the server took every batch that was tried
    std::size_t forwarded = 0;  // rows sent in this round
    std::size_t pending = 0;    // rows still waiting afterwards
    std::string error;          // why the round stopped, empty when ok
  };

  // Queues every row the log inserts from now on when the settings name a server.
  DatabaseForwarder(DatabaseLog& local, ServerSettings settings, const link::Clock& clock, link::StatusLine& status,
                    link::InfoLog* info);
  ~DatabaseForwarder();
  DatabaseForwarder(const DatabaseForwarder&) = delete;
  DatabaseForwarder& operator=(const DatabaseForwarder&) = delete;

  bool enabled() const { return settings_.enabled(); }
  const ServerSettings& settings() const { return settings_; }

  // Runs a round when one is due: at once while rows wait after a good round, kIdleMs after a round
  // that sent everything, and after a failure with a growing pause.
  void tick();
  // One round now, whatever the schedule: connect when needed, send batches until nothing waits or
  // the budget is spent. A failure is reported (at most once a minute) and closes the connection.
  Round forwardNow();

  // Rows queued and not yet sent.
  std::size_t pendingRows() const;
  bool connected() const;
  std::int64_t nextAttemptMs() const { return nextAttemptMs_; }
  // Closes the server connection; the next round opens it again.
  void disconnect();

  // "host:port/database".
  std::string serverText() const;

private:
  bool connect(std::string& error);
  // Sends one batch of `table`; the number of rows sent, or -1 with `error` set.
  long long forwardBatch(LogTable table, std::string& error);

  DatabaseLog& local_;
  ServerSettings settings_;
  const link::Clock& clock_;
  FailureReport report_;
  std::string connectionName_;
  std::string station_;
  std::int64_t nextAttemptMs_ = 0;
  std::int64_t retryMs_ = kFirstRetryMs;
};

} // namespace bms::telemetry
