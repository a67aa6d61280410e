/*
 * Sets up the database server for the stations. The [Database] settings are read from
 * DIR/ParaSeting.ini, and --user may replace the login. The command opens a ServerConnection,
 * hands it to fleet::initServer, and prints one JSON object: the server, the user, the link's
 * security, what was created or taken over, and the two role names. A settings problem ends the
 * command as a usage error. A failure to connect or to set up is printed on err and returns
 * kExitError.
 */
#include "cli/server_init_command.h"

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <filesystem>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "fleet/server_connection.h"
#include "fleet/server_init.h"
#include "fleet/server_settings.h"
#include "link/private_profile.h"

namespace bms::cli {

const char* const kServerInitHelp =
    "usage: bmsctl server-init --data-dir DIR [--user NAME]\n"
    "Sets up the database server of [Database] in DIR/ParaSeting.ini for the stations, run once by an\n"
    "administrator (the login of User=, or NAME; its password from the password file as always):\n"
    "the tables NoModule, SingleModule and MoreModule, their indexes and the view LatestModuleRecord\n"
    "when missing, and the group roles\n"
    "  bms_station  may add rows and read back its own (row-level security: Station = its login\n"
    "               name); no UPDATE, DELETE, TRUNCATE or changes to tables\n"
    "  bms_reader   may read every table and the view\n"
    "A station login is a role in bms_station named as the station:\n"
    "  CREATE ROLE bench1 LOGIN PASSWORD '...' IN ROLE bms_station;\n"
    "Safe to run again. A server that stations set up themselves is upgraded in place: the tables\n"
    "and the view pass to the administrator, every row stays. Prints what it did as JSON.\n"
    "The login needs to own the tables (or be a superuser) and CREATEROLE while the roles are missing.\n";

namespace {

// Keeps the order of the list; an empty list gives an empty array.
QJsonArray texts(const std::vector<std::string>& list) {
  QJsonArray out;
  for (const auto& s : list) out.append(QString::fromStdString(s));
  return out;
}

} // namespace

int serverInitCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"user"}));
  const auto dir = a.option("data-dir");
  if (!dir) throw UsageError("server-init needs --data-dir DIR (whose ParaSeting.ini names the server)");
  const std::filesystem::path settingsFile = std::filesystem::path(*dir) / "ParaSeting.ini";
  const link::PrivateProfile profile(settingsFile);
  // A settings file that cannot be read is a usage error, raised before any connection is tried.
  if (profile.problem()) throw UsageError("no database server: " + profile.problem()->text());
  fleet::ServerSettings settings = fleet::readServerSettings(profile);
  // Settings that were read but do not enable a server are also a usage error, and the message
  // names the file.
  if (!settings.enabled()) throw UsageError("no database server in [Database] of " + settingsFile.string());
  // Only the user is replaced; every other setting stays as it was read.
  if (const auto user = a.option("user")) settings.user = *user;

  // The connection needs a stop flag, and this command never stops it, so it passes a static flag
  // that stays false and outlives the connection.
  static const std::atomic<bool> kNeverStopped{false};
  fleet::ServerConnection server(kNeverStopped);
  std::string error;
  fleet::ServerInitReport report;
  // initServer runs only after open succeeds. A failure in either step leaves its text in error,
  // so an empty error means both succeeded. The option asks the server to send only messages of
  // warning level and above.
  if (server.open(settings, "-c client_min_messages=warning", error)) error = fleet::initServer(server, report);
  if (!error.empty()) {
    err << "bmsctl: database server " << settings.text() << ": " << error << "\n";
    return kExitError;
  }
  QJsonObject o;
  o["server"] = QString::fromStdString(settings.text());
  o["user"] = QString::fromStdString(settings.user);
  // encrypted and link are read from the open connection, so they describe the link that was
  // actually used.
  o["encrypted"] = server.security().encrypted;
  o["link"] = QString::fromStdString(server.security().text);
  o["created"] = texts(report.created);
  // Both lists come from the report that initServer filled in; on a server that was already set up
  // they may be empty arrays.
  o["takenOver"] = texts(report.takenOver);
  o["roles"] = QJsonArray{QString::fromUtf8(fleet::kStationRole.data()), QString::fromUtf8(fleet::kReaderRole.data())};
  printJson(out, o);
  return kExitOk;
}

} // namespace bms::cli
