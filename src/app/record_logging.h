#pragma once
// The record logs of the main window: every record shown on the telemetry page or stored in the
// module table goes to its CSV file and database table in DataAccess (and on to the server the
// settings name), and while the automatic query runs it adds a column to the automatic-query grid.
// Belongs to the window's thread; the writing and the forwarding run on threads of the record log.

#include <functional>

#include "app/app_folders.h"
#include "link/clock.h"
#include "link/info_log.h"
#include "link/link_state.h"
#include "link/private_profile.h"
#include "link/status_line.h"
#include "telemetry/auto_query_grid.h"
#include "fleet/connect_database.h"
#include "telemetry/module_table.h"
#include "recordlog/record_log.h"
#include "telemetry/telemetry_page_model.h"
#include "telemetry/telemetry_routing.h"

namespace bms::app {

class RecordLogging {
public:
  // Failures go to the status line and the information log of the line.
  RecordLogging(const AppFolders& folders, const link::Clock& clock, link::StatusLine& status, link::InfoLog& info);

  // Sets the logging follow-ups of the routing (CSV row, database row, automatic-query column) and
  // the row loggers of the module table. The record time and the serial text of a displayed record
  // are those the page shows, and a NoModule row keeps the selected address of `link`;
  // `automaticQuery` is read at each record. While `replaying` says so, no row is written anywhere:
  // the records of a replay are shown, never logged as live.
  void attach(telemetry::TelemetryRouting& routing, telemetry::ModuleTable& table,
              const telemetry::TelemetryPageModel& page, const link::LinkState& link,
              std::function<bool()> automaticQuery, std::function<bool()> replaying = {});

  // Start-up: opens the database and reads the server of the [Database] section.
  void connectDatabase(const link::PrivateProfile& settings) { fleet::connectDatabase(log, settings); }
  // About once a second from a window timer: shows what the record writer and the forwarder, on
  // their own threads, have to say (failures, recoveries).
  void tick() { log.tick(); }
  // Window close: the writer writes what is queued (bounded wait) and what could not be written is
  // said in the information log.
  void close() { log.close(); }

  recordlog::RecordLog log;
  telemetry::AutoQueryGrid autoQuery; // SG_AutoQuery and SG_AutoQueryTitle on TS_AutoQuery
};

} // namespace bms::app
