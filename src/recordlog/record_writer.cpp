/*
 * Runs a writer thread that drains three CSV queues and one database queue, all guarded by a
 * single mutex, and writes each batch outside the lock. Calls on the owner's thread queue items,
 * start the thread on first use and signal wake_. After each turn the thread signals idle_, so
 * flush() and waitForBacklog() check their conditions again. settle() books every write's outcome
 * in the sink's SinkState, sets the retry pause, and raises an event when a sink starts failing
 * and another once it has caught up.
 */
#include "recordlog/record_writer.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

#include "recordlog/csv_log.h"

namespace bms::recordlog {

namespace {

// "YYYY-MM-DD HH:MM:SS" in local time, as the database's own datetime('now','localtime') writes it.
// Records come many a second: the text is made again only when the second has changed.
std::string localTimeNow() {
  thread_local std::time_t last = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now == last) return text;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buffer[32];
  text.assign(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local));
  last = now;
  return text;
}

} // namespace

RecordWriter::RecordWriter(std::filesystem::path dataAccess, LogEventQueue& events)
    : folder_(std::move(dataAccess)), events_(events) {}

RecordWriter::~RecordWriter() { close(0); }

std::filesystem::path RecordWriter::csvPath(LogTable table) const { return folder_ / csvFileName(table); }

void RecordWriter::ensureStarted() {
  // Called under the lock: once a thread has been started, thread_ stays joinable, so no second
  // thread is made, and none is started after close has set stop_.
  if (!thread_.joinable() && !stop_) thread_ = std::thread([this] { run(); });
}

void RecordWriter::appendCsv(LogTable table, std::string line) {
  {
    std::lock_guard lock(mutex_);
    // After close the item stays queued and counts as not written.
    const auto i = static_cast<std::size_t>(table);
    csvQueues_[i].push(std::move(line));
    ++sinks_[i].queued;
    ensureStarted();
  }
  wake_.notify_one();
}

void RecordWriter::insertDatabase(LogTable table, LogRow row, bool forServer) {
  // The time stamp is taken when the row is queued, not when it is written, so a row that is put
  // back and retried keeps its first time.
  DatabaseRow item{table, std::move(row), forServer, localTimeNow()};
  {
    std::lock_guard lock(mutex_);
    databaseQueue_.push(std::move(item));
    ++sinks_[sinkIndex(LogSink::Database)].queued;
    ensureStarted();
  }
  wake_.notify_one();
}

void RecordWriter::openDatabase() {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    openRequested_ = true;
    ensureStarted();
  }
  wake_.notify_one();
}

bool RecordWriter::idleLocked() const {
  // A pending open request, or an open that is under way, counts as work, so a flush after
  // openDatabase() waits until the open's outcome is known.
  if (openRequested_ || opening_ || !databaseQueue_.empty()) return false;
  for (const auto& q : csvQueues_)
    if (!q.empty()) return false;
  return std::all_of(sinks_.begin(), sinks_.end(), [](const SinkState& s) { return s.inFlight == 0; });
}

bool RecordWriter::flush(int maxWaitMs) {
  std::unique_lock lock(mutex_);
  // Without a thread nothing can change, so flush answers at once whether everything is already
  // written.
  if (!thread_.joinable()) return idleLocked();
  // While urgent_ is above 0, nextAttempt() allows a failing sink to be retried kUrgentRetryMs
  // after its last failure.
  ++urgent_;
  wake_.notify_one();
  const auto wait = std::chrono::milliseconds(std::max(maxWaitMs, 0));
  const bool idle = idle_.wait_for(lock, wait, [this] { return idleLocked(); });
  --urgent_;
  return idle;
}

void RecordWriter::close(int maxWaitMs) {
  flush(maxWaitMs);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool RecordWriter::backlogWithinLocked(std::size_t backlog) const {
  // After close nothing will be written any more, so the wait ends at once.
  if (stop_) return true;
  for (std::size_t i = 0; i < csvQueues_.size(); ++i)
    if (!sinks_[i].lastWriteFailed && csvQueues_[i].size() + sinks_[i].inFlight > backlog) return false;
  const SinkState& db = sinks_[sinkIndex(LogSink::Database)];
  return db.lastWriteFailed || databaseQueue_.size() + db.inFlight <= backlog;
}

bool RecordWriter::waitForBacklog(std::size_t backlog, int maxWaitMs) {
  std::unique_lock lock(mutex_);
  const auto wait = std::chrono::milliseconds(std::max(maxWaitMs, 0));
  return idle_.wait_for(lock, wait, [&] { return backlogWithinLocked(backlog); });
}

RecordWriter::Counts RecordWriter::counts(LogSink sink) const {
  std::lock_guard lock(mutex_);
  const std::size_t i = sinkIndex(sink);
  Counts c;
  // LogSink::Server has index 4, and sinks_ holds only four states, so its counts are all zero.
  if (i >= sinks_.size()) return c;
  const SinkState& s = sinks_[i];
  const bool database = sink == LogSink::Database;
  c.queued = s.queued;
  c.written = s.written;
  c.waiting = (database ? databaseQueue_.size() : csvQueues_[i].size()) + s.inFlight;
  c.dropped = database ? databaseQueue_.dropped() : csvQueues_[i].dropped();
  c.failing = s.failing;
  return c;
}

bool RecordWriter::databaseOpen() const {
  std::lock_guard lock(mutex_);
  return databaseOpen_;
}

bool RecordWriter::due(const SinkState& state, Clock::time_point now) const {
  return !state.failing || now >= nextAttempt(state);
}

RecordWriter::Clock::time_point RecordWriter::nextAttempt(const SinkState& state) const {
  // Example: a failure with retryMs 800 sets retryAt to failedAt + 800 ms; while a flush waits,
  // the sink is tried at failedAt + 50 ms instead.
  if (urgent_ > 0) return std::min(state.retryAt, state.failedAt + std::chrono::milliseconds(kUrgentRetryMs));
  return state.retryAt;
}

void RecordWriter::settle(LogSink sink, std::size_t count, const std::string& error, const link::Message& status,
                          std::size_t waiting, std::size_t dropped) {
  SinkState& s = sinks_[sinkIndex(sink)];
  s.inFlight = 0;
  const bool database = sink == LogSink::Database;
  // Named only in the messages of a failure and a recovery, not for every write.
  const auto subject = [&] {
    return database ? "Database " + databasePath().string() : csvFileName(static_cast<LogTable>(sinkIndex(sink)));
  };
  const char* unit = database ? "rows" : "lines";
  s.lastWriteFailed = !error.empty();
  if (error.empty()) {
    s.written += count;
    s.retryMs = kFirstRetryMs;
    if (!s.failing) return;
    s.writtenLate += count;
    // Recovery is announced only once the queue is empty, so the message counts every kept item
    // that was written late.
    if (waiting > 0) return; // still catching up
    s.failing = false;
    // Items dropped since the failure began: the queue's drop count now, minus its count when the
    // failure started.
    const std::size_t lost = dropped - s.droppedBefore;
    const link::Message text =
        database ? link::Message(BMS_TR("Database %1 is written again: %2 rows kept meanwhile were written late, %3 dropped."),
                                 databasePath().string(), s.writtenLate, lost)
                 : link::Message(BMS_TR("%1 is written again: %2 lines kept meanwhile were written late, %3 dropped."),
                                 subject(), s.writtenLate, lost);
    events_.push(LogEvent{sink, false, text, text.text(), lost > 0});
    return;
  }
  s.failedAt = Clock::now();
  s.retryAt = s.failedAt + std::chrono::milliseconds(s.retryMs);
  // The pause doubles up to kMaxRetryMs: 200, 400, 800, then 1000 ms for each further failure.
  s.retryMs = std::min(s.retryMs * 2, kMaxRetryMs);
  if (s.failing) return;
  s.failing = true;
  s.writtenLate = 0;
  s.droppedBefore = dropped;
  const std::string note = subject() + " cannot be written (" + error + "): its " + unit +
                           " are kept and written as soon as writing works again.";
  events_.push(LogEvent{sink, true, status, note, false});
}

void RecordWriter::run() {
  CsvLog csv(folder_);
  DatabaseLog database(folder_);
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const auto now = Clock::now();
    bool worked = false;

    for (std::size_t i = 0; i < csvQueues_.size(); ++i) {
      SinkState& s = sinks_[i];
      if (csvQueues_[i].empty() || !due(s, now)) continue;
      // Up to kCsvBatch lines leave the queue; counting them in inFlight keeps flush from seeing
      // the sink as idle while the file is written without the lock.
      std::vector<std::string> lines = csvQueues_[i].take(kCsvBatch);
      s.inFlight = lines.size();
      lock.unlock();
      const auto table = static_cast<LogTable>(i);
      const CsvLog::Result result = csv.append(table, lines);
      lock.lock();
      if (!result.ok()) csvQueues_[i].restore(std::move(lines));
      // settle gets the queue size after any restore, so a failed batch still counts as waiting.
      settle(csvSink(table), s.inFlight, result.error, CsvLog::message(result.outcome),
             csvQueues_[i].size(), csvQueues_[i].dropped());
      worked = true;
    }

    SinkState& db = sinks_[sinkIndex(LogSink::Database)];
    if ((openRequested_ || !databaseQueue_.empty()) && due(db, now)) {
      openRequested_ = false;
      std::vector<DatabaseRow> rows = databaseQueue_.take(kDatabaseBatch);
      db.inFlight = rows.size();
      // An empty take means only an open was asked for; opening_ keeps idleLocked() false while
      // the open runs outside the lock.
      opening_ = rows.empty();
      lock.unlock();
      const std::string error = rows.empty() ? database.open() : database.insert(rows);
      const bool open = database.isOpen();
      lock.lock();
      opening_ = false;
      databaseOpen_ = open;
      if (!error.empty()) databaseQueue_.restore(std::move(rows));
      settle(LogSink::Database, db.inFlight, error, DatabaseLog::failureMessage(error), databaseQueue_.size(),
             databaseQueue_.dropped());
      worked = true;
    }

    if (worked) {
      idle_.notify_all();
      continue;
    }
    // Nothing to do now: sleep until woken, or until the first failed sink may be tried again.
    std::optional<Clock::time_point> next;
    auto consider = [&](const SinkState& s, bool hasItems) {
      if (!hasItems || !s.failing) return;
      const auto at = nextAttempt(s);
      if (!next || at < *next) next = at;
    };
    for (std::size_t i = 0; i < csvQueues_.size(); ++i) consider(sinks_[i], !csvQueues_[i].empty());
    consider(db, !databaseQueue_.empty());
    idle_.notify_all();
    // If a failing sink still holds items, sleep at most until its retry time; otherwise sleep
    // until a new request notifies wake_.
    if (next)
      wake_.wait_until(lock, *next);
    else
      wake_.wait(lock);
  }
  lock.unlock();
  // The database is closed on this thread, the one that used it, after the lock has been released.
  database.close();
}

} // namespace bms::recordlog
