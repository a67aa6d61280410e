#pragma once
// Writes the logged records to the CSV files and the local database on a thread of its own, so the
// poll tick never waits on a disk or a lock.
//
// Threads: the owner (the window's thread, or bmsctl's main thread) calls every public function;
// the writer thread runs run() and owns the CsvLog and the DatabaseLog (with its Qt Sql connection)
// from start to end. They share only the state behind `mutex_`: one bounded queue per CSV file and
// one for the database, the counters and the requests. Messages for the user leave through the
// LogEventQueue, which the owner drains.
//
// Nothing is lost while it can be kept: an item leaves its queue only once it is written. A write
// that fails (disk full, database locked) puts its items back in front and is tried again after a
// pause that grows from kFirstRetryMs to kMaxRetryMs, in order, while new items queue up behind. A
// queue holds at most kQueueCapacity items; beyond that the oldest are dropped and counted. An owner
// that may wait (bmsctl, never the window) keeps its records within what the writer can write with
// waitForBacklog().

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "recordlog/bounded_queue.h"
#include "recordlog/database_log.h"
#include "recordlog/log_events.h"
#include "recordlog/log_row.h"

namespace bms::recordlog {

class RecordWriter {
public:
  static constexpr std::size_t kQueueCapacity = 10'000; // per CSV file, and for the database
  // Each turn of the writer writes a batch to every sink that has items: the same size for the
  // files as for the database, so that a file keeps pace with the database.
  static constexpr std::size_t kCsvBatch = 256;      // lines per write
  static constexpr std::size_t kDatabaseBatch = 256; // rows per transaction
  static constexpr int kFirstRetryMs = 200;
  static constexpr int kMaxRetryMs = 1'000;
  static constexpr int kUrgentRetryMs = 50; // while the owner waits for the queues to empty

  struct Counts {
    std::size_t queued = 0;  // items handed in
    std::size_t written = 0; // items written
    std::size_t waiting = 0; // items kept, not yet written
    std::size_t dropped = 0; // items dropped from a full queue
    bool failing = false;
    std::size_t notWritten() const { return waiting + dropped; }
  };

  // `dataAccess` is the DataAccess folder; the events go to `events` (owned by the caller, outlives
  // this writer).
  RecordWriter(std::filesystem::path dataAccess, LogEventQueue& events);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Queues a CSV line (without its line end) for the table's file.
  void appendCsv(LogTable table, std::string line);
  // Queues a database row, stamped with the local time now as its RecordTime; `forServer` also
  // queues it in the outbox for forwarding.
  void insertDatabase(LogTable table, LogRow row, bool forServer);
  // Asks the writer to open the database now (start-up), so a failure shows before the first record.
  void openDatabase();

  // Waits until every queued item is written (true), or `maxWaitMs` has passed (false). Failed
  // writes are tried again every kUrgentRetryMs meanwhile.
  bool flush(int maxWaitMs);
  // flush, then ends the thread. What still waits is counted as not written.
  void close(int maxWaitMs);
  // Waits until no sink has more than `backlog` items waiting, or `maxWaitMs` has passed; whether
  // that is so. A sink whose last write failed is not waited for: its queue keeps what it can
  // meanwhile, as it does for an owner that never waits.
  bool waitForBacklog(std::size_t backlog, int maxWaitMs);

  Counts counts(LogSink sink) const;
  // Whether the writer has the database open (after openDatabase or the first row).
  bool databaseOpen() const;

  std::filesystem::path csvPath(LogTable table) const;
  std::filesystem::path databasePath() const { return folder_ / kDatabaseFileName; }

private:
  using Clock = std::chrono::steady_clock;
  struct SinkState {
    bool failing = false;         // from a failed write until everything kept is written
    bool lastWriteFailed = false; // while failing, until a write works again
    int retryMs = kFirstRetryMs;
    Clock::time_point failedAt{}; // the last failed attempt
    Clock::time_point retryAt{};
    std::size_t inFlight = 0;    // taken out for the write under way
    std::size_t queued = 0;
    std::size_t written = 0;
    std::size_t writtenLate = 0; // since the failure began
    std::size_t droppedBefore = 0; // queue's drop count when the failure began
  };

  void ensureStarted();
  void run();
  // Under the lock: whether the sink may be written now, and when it may be next.
  bool due(const SinkState& state, Clock::time_point now) const;
  Clock::time_point nextAttempt(const SinkState& state) const;
  // Under the lock: books the outcome of a write of `count` items and raises the events.
  void settle(LogSink sink, std::size_t count, const std::string& error, const link::Message& status, std::size_t waiting,
              std::size_t dropped);
  bool idleLocked() const;
  bool backlogWithinLocked(std::size_t backlog) const;

  std::filesystem::path folder_;
  LogEventQueue& events_;

  mutable std::mutex mutex_;
  std::condition_variable wake_; // work for the writer
  std::condition_variable idle_; // a write finished: for flush
  std::array<BoundedQueue<std::string>, 3> csvQueues_{BoundedQueue<std::string>(kQueueCapacity),
                                                      BoundedQueue<std::string>(kQueueCapacity),
                                                      BoundedQueue<std::string>(kQueueCapacity)};
  BoundedQueue<DatabaseRow> databaseQueue_{kQueueCapacity};
  std::array<SinkState, 4> sinks_{};
  bool openRequested_ = false;
  bool opening_ = false; // an open is under way outside the lock: not idle until its outcome is out
  bool databaseOpen_ = false;
  int urgent_ = 0; // owners waiting in flush
  bool stop_ = false;
  std::thread thread_; // started with the first request
};

} // namespace bms::recordlog
