/*
 * Opens the record log's database first. Then, only when the server settings are enabled, it gives
 * the log a ForwarderThread built from the database path, those settings and the log's events. If
 * an info log exists, it notes the target and station, and it warns in failure colour when
 * certificate checking is not verify-full or when the password key is ignored.
 */
#include "fleet/connect_database.h"

#include <memory>

#include "link/colour.h"
#include "fleet/forwarder_thread.h"
#include "fleet/server_settings.h"

namespace bms::fleet {

void connectDatabase(recordlog::RecordLog& log, const link::PrivateProfile& settings) {
  log.openDatabase();
  const ServerSettings server = readServerSettings(settings);
  // Returning here means a disabled server produces no forwarding and no notes at all.
  if (!server.enabled()) return;
  log.forwardTo(std::make_unique<ForwarderThread>(log.databasePath(), server, log.events()));
  link::InfoLog* info = log.infoLog();
  if (!info) return;
  info->note("Database rows are forwarded to " + server.text() + " as station " + stationName(server) + ".",
             link::colour::kGreen);
  if (server.effectiveSslMode() != "verify-full")
    info->note("The database server's certificate is not fully checked (SslMode=" + server.effectiveSslMode() +
                   "): set SslMode=verify-full and SslRootCert in [Database].",
               link::colour::kFailure);
  if (server.passwordIgnored)
    info->note("The Password key in [Database] is not used; the password comes from the PostgreSQL password "
               "file or PGPASSWORD.",
               link::colour::kFailure);
}

} // namespace bms::fleet
