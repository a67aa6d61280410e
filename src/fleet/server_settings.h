#pragma once
// The shared PostgreSQL server that the logged rows are forwarded to, from section [Database] of
// ParaSeting.ini: Host, Port, Database, User and optionally Station (a name for this computer, the
// host name by default) and ConnectTimeout (seconds, 3 by default). Forwarding is off without Host.
// SslMode takes libpq's values (prefer by default: encrypted when the server offers it, nothing
// verified); SslRootCert names the CA file that verify-ca and verify-full check the server's
// certificate against, SslCert and SslKey a client certificate. Relative file names count from the
// folder of ParaSeting.ini, so a station run as a service from / finds them.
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
inline constexpr std::string_view kSslMode = "SslMode";
inline constexpr std::string_view kSslRootCert = "SslRootCert";
inline constexpr std::string_view kSslCert = "SslCert";
inline constexpr std::string_view kSslKey = "SslKey";
inline constexpr std::string_view kPassword = "Password"; // recognised only to be refused
} // namespace server_key

struct ServerSettings {
  std::string host;
  int port = 5432;
  std::string database; // empty: libpq's default (the user name)
  std::string user;     // empty: libpq's default (the login name)
  std::string station;  // empty: the computer's host name
  int connectTimeoutS = 3;
  std::string sslMode;     // empty: libpq's default (PGSSLMODE, else prefer)
  std::string sslRootCert; // empty: libpq's default, ~/.postgresql/root.crt
  std::string sslCert;
  std::string sslKey;
  bool passwordIgnored = false; // the section held a Password key, which is never used

  // The mode libpq uses: the setting, else PGSSLMODE, else prefer.
  std::string effectiveSslMode() const;
  // The CA file libpq checks against, for messages: the setting, PGSSLROOTCERT or libpq's default.
  std::string caFileText() const;

  bool enabled() const { return !host.empty(); }
  // "host:port/database".
  std::string text() const { return host + ":" + std::to_string(port) + "/" + database; }
};

ServerSettings readServerSettings(const link::PrivateProfile& settings);
// The station name sent with every row: the settings' Station, or the computer's host name.
std::string stationName(const ServerSettings& settings);

} // namespace bms::fleet
