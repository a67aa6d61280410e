#include "fleet/server_schema.h"

#include <vector>

namespace bms::fleet {

// Names are left unquoted, so the server folds them to lower case and users may write them in any case.

namespace {

// The check of what exists answers at once.
constexpr int kCheckTimeoutMs = 5'000;

} // namespace

std::string serverIndexSql(recordlog::LogTable table) {
  const std::string columns = recordlog::hasSerial(table) ? "Station, SerialNO, RecordTime" : "Station, RecordTime";
  return "CREATE INDEX IF NOT EXISTS " + serverIndexName(table) + " ON " + std::string(recordlog::tableName(table)) + " (" +
         columns + ")";
}

// The latest record of each (Station, SerialNO) of MoreModule, where SerialNO is the module's
// address. The modules are found by walking the index from one key to the next (a loose index
// scan), and each one's latest record by one index probe, so the view stays quick however many rows
// the table holds.
std::string serverViewSql() {
  std::string values;
  for (const auto name : recordlog::log_column::kValues) values += ", latest." + std::string(name);
  return "CREATE OR REPLACE VIEW " + std::string(kLatestRecordView) +
         " AS WITH RECURSIVE modules AS ("
         "(SELECT Station, SerialNO FROM MoreModule WHERE SerialNO IS NOT NULL ORDER BY Station, SerialNO LIMIT 1)"
         " UNION ALL"
         " SELECT next.Station, next.SerialNO FROM modules m, LATERAL ("
         "SELECT t.Station, t.SerialNO FROM MoreModule t WHERE (t.Station, t.SerialNO) > (m.Station, m.SerialNO)"
         " ORDER BY t.Station, t.SerialNO LIMIT 1) next)"
         " SELECT latest.Station, latest.SerialNO, latest.RecordTime, latest.ReceivedTime" +
         values +
         ", latest.Source, latest.LocalId FROM modules m, LATERAL ("
         "SELECT * FROM MoreModule t WHERE t.Station = m.Station AND t.SerialNO = m.SerialNO"
         " ORDER BY t.RecordTime DESC, t.LocalId DESC LIMIT 1) latest";
}

std::string serverIndexName(recordlog::LogTable table) {
  return std::string(recordlog::tableName(table)) + (recordlog::hasSerial(table) ? "_Station_Module_Time" : "_Station_Time");
}

std::string serverTableSql(recordlog::LogTable table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(recordlog::tableName(table)) +
                    " (Source TEXT NOT NULL, LocalId BIGINT NOT NULL, Station TEXT NOT NULL, "
                    "RecordTime TIMESTAMP NOT NULL";
  if (recordlog::hasSerial(table)) sql += ", SerialNO TEXT";
  for (const auto name : recordlog::log_column::kValues) sql += ", " + std::string(name) + " BIGINT";
  sql += ", ReceivedTime TIMESTAMPTZ NOT NULL DEFAULT now(), PRIMARY KEY (Source, LocalId))";
  return sql;
}

bool checkServerSchema(ServerConnection& server, std::string& error) {
  std::string names;
  for (const auto table : recordlog::kLogTables) names += std::string(names.empty() ? "" : ", ") + "'" + std::string(recordlog::tableName(table)) + "'";
  std::string missing;
  if (!server.exec("SELECT string_agg(name, ', ') FROM unnest(ARRAY[" + names + "]) AS name WHERE to_regclass(name) IS NULL",
                   {}, kCheckTimeoutMs, error, &missing))
    return false;
  if (missing.empty()) return true;
  error = "the server has no table " + missing + " for the records: run bmsctl server-init (see README, Fleet administration)";
  return false;
}

} // namespace bms::fleet
