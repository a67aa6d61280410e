/*
 * Builds the JSON report of forward-status. It reads the forwarding state from the record database
 * under DIR/DataAccess, the server and retention settings from DIR/ParaSeting.ini, and the free
 * disk space and folder sizes of DIR, then prints them as one object. The database read comes
 * first, and it is the only step that ends the command with exit code 2. A settings file with a
 * problem is reported on err, and the report still follows.
 */
#include "cli/forward_status_command.h"

#include <QJsonObject>
#include <QJsonValue>
#include <filesystem>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "app/app_folders.h"
#include "link/disk_guard.h"
#include "link/private_profile.h"
#include "link/retention.h"
#include "recordlog/database_log.h"
#include "fleet/forward_status.h"
#include "recordlog/log_row.h"
#include "fleet/server_settings.h"

namespace bms::cli {

const char* const kForwardStatusHelp =
    "usage: bmsctl forward-status --data-dir DIR\n"
    "Prints how the forwarding of the records in DIR/DataAccess/Data.db to the database server of\n"
    "[Database] in DIR/ParaSeting.ini stands, as one JSON object:\n"
    "  server, station       where the rows go and under which station name (null without a server)\n"
    "  waiting               rows not yet on the server, per table (NoModule, SingleModule, MoreModule)\n"
    "  waitingRows           their sum\n"
    "  oldestWaiting         record time of the oldest of them, and oldestWaitingAgeSeconds its age:\n"
    "                        how far the server lags behind this station (null when nothing waits)\n"
    "  lastForward           local time the server last took rows, or was last found reachable\n"
    "                        at a start or after a failure (null: never)\n"
    "  failing, lastFailure  whether the last attempt failed, and the last failure {time, error}\n"
    "  encrypted, link       whether the latest connection to the server was encrypted, and how far\n"
    "                        the server's certificate was checked (null before the first connection)\n"
    "  disk                  {freeMB, minFreeMB, low, folders}: free space on the disk of DIR, [Retention]\n"
    "                        MinFreeMB, whether it is below, and the MB the growing folders hold now\n"
    "It only reads the database, so it may run while a poll logs into the same folder.\n"
    "Exit code 2 when the folder holds no record database.\n";

namespace {

// Turns an optional text into a JSON string, or into JSON null when it holds no value, so an
// unknown field shows as null rather than as an empty string.
QJsonValue text(const std::optional<std::string>& value) {
  return value ? QJsonValue(QString::fromStdString(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace

int forwardStatusCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({}));
  // --data-dir is the only value this command needs; the database path is fixed below it as
  // DataAccess/ plus the record log's database file name.
  const auto dir = a.option("data-dir");
  if (!dir) throw UsageError("forward-status needs --data-dir DIR");
  const std::filesystem::path folder(*dir);
  const std::filesystem::path database = folder / "DataAccess" / recordlog::kDatabaseFileName;

  std::string error;
  const auto status = fleet::readForwardStatus(database, error);
  // Without a readable status nothing else is reported: the reason goes to err and the exit code
  // is 2.
  if (!status) {
    err << "bmsctl: " << error << "\n";
    return kExitError;
  }
  const link::PrivateProfile settings(folder / "ParaSeting.ini");
  // A settings problem is only reported; the server and retention values below are then read from
  // whatever the profile holds.
  if (settings.problem()) err << "bmsctl: " << *settings.problem() << "\n";
  const fleet::ServerSettings server = fleet::readServerSettings(settings);

  QJsonObject waiting;
  // status->waiting is indexed in the order of kLogTables, so each count is keyed by the table
  // name at the same position; a count at index 1 lands under the second table's name.
  for (std::size_t i = 0; i < recordlog::kLogTables.size(); ++i) {
    const auto name = recordlog::tableName(recordlog::kLogTables[i]);
    waiting[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))] =
        static_cast<qint64>(status->waiting[i]);
  }
  QJsonObject o;
  o["database"] = QString::fromStdString(database.string());
  // server and station are null when no server is enabled, so a station without forwarding reads
  // as null rather than as an empty name.
  o["server"] = server.enabled() ? QJsonValue(QString::fromStdString(server.text())) : QJsonValue(QJsonValue::Null);
  o["station"] = server.enabled() ? QJsonValue(QString::fromStdString(fleet::stationName(server)))
                                  : QJsonValue(QJsonValue::Null);
  o["waiting"] = waiting;
  o["waitingRows"] = static_cast<qint64>(status->waitingRows());
  o["oldestWaiting"] = text(status->oldestWaiting);
  o["oldestWaitingAgeSeconds"] = status->oldestWaitingAgeS ? QJsonValue(static_cast<qint64>(*status->oldestWaitingAgeS))
                                                           : QJsonValue(QJsonValue::Null);
  o["lastForward"] = text(status->lastForward);
  o["failing"] = status->failing();
  o["lastFailure"] = status->lastFailureTime ? QJsonValue(QJsonObject{{"time", text(status->lastFailureTime)},
                                                                      {"error", text(status->lastFailure)}})
                                             : QJsonValue(QJsonValue::Null);
  o["encrypted"] = status->encrypted ? QJsonValue(*status->encrypted) : QJsonValue(QJsonValue::Null);
  o["link"] = text(status->link);
  const link::RetentionSettings retention = link::readRetention(settings);
  const auto free = link::freeMb(folder);
  QJsonObject folders;
  // Sizes become whole KiB first and then MB as a fraction: 1,572,864 bytes give 1536 KiB and then
  // 1.5 MB, and a remainder under 1 KiB is dropped.
  for (const auto name : app::folder::kGrowing)
    folders[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))] =
        static_cast<double>(link::folderBytes(folder / name) / 1024) / 1024.0;
  // low is true only when the free space is known and below MinFreeMB: 400 free against a minimum
  // of 500 gives true, and an unknown free space gives false with freeMB null.
  o["disk"] = QJsonObject{{"freeMB", free ? QJsonValue(static_cast<qint64>(*free)) : QJsonValue(QJsonValue::Null)},
                          {"minFreeMB", static_cast<qint64>(retention.minFreeMb)},
                          {"low", free && static_cast<long long>(*free) < retention.minFreeMb},
                          {"folders", folders}};
  printJson(out, o);
  return kExitOk;
}

} // namespace bms::cli
