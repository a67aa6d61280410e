/*
 * Writes each logged telemetry record to two sinks in turn, the CSV log and the database log. It
 * also owns an optional DatabaseForwarder built from the settings. The three public log calls only
 * choose the table and build the row; log() does the writing.
 */
#include "telemetry/record_log.h"

namespace bms::telemetry {

RecordLog::RecordLog(std::filesystem::path dataAccess, const link::Clock& clock, link::StatusLine& status,
                     link::InfoLog* info)
    : clock_(clock), status_(status), info_(info), csv_(dataAccess, status), database_(dataAccess, clock, status, info) {}

void RecordLog::connectDatabase(const link::PrivateProfile& settings) {
  database_.open();
  // Any earlier forwarder is destroyed first, so calling this again leaves at most one forwarder,
  // and it is built only when the settings enable a server.
  forwarder_.reset();
  database_.setQueueForServer(false); // until a server is named again
  ServerSettings server = readServerSettings(settings);
  if (server.enabled()) forwarder_ = std::make_unique<DatabaseForwarder>(database_, std::move(server), clock_, status_, info_);
}

void RecordLog::log(LogTable table, const LogRow& row) {
  // The outcomes of both halves are ignored here; appendCsv and insertDatabase return them.
  csv_.append(table, row);
  database_.insert(table, row);
}

void RecordLog::logNoModule(const TelemetryRecord& record, const std::string& recordTime) {
  log(LogTable::NoModule, logRow(record, recordTime));
}

void RecordLog::logSingleModule(const TelemetryRecord& record, const std::string& recordTime,
                                const std::string& serialText) {
  log(LogTable::SingleModule, logRow(record, recordTime, serialText));
}

void RecordLog::logMoreModule(const std::string& recordTime, const std::string& addressText,
                              const std::array<std::string, 37>& values) {
  log(LogTable::MoreModule, LogRow{recordTime, addressText, values});
}

void RecordLog::tick() {
  if (forwarder_) forwarder_->tick();
}

} // namespace bms::telemetry
