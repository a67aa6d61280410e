#pragma once
// Forwarding of the logged rows to a shared PostgreSQL server, for many stations logging to one
// place. The local database stays the record of truth: each inserted row is queued in its Outbox
// table, and the forwarder copies unsent rows to the server in batches, one statement per batch,
// then marks them sent (at the end of the round, when the record writer lets it; until then they
// are not sent again, and forward-status still counts them as waiting). A server that is down or restarted loses nothing; the rows wait and go when
// it is back. The server keys every row by (Source, LocalId), the local database's id and the outbox
// entry, so a batch that reached the server but was not marked sent is never stored twice.
//
// One round (forwardNow) connects when needed (checking that the server has the tables, server_schema.h)
// and sends batches until nothing waits or the round's budget is spent. The time of the last forward,
// the time and reason of the last failure and the state of the latest link are kept in the local
// table Meta (forward_status.h). Every wait is bounded: the connection by the connect timeout, each
// statement by kStatementTimeoutMs, and all of them end at once when `stop` is set.
//
// Belongs to one thread (the forwarder thread, forwarder_thread.h): it opens its own connection to
// the local database file and its own connection to the server, and uses both only there.

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recordlog/log_row.h"
#include "fleet/server_connection.h"
#include "fleet/server_settings.h"

namespace bms::fleet {

class DatabaseForwarder {
public:
  static constexpr int kBatchRows = 1'000;
  static constexpr int kStatementTimeoutMs = 5'000;
  static constexpr int kRoundBudgetMs = 2'000; // a round starts no batch after this
  static constexpr int kLocalBusyTimeoutMs = 100;
  // The forwarder's commits leave the checkpoint (the write-ahead log copied into the file, with a
  // disk sync that can take seconds on a busy disk while the rows of the round wait) to the record
  // writer, whose connection makes it at SQLite's 1000 pages; only a long backlog marked while the
  // writer is idle lets the log grow to this many pages and the forwarder make it.
  static constexpr int kLocalCheckpointPages = 10'000;
  static constexpr int kFinalMarkAttempts = 20; // at the end, each waiting up to kLocalBusyTimeoutMs
  static constexpr std::size_t kPatientMarkRows = 4 * kBatchRows; // from this many unmarked, a round waits to mark

  struct Round {
    bool ok = false;            // the server took every batch that was tried
    bool caughtUp = false;      // ok, and the last batch of every table was not full: the round saw
                                // everything that waited when it looked
    bool localFailed = false;   // the local database could not be read or was busy (the record writer
                                // reports a file that stays unusable); the server connection is kept
    std::size_t forwarded = 0;  // rows sent in this round
    std::size_t pending = 0;    // rows still waiting afterwards
    std::string error;          // why the round stopped, empty when ok
    std::optional<LinkSecurity> link; // the round made a new connection, encrypted or not
  };

  // `database` is the local Data.db.
  DatabaseForwarder(std::filesystem::path database, ServerSettings settings, const std::atomic<bool>& stop);
  ~DatabaseForwarder();
  DatabaseForwarder(const DatabaseForwarder&) = delete;
  DatabaseForwarder& operator=(const DatabaseForwarder&) = delete;

  const ServerSettings& settings() const { return settings_; }
  // The station name sent with every row: the settings' Station, or the computer's host name.
  const std::string& station() const { return station_; }

  // One round now: connect when needed, send batches until nothing waits or the budget is spent.
  // A failure closes the server connection; the next round opens it again.
  Round forwardNow();

  // Rows queued and not yet sent (0 when the local database cannot be read).
  std::size_t pendingRows();
  bool connected() const { return server_.isOpen(); }
  void disconnect() { server_.close(); }

  // Called on this thread when the server first answers a connection attempt, in the middle of a
  // round: it is alive, however long the rest of the round takes.
  void onServerAnswer(std::function<void()> handler) { server_.onFirstAnswer = std::move(handler); }

private:
  bool openLocal(std::string& error);
  void closeLocal();
  bool connect(std::string& error);
  // Sends one batch of `table`; the number of rows sent, or -1 with `error` set.
  long long forwardBatch(recordlog::LogTable table, std::string& error);
  // Keep in Meta the time and reason of a failed round, and the time of one that went well.
  void noteFailure(const std::string& error);
  void noteSuccess();
  void noteLink();
  // Marks the outbox entries sent (or gone) so far; true when none is left unmarked. `patient`: wait
  // up to kLocalBusyTimeoutMs for the record writer's lock, else only take it when it is free.
  bool markSent(bool patient = true);

  std::filesystem::path database_;
  ServerSettings settings_;
  std::string station_;
  std::string localConnection_;
  std::string sourceId_;
  const std::atomic<bool>& stop_;
  ServerConnection server_;
  // A round that went well notes it even without rows: the first one, and the first after a failure.
  bool noteNextSuccess_ = true;
  bool newLink_ = false;     // connected and not yet told in a round that went well
  bool localFailed_ = false; // the round under way failed on the local file
  std::optional<LinkSecurity> unnotedLink_; // the latest link, until it is in Meta
  // Outbox entries the server has (or whose rows are gone) and that are not marked so yet, and per
  // table the last entry taken, so that they are not sent again meanwhile.
  std::vector<qlonglong> sentUnmarked_;
  std::vector<qlonglong> goneUnmarked_;
  std::array<qlonglong, 3> after_{};
};

} // namespace bms::fleet
