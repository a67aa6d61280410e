/*
 * Reads a module's rows back from the server's SingleModule and MoreModule tables over a
 * connection of its own. serverHistorySql() builds one statement over whichever of the tables
 * exist. readServerHistory() opens a read-only session, asks which tables exist, fills in missing
 * time bounds, runs the statement and turns each answered row into a recordlog::HistoryRow for the
 * caller.
 */
#include "fleet/server_history.h"

#include <atomic>
#include <cstdlib>

#include "fleet/server_connection.h"

namespace bms::fleet {

namespace {

// Bounds used when the request leaves from or to empty, so the time filter always has both
// parameters.
constexpr std::string_view kEarliest = "0001-01-01 00:00:00";
constexpr std::string_view kLatest = "9999-12-31 23:59:59";

} // namespace

std::string serverHistorySql(bool single, bool more, bool byStation) {
  std::string sql;
  for (const auto table : {recordlog::LogTable::SingleModule, recordlog::LogTable::MoreModule}) {
    if (!(table == recordlog::LogTable::SingleModule ? single : more)) continue;
    if (!sql.empty()) sql += " UNION ALL ";
    // Each part's first column is the table's number, so rows of both tables stay apart after the
    // UNION ALL.
    sql += "SELECT " + std::to_string(static_cast<int>(table)) + ", to_char(" + std::string(recordlog::log_column::kRecordTime) +
           ", 'YYYY-MM-DD HH24:MI:SS'), Station";
    for (const auto name : recordlog::log_column::kValues) sql += ", " + std::string(name);
    sql += " FROM " + std::string(recordlog::tableName(table)) + " WHERE " + std::string(recordlog::log_column::kSerial) + " = $1 AND " +
           std::string(recordlog::log_column::kRecordTime) + " >= $2::timestamp AND " + std::string(recordlog::log_column::kRecordTime) +
           " <= $3::timestamp";
    if (byStation) sql += " AND Station = $4";
  }
  // Sorts by the formatted record time, then station; the YYYY-MM-DD HH24:MI:SS text sorts in time
  // order. With single and more both false only the ORDER BY is returned, which readServerHistory
  // never runs.
  return sql + " ORDER BY 2, 3";
}

std::string readServerHistory(const ServerSettings& settings, const recordlog::HistoryQuery& request, const std::string& station,
                              const std::function<void(const recordlog::HistoryRow&)>& row) {
  // A flag never set: only the connection and statement timeouts end this connection's waits.
  static const std::atomic<bool> kNeverStopped{false};
  ServerConnection server(kNeverStopped);
  std::string error;
  // The server also ends the statement after the same time, and the session is read-only.
  const std::string options = "-c statement_timeout=" + std::to_string(kServerHistoryTimeoutMs) +
                              " -c client_min_messages=warning -c default_transaction_read_only=on";
  if (!server.open(settings, options, error)) return error;

  // The forwarder makes a table when it first sends one of its rows: a server may lack either.
  bool single = false, more = false;
  if (!server.query("SELECT to_regclass('SingleModule') IS NOT NULL, to_regclass('MoreModule') IS NOT NULL", {},
                    kServerHistoryTimeoutMs,
                    [&](const ServerConnection::Row& r) {
                      // Booleans arrive as the text "t" or "f".
                      single = r.at(0) == "t";
                      more = r.at(1) == "t";
                    },
                    error))
    return error;
  if (!single && !more) return {};

  const std::string address = std::to_string(request.address);
  const std::string from(request.from.empty() ? kEarliest : std::string_view(request.from));
  const std::string to(request.to.empty() ? kLatest : std::string_view(request.to));
  std::vector<const char*> params = {address.c_str(), from.c_str(), to.c_str()};
  // $4 is bound only when a station is named, matching byStation.
  if (!station.empty()) params.push_back(station.c_str());
  recordlog::HistoryRow out;
  // The result is not tested: a failed query sets error, which is returned below, and an empty
  // error means the read succeeded.
  server.query(serverHistorySql(single, more, !station.empty()), params, kServerHistoryTimeoutMs,
               [&](const ServerConnection::Row& r) {
                 // Columns follow the statement: 0 the table number, 1 the time, 2 the station,
                 // then the values from 3. out is reused, with each field overwritten per row, and
                 // NULLs read as 0 or empty.
                 out.table = static_cast<recordlog::LogTable>(std::atoi(r.at(0).value_or("0").c_str()));
                 out.recordTime = r.at(1).value_or("");
                 out.station = r.at(2).value_or("");
                 for (std::size_t i = 0; i < out.values.size(); ++i)
                   out.values[i] = std::strtoll(r.at(i + 3).value_or("0").c_str(), nullptr, 10);
                 row(out);
               },
               error);
  return error;
}

} // namespace bms::fleet
