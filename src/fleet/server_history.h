#pragma once
// Reads a module's history back from the shared PostgreSQL server the record logs forward to: its
// rows of SingleModule and MoreModule (SerialNO is the module's address as text) between two record
// times, oldest first, from every station or from one. The server's NoModule table keeps no address,
// so the plain query's rows cannot be told apart by module there and are not read.
//
// Every wait is bounded (connection by the settings' timeout, the statement by kStatementTimeoutMs).
// Runs on the caller's thread (bmsctl's); the window never waits on it.

#include <functional>
#include <string>

#include "recordlog/history_reader.h"
#include "fleet/server_settings.h"

namespace bms::fleet {

inline constexpr int kServerHistoryTimeoutMs = 60'000;

// The statement over the tables the server has (`single`, `more`), with parameters $1 the address
// text, $2 and $3 the first and last record time, and $4 the station (when `byStation`).
std::string serverHistorySql(bool single, bool more, bool byStation);

// Calls `row` for each row, oldest first (recordlog::HistoryRow::station set). Empty when read, else the reason.
std::string readServerHistory(const ServerSettings& settings, const recordlog::HistoryQuery& request, const std::string& station,
                              const std::function<void(const recordlog::HistoryRow&)>& row);

} // namespace bms::fleet
