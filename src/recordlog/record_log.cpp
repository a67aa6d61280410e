/*
 * Sends each logged row to the RecordWriter's CSV queue and its database queue, and turns what the
 * worker threads report into status-line and information-log messages. tick(), called on the
 * owner's thread, drains the LogEventQueue into one FailureReport per sink (indexed by LogSink)
 * and then polls them all. While a RowForwarding is set, database rows are queued with forServer
 * true. close() flushes, ends forwarding and the writer, then reports what was left unwritten.
 */
#include "recordlog/record_log.h"

#include "link/colour.h"

namespace bms::recordlog {

RecordLog::RecordLog(std::filesystem::path dataAccess, const link::Clock& clock, link::StatusLine& status,
                     link::InfoLog* info)
    : status_(status), info_(info),
      reports_{FailureReport(clock, status, info), FailureReport(clock, status, info),
               FailureReport(clock, status, info), FailureReport(clock, status, info),
               FailureReport(clock, status, info)},
      writer_(std::make_unique<RecordWriter>(std::move(dataAccess), events_)) {}

RecordLog::~RecordLog() {
  // The status line and the information log may be gone already: no report here, only the wait.
  stopForwarding();
  // After close() has already waited, the destructor does not wait again; otherwise the writer
  // gets kCloseWaitMs to write what is queued.
  writer_->close(closed_ ? 0 : kCloseWaitMs);
}

void RecordLog::stopForwarding() {
  if (forwarder_) forwarder_->stop();
  forwarder_.reset();
  // Rows queued from now on go to the database only, not to the outbox.
  queueForServer_ = false;
}

void RecordLog::openDatabase() {
  // Opening the database ends any forwarding, so forwardTo() has to be called after
  // openDatabase(), not before it.
  stopForwarding();
  writer_->openDatabase();
}

void RecordLog::forwardTo(std::unique_ptr<RowForwarding> forwarding) {
  stopForwarding();
  forwarder_ = std::move(forwarding);
  queueForServer_ = forwarder_ != nullptr;
}

void RecordLog::appendCsv(LogTable table, const LogRow& row) { writer_->appendCsv(table, csvLine(table, row)); }

void RecordLog::insertDatabase(LogTable table, const LogRow& row) {
  writer_->insertDatabase(table, row, queueForServer_);
}

void RecordLog::insertDatabase(LogTable table, LogRow&& row) {
  writer_->insertDatabase(table, std::move(row), queueForServer_);
}

void RecordLog::log(LogTable table, LogRow row) {
  appendCsv(table, row);
  // The CSV line is built from the row first, and only then is the row moved into the database
  // queue.
  insertDatabase(table, std::move(row));
}

void RecordLog::logNoModule(const telemetry::TelemetryRecord& record, const std::string& recordTime) {
  log(LogTable::NoModule, logRow(record, recordTime));
}

void RecordLog::logSingleModule(const telemetry::TelemetryRecord& record, const std::string& recordTime,
                                const std::string& serialText) {
  log(LogTable::SingleModule, logRow(record, recordTime, serialText));
}

void RecordLog::logMoreModule(const std::string& recordTime, const std::string& addressText,
                              const std::array<std::string, 37>& values) {
  log(LogTable::MoreModule, LogRow{recordTime, addressText, values});
}

void RecordLog::tick() {
  for (LogEvent& e : events_.takeAll()) {
    // A note-only event skips the failure reports and their limit and is shown at once, as a
    // success.
    if (e.noteOnly) {
      status_.success(e.status);
      if (info_) info_->note(e.note, link::colour::kGreen);
      continue;
    }
    FailureReport& report = reports_[sinkIndex(e.sink)];
    if (e.failing)
      report.failing(std::move(e.status), std::move(e.note));
    else
      report.recovered(e.status, e.note, e.mustShow);
  }
  for (FailureReport& report : reports_) report.poll();
}

bool RecordLog::flush(int maxWaitMs) {
  const bool written = writer_->flush(maxWaitMs);
  tick();
  return written;
}

std::size_t RecordLog::drainForwarding(int maxWaitMs, const std::function<bool()>& cancelled) {
  if (!forwarder_) return 0;
  const std::size_t waiting = forwarder_->drain(maxWaitMs, cancelled);
  tick();
  return waiting;
}

RecordLog::Unwritten RecordLog::unwritten() const {
  Unwritten u;
  for (const LogTable table : kLogTables) u.csvLines += writer_->counts(csvSink(table)).notWritten();
  u.databaseRows = writer_->counts(LogSink::Database).notWritten();
  return u;
}

RecordLog::Unwritten RecordLog::close(int maxWaitMs) {
  // A second close only recounts what was not written; it shows no new message.
  if (closed_) return unwritten();
  writer_->flush(maxWaitMs);
  stopForwarding();
  // The flush above already did the waiting, so the writer thread ends without waiting again.
  writer_->close(0);
  closed_ = true;
  tick();
  const Unwritten u = unwritten();
  if (!u.any()) return u;
  std::string text;
  const char* separator = "";
  for (const LogTable table : kLogTables) {
    const std::size_t n = writer_->counts(csvSink(table)).notWritten();
    if (n == 0) continue;
    // With 3 lines left for one CSV file and 5 database rows, the text names that file with "3
    // lines", then the database file with "5 rows", joined by ", ".
    text += separator + csvFileName(table) + " " + std::to_string(n) + " lines";
    separator = ", ";
  }
  if (u.databaseRows > 0)
    text += separator + std::string(kDatabaseFileName) + " " + std::to_string(u.databaseRows) + " rows";
  const link::Message message(BMS_TR("Records not written at close: %1."), text);
  status_.failure(message);
  if (info_) info_->note(message.text(), link::colour::kFailure);
  return u;
}

} // namespace bms::recordlog
