#include "fleet/server_init.h"

#include "fleet/server_schema.h"
#include "recordlog/log_row.h"

namespace bms::fleet {

namespace {

// The lock stations of earlier versions held while they created the tables: an old station
// starting meanwhile waits for this transaction instead of meeting half of it.
constexpr std::string_view kSchemaLock = "SELECT pg_advisory_xact_lock(1651340141)";
// Building an index over the rows of a server made by older stations may take long.
constexpr int kTimeoutMs = 300'000;

struct Object {
  std::string name;
  bool table = true; // else the view
  bool exists = false;
  std::string owner;
  bool ours = false;    // owned by the administrator
  bool mayTake = false; // the administrator is a member of its owner (or a superuser)
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

std::string initServer(ServerConnection& server, ServerInitReport& report) {
  std::string error;
  auto run = [&](const std::string& sql, std::string* value = nullptr) {
    return server.exec(sql, {}, kTimeoutMs, error, value);
  };
  std::vector<Object> objects;
  auto add = [&](std::string_view name, bool table) {
    Object o;
    o.name = std::string(name);
    o.table = table;
    objects.push_back(o);
  };
  for (const auto table : recordlog::kLogTables) add(recordlog::tableName(table), true);
  add(kLatestRecordView, false);
  std::string names;
  for (const Object& o : objects) names += (names.empty() ? "" : ", ") + quoted(o.name);
  std::vector<std::string> tables;
  for (const auto table : recordlog::kLogTables) tables.emplace_back(recordlog::tableName(table));
  auto joined = [](const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
  };
  const std::string allTables = joined(tables);
  const std::string station(kStationRole), reader(kReaderRole);

  bool ok = run("BEGIN") && run("SET LOCAL statement_timeout = " + std::to_string(kTimeoutMs)) && run(std::string(kSchemaLock));
  ok = ok && server.query("SELECT n, c.oid IS NOT NULL, pg_get_userbyid(c.relowner), c.relowner = r.oid, "
                          "c.oid IS NOT NULL AND pg_has_role(current_user, c.relowner, 'MEMBER') "
                          "FROM unnest(ARRAY[" + names + "]) WITH ORDINALITY AS u(n, i) "
                          "LEFT JOIN pg_class c ON c.oid = to_regclass(n) "
                          "CROSS JOIN (SELECT oid FROM pg_roles WHERE rolname = current_user) r ORDER BY i",
                          {}, kTimeoutMs,
                          [&](const ServerConnection::Row& row) {
                            for (Object& o : objects) {
                              if (o.name != row.at(0).value_or("")) continue;
                              o.exists = row.at(1) == "t";
                              o.owner = row.at(2).value_or("");
                              o.ours = row.at(3) == "t";
                              o.mayTake = row.at(4) == "t";
                            }
                          },
                          error);
  for (const Object& o : objects) {
    if (!ok) break;
    if (!o.exists || o.ours) continue;
    if (!o.mayTake) {
      error = std::string(o.table ? "table " : "view ") + o.name + " belongs to the login \"" + o.owner +
              "\": run bmsctl server-init as \"" + o.owner + "\" or as a superuser";
      ok = false;
      break;
    }
    ok = run(std::string(o.table ? "ALTER TABLE " : "ALTER VIEW ") + o.name + " OWNER TO CURRENT_USER");
    if (ok) report.takenOver.push_back(o.name + " (from " + o.owner + ")");
  }

  for (const std::string& role : {station, reader}) {
    if (!ok) break;
    std::string missing;
    ok = run("SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = " + quoted(role) + ")", &missing);
    if (ok && missing == "t") {
      ok = run("CREATE ROLE " + role + " NOLOGIN");
      if (ok) report.created.push_back("role " + role);
    }
  }

  for (const auto table : recordlog::kLogTables) {
    if (!ok) break;
    const std::string name(recordlog::tableName(table));
    std::string missing;
    ok = run("SELECT to_regclass(" + quoted(name) + ") IS NULL", &missing) && run(serverTableSql(table));
    if (ok && missing == "t") report.created.push_back("table " + name);
    ok = ok && run("SELECT to_regclass(" + quoted(serverIndexName(table)) + ") IS NULL", &missing) && run(serverIndexSql(table));
    if (ok && missing == "t") report.created.push_back("index " + serverIndexName(table));
  }
  if (ok) {
    std::string missing;
    ok = run("SELECT to_regclass(" + quoted(std::string(kLatestRecordView)) + ") IS NULL", &missing) && run(serverViewSql());
    if (ok && missing == "t") report.created.push_back("view " + std::string(kLatestRecordView));
  }

  // The rights, set afresh each time so that a second run ends where the first did.
  const std::string view(kLatestRecordView);
  ok = ok && run("REVOKE ALL ON " + allTables + ", " + view + " FROM PUBLIC, " + station + ", " + reader) &&
       run("GRANT INSERT, SELECT ON " + allTables + " TO " + station) &&
       run("GRANT SELECT ON " + allTables + ", " + view + " TO " + reader) &&
       // Creating objects in the schema is the administrator's alone (servers before version 15 let
       // every login do it). A login that is not the schema's or the database's owner gets a warning
       // here, not an error: it changes nothing it may not.
       run("DO $$ BEGIN "
           "EXECUTE format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC', current_schema()); "
           "EXECUTE format('GRANT USAGE ON SCHEMA %I TO " + station + ", " + reader + "', current_schema()); "
           "EXECUTE format('GRANT CONNECT ON DATABASE %I TO " + station + ", " + reader + "', current_database()); "
           "END $$");
  for (const std::string& table : tables) {
    if (!ok) break;
    // The owner (the administrator) is not held by the policies; everyone else sees only what one allows.
    ok = run("ALTER TABLE " + table + " ENABLE ROW LEVEL SECURITY");
    const std::string own = "Station = session_user::text";
    const std::pair<std::string, std::string> policies[] = {
        {"bms_station_insert", "FOR INSERT TO " + station + " WITH CHECK (" + own + ")"},
        {"bms_station_read", "FOR SELECT TO " + station + " USING (" + own + ")"},
        {"bms_reader_read", "FOR SELECT TO " + reader + " USING (true)"},
    };
    for (const auto& [name, rule] : policies)
      ok = ok && run("DROP POLICY IF EXISTS " + name + " ON " + table) && run("CREATE POLICY " + name + " ON " + table + " " + rule);
  }

  ok = ok && run("COMMIT");
  if (!ok && server.isOpen()) {
    std::string ignored;
    server.exec("ROLLBACK", {}, kTimeoutMs, ignored);
  }
  if (!ok) report = {};
  return ok ? std::string() : error;
}

} // namespace bms::fleet
