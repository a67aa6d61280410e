#pragma once
// What the shared PostgreSQL server holds for the stations: the tables NoModule, SingleModule and
// MoreModule (the local columns plus the row's origin), an index per table for the queries people
// run (station, module address, record time), and the view LatestModuleRecord with the latest
// record of every module of every station.
//
// An administrator makes them once (bmsctl server-init, server_init.h); a station only checks that
// its tables are there, and says to run server-init when they are not.

#include <string>
#include <string_view>

#include "recordlog/log_row.h"
#include "fleet/server_connection.h"

namespace bms::fleet {

inline constexpr std::string_view kLatestRecordView = "LatestModuleRecord";

// "MoreModule_Station_Module_Time", "NoModule_Station_Time" (no module column there).
std::string serverIndexName(recordlog::LogTable table);
std::string serverTableSql(recordlog::LogTable table);
std::string serverIndexSql(recordlog::LogTable table);
// CREATE OR REPLACE of the view: it walks MoreModule's index from module to module.
std::string serverViewSql();

// Whether the record tables are there; when not, `error` says to run server-init. One query.
bool checkServerSchema(ServerConnection& server, std::string& error);

} // namespace bms::fleet
