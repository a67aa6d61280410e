#pragma once
// What the shared PostgreSQL server holds for the stations: the tables NoModule, SingleModule and
// MoreModule (the local columns plus the row's origin), an index per table for the queries people
// run (station, module address, record time), and the view LatestModuleRecord with the latest
// record of every module of every station.
//
// The forwarder makes sure of them when it connects: whatever is missing is created in one
// transaction, under an advisory lock so that stations starting together do not trip over each
// other, and without touching a row, so a server set up by an older version gains the index and
// the view and keeps its rows.

#include <string>
#include <string_view>

#include "recordlog/log_row.h"
#include "fleet/server_connection.h"

namespace bms::fleet {

inline constexpr std::string_view kLatestRecordView = "LatestModuleRecord";

// "MoreModule_Station_Module_Time", "NoModule_Station_Time" (no module column there).
std::string serverIndexName(recordlog::LogTable table);
std::string serverTableSql(recordlog::LogTable table);

// Creates what is missing. A server that has everything costs one query.
bool ensureServerSchema(ServerConnection& server, std::string& error);

} // namespace bms::fleet
