#pragma once
// Runs the forwarding to the server (database_forwarder.h) on a thread of its own, on a schedule:
// rounds follow each other while a backlog waits, come kFlowMs apart while rows keep coming (a
// steady stream goes in batches rather than a statement per row) and every kIdleMs once a round
// found nothing (or while the local database cannot be read). A row therefore reaches a server that
// answers a few tenths of a second after it is logged, whatever the poll rate.
//
// After a failure of the server the next round waits a pause that doubles from kFirstRetryMs to
// kMaxRetryMs, drawn at random from its upper half so that the stations of a fleet do not come back
// all at once. Meanwhile a cheap probe (ServerConnection::probe) asks every kProbeMinMs to
// kProbeMaxMs whether the server answers again; once it does, the next round comes at most
// kAnsweredRetryMs after the last, and at least half that. Rows then flow within a few seconds of
// the server's return, however long it was away. A server that is down, refuses or never answers
// holds only this thread.
//
// Threads: the owner (the window's thread, or bmsctl's main thread) constructs, calls drain(),
// status() and stop(), and destroys; the forwarder thread owns the DatabaseForwarder (and with it
// both its connections) from start to end. They share the state behind `mutex_` and the stop flag.
// "Rows not forwarded", "reachable again" and the state of each new link leave through the
// LogEventQueue.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "recordlog/log_events.h"
#include "recordlog/row_forwarding.h"
#include "fleet/server_settings.h"

namespace bms::fleet {

// When the next round (and, while the server fails, the next probe) is due, from the outcome of the
// last one (times in milliseconds).
class ForwardSchedule {
public:
  static constexpr std::int64_t kFlowMs = 200;            // after a round that sent rows and caught up
  static constexpr std::int64_t kIdleMs = 500;            // after a round that found nothing (only local reads)
  static constexpr std::int64_t kFirstRetryMs = 5'000;    // after a failure, doubling ...
  static constexpr std::int64_t kMaxRetryMs = 60'000;     // ... up to this
  static constexpr std::int64_t kProbeMinMs = 1'000;      // between probes while the server fails
  static constexpr std::int64_t kProbeMaxMs = 3'000;
  static constexpr std::int64_t kAnsweredRetryMs = 5'000; // rounds at most this apart once it answers

  explicit ForwardSchedule(std::uint32_t seed = std::random_device{}()) : random_(seed) {}

  // `backlog`: rows the round left behind (it ran out of time with full batches); `sent`: rows it
  // sent. The time of the next round.
  std::int64_t next(bool ok, std::size_t backlog, std::int64_t nowMs, std::size_t sent = 0);
  // While the last round failed: when to probe next; nothing otherwise.
  std::optional<std::int64_t> probeAt() const { return probeAt_; }
  // The probe's outcome; the time of the next round.
  std::int64_t probed(bool answered, std::int64_t nowMs);

private:
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

  std::mt19937 random_;
  std::int64_t retryMs_ = kFirstRetryMs;
  std::int64_t lastRoundMs_ = 0;
  std::int64_t dueMs_ = 0;
  std::optional<std::int64_t> probeAt_;
};

class ForwarderThread final : public recordlog::RowForwarding {
public:
  // How long drain() waits for a first connection that is still being made.
  static constexpr int kConnectGraceMs = 100;
  static constexpr int kCancelCheckMs = 100;

  struct Status {
    bool connected = false;   // the server answered and the last round went well
    bool inRound = false;
    std::size_t rounds = 0;   // rounds finished
    std::size_t pending = 0;  // rows waiting after the last round
    bool lastOk = false;
    bool localFailed = false; // the last round could not read the local database
  };

  // `database` is the local Data.db; the events go to `events`, which outlives this object.
  ForwarderThread(std::filesystem::path database, ServerSettings settings, recordlog::LogEventQueue& events);
  ~ForwarderThread() override { stop(); }
  ForwarderThread(const ForwarderThread&) = delete;
  ForwarderThread& operator=(const ForwarderThread&) = delete;

  // Sends what waits while the server takes it: starts a round at once (even in the pause after a
  // failure) and returns once nothing waits, the server fails, `maxWaitMs` has passed or
  // `cancelled` (asked every kCancelCheckMs) says so. A connection under way to a server that has
  // not answered yet gets kConnectGraceMs from the start of its round; once the server answers, the
  // wait goes on. The rows still waiting, as last counted.
  std::size_t drain(int maxWaitMs, const std::function<bool()>& cancelled = {}) override;
  // Ends the thread; a connection attempt or statement under way is given up within 50 ms.
  void stop() override;

  Status status() const;

private:
  using Clock = std::chrono::steady_clock;
  void run(std::filesystem::path database, ServerSettings settings);
  // Under the lock: whether drain may stop waiting now.
  bool drainSettled(std::size_t roundsAtStart, Clock::time_point now) const;

  recordlog::LogEventQueue& events_;
  std::string serverText_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Status status_;
  Clock::time_point roundStart_{};
  bool serverAnswered_ = false; // in the round under way
  bool roundRequested_ = false;
  std::thread thread_;
};

} // namespace bms::fleet
