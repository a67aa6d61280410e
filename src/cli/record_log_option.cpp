/*
 * Implements --data-dir logging. The constructor creates a RecordLog under DIR/DataAccess and
 * connects it to the server settings of DIR/ParaSeting.ini. attach points the routing's and the
 * module table's CSV and database hooks at that log, tick and keepPace run while the command
 * polls, and finish writes, forwards and closes at the end. Without --data-dir, log_ stays null
 * and every method returns at once, so callers need not check active() first.
 */
#include "cli/record_log_option.h"

#include <filesystem>

#include "link/private_profile.h"
#include "fleet/connect_database.h"
#include "fleet/forward_status.h"

namespace bms::cli {

namespace {

// SingleModule records go to the SingleModule table; every other source goes to NoModule.
recordlog::LogTable tableOf(telemetry::TelemetrySource source) {
  return source == telemetry::TelemetrySource::SingleModule ? recordlog::LogTable::SingleModule
                                                            : recordlog::LogTable::NoModule;
}

} // namespace

RecordLogOption::RecordLogOption(const Arguments& a, const link::Clock& clock, link::InfoLog& info, std::ostream& err)
    : clock_(clock), err_(err) {
  const auto dir = a.option("data-dir");
  if (!dir) return;
  const std::filesystem::path folder(*dir);
  // The window creates DataAccess at start-up; so does the command.
  std::error_code ec;
  // An error is kept in ec and not reported; construction goes on and builds the log either way.
  std::filesystem::create_directories(folder / "DataAccess", ec);
  status_.onChange = [this] {
    std::string text = status_.text();
    // Only the leading spaces are removed; a text made only of spaces makes find_first_not_of
    // return npos, which erases the whole string.
    text.erase(0, text.find_first_not_of(' '));
    err_ << "bmsctl: " << text << "\n";
  };
  log_ = std::make_unique<recordlog::RecordLog>(folder / "DataAccess", clock_, status_, &info);
  const link::PrivateProfile settings(folder / "ParaSeting.ini");
  // A problem with the settings file is reported but does not stop the command: the log is still
  // connected with whatever settings were read.
  if (settings.problem()) err_ << "bmsctl: " << *settings.problem() << "\n";
  fleet::connectDatabase(*log_, settings);
}

void RecordLogOption::attach(telemetry::TelemetryRouting& routing, telemetry::ModuleTable& table,
                             const std::string& serialText) {
  if (!log_) return;
  using namespace telemetry;
  moduleNumber_ = serialText;
  auto row = [this](const TelemetryRecord& record, TelemetrySource source) {
    const bool single = source == TelemetrySource::SingleModule;
    // The row's time is the clock's time when the row is built. SingleModule rows carry the module
    // number as SerialNO; NoModule rows get an empty serial and take the number as their address
    // instead.
    recordlog::LogRow r = recordlog::logRow(record, link::recordTimeText(clock_.now()), single ? moduleNumber_ : std::string());
    if (!single) r.address = moduleNumber_; // the module number is the address asked
    return r;
  };
  // Both routing hooks capture this and a copy of row, so this object must outlive the routing's
  // use of them.
  routing.followUps.appendCsvRow = [this, row](const TelemetryRecord& record, TelemetrySource source) {
    log_->appendCsv(tableOf(source), row(record, source));
  };
  routing.followUps.insertDatabaseRow = [this, row](const TelemetryRecord& record, TelemetrySource source) {
    log_->insertDatabase(tableOf(source), row(record, source));
  };
  // Module-table rows arrive with their own record time and address texts, so they use neither the
  // clock nor moduleNumber_.
  table.appendCsvRow = [this](const ModuleRowTexts& texts) {
    log_->appendCsv(recordlog::LogTable::MoreModule, recordlog::LogRow{texts.recordTime, texts.address, texts.values});
  };
  table.insertDatabaseRow = [this](const ModuleRowTexts& texts) {
    log_->insertDatabase(recordlog::LogTable::MoreModule, recordlog::LogRow{texts.recordTime, texts.address, texts.values});
  };
}

void RecordLogOption::tick() {
  if (log_) log_->tick();
}

// With no log there is nothing to wait for, so the pace always counts as kept.
bool RecordLogOption::keepPace() { return !log_ || log_->waitForBacklog(kPaceBacklog, kPaceWaitMs); }

recordlog::RecordLog::Unwritten RecordLogOption::finish(int forwardWaitMs, const std::function<bool()>& cancelled) {
  if (!log_) return {};
  // The steps run in order: queued records are flushed with a bounded wait, then forwarding is
  // drained for at most forwardWaitMs, and close(0) waits no further.
  log_->flush(recordlog::RecordLog::kCloseWaitMs);
  log_->drainForwarding(forwardWaitMs, cancelled);
  // Read before close; the outbox is only checked when a forwarder ran.
  const bool forwarding = log_->forwarding();
  const recordlog::RecordLog::Unwritten unwritten = log_->close(0);
  if (!forwarding) return unwritten;
  // Counted in the file once the forwarder has ended: nothing changes it any more.
  std::string error;
  // A status that cannot be read is passed over without a message, and so is an empty outbox.
  // Otherwise one row prints "1 row still waits" and three print "3 rows still wait".
  const auto status = fleet::readForwardStatus(log_->databasePath(), error);
  if (status && status->waitingRows() > 0)
    err_ << "bmsctl: " << status->waitingRows() << (status->waitingRows() == 1 ? " row still waits" : " rows still wait")
         << " in the outbox of " << log_->databasePath().string() << "; the next run forwards them\n";
  return unwritten;
}

} // namespace bms::cli
