#pragma once
// Sets up the shared server for the stations, run once by an administrator (bmsctl server-init) and
// safe to run again: the record tables, their indexes and the view LatestModuleRecord when missing,
// and two group roles.
//   bms_station  may add rows and read back its own, nothing else: INSERT and SELECT on the tables,
//                with row-level security keeping both to rows whose Station is the login's name
//                (session_user, which a SET ROLE does not change). No UPDATE, DELETE, TRUNCATE or
//                DDL. The forwarder's insert skips rows the server has (ON CONFLICT DO NOTHING),
//                which needs no more than INSERT.
//   bms_reader   may read every table and the view (dashboards, history --server).
// The view runs with its owner's rights and so shows every station: it is the readers' alone.
//
// A server that stations made themselves (before server-init existed) is upgraded in place: the
// administrator takes the tables and the view over from the login that made them, which loses its
// rights over them; no row is touched. Everything happens in one transaction, under the advisory
// lock stations used to create tables with, so it meets no half-made server.
//
// The administrator's login needs to own the tables (or be a member of their owner, or a superuser)
// and to be allowed to create roles (CREATEROLE) when the group roles are missing.

#include <string>
#include <vector>

#include "fleet/server_connection.h"

namespace bms::fleet {

inline constexpr std::string_view kStationRole = "bms_station";
inline constexpr std::string_view kReaderRole = "bms_reader";

struct ServerInitReport {
  std::vector<std::string> created; // roles, tables, indexes and the view that were missing
  std::vector<std::string> takenOver; // "MoreModule (from station)": objects that another login owned
};

// Empty when done, else why not; nothing is changed then.
std::string initServer(ServerConnection& server, ServerInitReport& report);

} // namespace bms::fleet
