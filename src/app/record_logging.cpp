/*
 * Connects the telemetry routing and the module table to the record log. `attach` installs
 * callbacks that turn each displayed or stored record into a `LogRow` and send it to CSV and the
 * database. Every write is skipped while a replay is open. Displayed records take their time and
 * serial text from the page; module-table rows carry their own texts.
 */
#include "app/record_logging.h"

namespace bms::app {

namespace {

// SingleModule maps to the SingleModule table, and any other source to NoModule.
recordlog::LogTable tableOf(telemetry::TelemetrySource source) {
  return source == telemetry::TelemetrySource::SingleModule ? recordlog::LogTable::SingleModule
                                                            : recordlog::LogTable::NoModule;
}

} // namespace

RecordLogging::RecordLogging(const AppFolders& folders, const link::Clock& clock, link::StatusLine& status,
                             link::InfoLog& info)
    : log(folders.dataAccess(), clock, status, &info) {}

void RecordLogging::attach(telemetry::TelemetryRouting& routing, telemetry::ModuleTable& table,
                           const telemetry::TelemetryPageModel& page, const link::LinkState& link,
                           std::function<bool()> automaticQuery, std::function<bool()> replaying) {
  using namespace telemetry;
  // With no `replaying` function given (the default), every record counts as live.
  auto live = [replaying = std::move(replaying)] { return !replaying || !replaying(); };
  // The row of a displayed record: the page's record time (cell (4, 18)) and, for SingleModule, the
  // single-query serial text the page kept.
  auto pageRow = [&page, &link](const TelemetryRecord& record, TelemetrySource source) {
    const bool single = source == TelemetrySource::SingleModule;
    recordlog::LogRow row = recordlog::logRow(record, page.grid().cell(TelemetryPageModel::kRightValueColumn, 18),
                        single ? page.singleQuerySerialText() : std::string());
    // The plain query's answer comes from the selected address (the receiver checked it).
    if (!single) row.address = std::to_string(link.selectedAddress);
    return row;
  };
  // `live()` is asked at each record, so a replay opened after `attach` still suppresses the rows.
  routing.followUps.appendCsvRow = [this, pageRow, live](const TelemetryRecord& record, TelemetrySource source) {
    if (live()) log.appendCsv(tableOf(source), pageRow(record, source));
  };
  routing.followUps.insertDatabaseRow = [this, pageRow, live](const TelemetryRecord& record, TelemetrySource source) {
    if (live()) log.insertDatabase(tableOf(source), pageRow(record, source));
  };
  // An unset `automaticQuery` counts as false, so the column is added as not running.
  routing.followUps.addAutoQueryColumn = [this, &page, automaticQuery](const TelemetryRecord& record) {
    autoQuery.add(record, page.lastCapacityRetention(), automaticQuery && automaticQuery());
  };
  // Module-table rows always go to the MoreModule table, built straight from the table's texts
  // rather than the page.
  table.appendCsvRow = [this, live](const ModuleRowTexts& texts) {
    if (live()) log.appendCsv(recordlog::LogTable::MoreModule, recordlog::LogRow{texts.recordTime, texts.address, texts.values});
  };
  table.insertDatabaseRow = [this, live](const ModuleRowTexts& texts) {
    if (live()) log.insertDatabase(recordlog::LogTable::MoreModule, recordlog::LogRow{texts.recordTime, texts.address, texts.values});
  };
}

} // namespace bms::app
