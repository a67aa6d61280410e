#pragma once
// The shared PostgreSQL server that the logged rows are forwarded to, from section [Database] of
// ParaSeting.ini: Host, Port, Database, User and optionally Station (a name for this computer, the
// host name by default) and ConnectTimeout (seconds, 3 by default). Forwarding is off without Host.
// The password is never read from our files: libpq takes it from the PostgreSQL password file
// (~/.pgpass or PGPASSFILE) or from PGPASSWORD.

#include <string>
#include <string_view>

#include "link/private_profile.h"

namespace bms::fleet {

namespace server_key {
inline constexpr std::string_view kSection = "Database";
inline constexpr std::string_view kHost = "Host";
inline constexpr std::string_view kPort = "Port";
inline constexpr std::string_view kDatabase = "Database";
inline constexpr std::string_view kUser = "User";
inline constexpr std::string_view kStation = "Station";
inline constexpr std::string_view kConnectTimeout = "ConnectTimeout";
inline constexpr std::string_view kPassword = "Password"; // recognised only to be refused
} // namespace server_key

struct ServerSettings {
  std::string host;
  int port = 5432;
  std::string database; // empty: libpq's default (the user name)
  std::string user;     // empty: libpq's default (the login name)
  std::string station;  // empty: the computer's host name
  int connectTimeoutS = 3;
  bool passwordIgnored = false; // the section held a Password key, which is never used

  bool enabled() const { return !host.empty(); }
  // "host:port/database".
  std::string text() const { return host + ":" + std::to_string(port) + "/" + database; }
};

ServerSettings readServerSettings(const link::PrivateProfile& settings);
// The station name sent with every row: the settings' Station, or the computer's host name.
std::string stationName(const ServerSettings& settings);

} // namespace bms::fleet
