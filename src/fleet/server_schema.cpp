#include "fleet/server_schema.h"

#include <vector>

namespace bms::fleet {

namespace {

// Names are left unquoted, so the server folds them to lower case and users may write them in any case.

// Held by the transaction that creates objects: two CREATE ... IF NOT EXISTS of the same object in
// concurrent transactions can fail on the catalogue's unique keys. The key is arbitrary and fixed.
constexpr std::string_view kSchemaLock = "SELECT pg_advisory_xact_lock(1651340141)";
// The check of what exists answers at once.
constexpr int kCheckTimeoutMs = 5'000;
// Building an index over the rows an older version left may take long; inserts of other stations
// wait meanwhile and are tried again later.
constexpr int kCreateTimeoutMs = 300'000;

std::string indexSql(recordlog::LogTable table) {
  const std::string columns = recordlog::hasSerial(table) ? "Station, SerialNO, RecordTime" : "Station, RecordTime";
  return "CREATE INDEX IF NOT EXISTS " + serverIndexName(table) + " ON " + std::string(recordlog::tableName(table)) + " (" +
         columns + ")";
}

// The latest record of each (Station, SerialNO) of MoreModule, where SerialNO is the module's
// address. The modules are found by walking the index from one key to the next (a loose index
// scan), and each one's latest record by one index probe, so the view stays quick however many rows
// the table holds.
std::string viewSql() {
  std::string values;
  for (const auto name : recordlog::log_column::kValues) values += ", latest." + std::string(name);
  return "CREATE VIEW " + std::string(kLatestRecordView) +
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

// How many of the tables, indexes and the view are missing.
std::string missingSql() {
  std::string names;
  for (const auto table : recordlog::kLogTables) names += "'" + std::string(recordlog::tableName(table)) + "', '" + serverIndexName(table) + "', ";
  names += "'" + std::string(kLatestRecordView) + "'";
  return "SELECT count(*) FROM unnest(ARRAY[" + names + "]) AS name WHERE to_regclass(name) IS NULL";
}

} // namespace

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

bool ensureServerSchema(ServerConnection& server, std::string& error) {
  std::string missing;
  if (!server.exec(missingSql(), {}, kCheckTimeoutMs, error, &missing)) return false;
  if (missing == "0") return true;

  auto run = [&](std::string_view sql, std::string* value = nullptr) {
    return server.exec(std::string(sql), {}, kCreateTimeoutMs, error, value);
  };
  bool ok = run("BEGIN") && run("SET LOCAL statement_timeout = " + std::to_string(kCreateTimeoutMs)) && run(kSchemaLock);
  for (const auto table : recordlog::kLogTables) ok = ok && run(serverTableSql(table));
  for (const auto table : recordlog::kLogTables) ok = ok && run(indexSql(table));
  // A view has no IF NOT EXISTS; under the lock, the check and the creation cannot race.
  std::string viewMissing;
  ok = ok && run("SELECT to_regclass('" + std::string(kLatestRecordView) + "') IS NULL", &viewMissing);
  if (ok && viewMissing == "t") ok = run(viewSql());
  ok = ok && run("COMMIT");
  if (!ok && server.isOpen()) {
    std::string ignored;
    server.exec("ROLLBACK", {}, kCheckTimeoutMs, ignored);
  }
  return ok;
}

} // namespace bms::fleet
