/*
 * Reads section [Database] of the settings into a ServerSettings, fixing up values as it goes: the
 * connect timeout is clamped and certificate file names are made absolute against the settings
 * file's folder. The other functions work from the finished ServerSettings and never touch the
 * profile again. effectiveSslMode and caFileText add libpq's environment and built-in fallbacks
 * for messages, and stationName falls back to the host name.
 */
#include "fleet/server_settings.h"

#include <QString>
#include <QSysInfo>

#include <cstdlib>
#include <filesystem>

namespace bms::fleet {

ServerSettings readServerSettings(const link::PrivateProfile& settings) {
  using namespace server_key;
  ServerSettings s;
  s.host = settings.readString(kSection, kHost, "");
  s.port = static_cast<int>(settings.readInt(kSection, kPort, 5432));
  s.database = settings.readString(kSection, kDatabase, "");
  s.user = settings.readString(kSection, kUser, "");
  s.station = settings.readString(kSection, kStation, "");
  // A setting outside 2..30 is pulled back into range: ConnectTimeout=1 gives 2, and 60 gives 30.
  s.connectTimeoutS = static_cast<int>(settings.readInt(kSection, kConnectTimeout, 3));
  if (s.connectTimeoutS < 2) s.connectTimeoutS = 2; // libpq's smallest useful timeout
  if (s.connectTimeoutS > 30) s.connectTimeoutS = 30;
  // Relative to the settings' folder: a service's working folder is /.
  const std::filesystem::path folder = settings.path().parent_path();
  auto file = [&](std::string_view key) {
    const std::string name = settings.readString(kSection, key, "");
    // Empty names, absolute names and a settings path without a folder come back unchanged, so
    // "ca.crt" beside /etc/bms/ParaSeting.ini becomes /etc/bms/ca.crt.
    if (name.empty() || folder.empty() || std::filesystem::path(name).is_absolute()) return name;
    return (folder / name).string();
  };
  const std::string mode = settings.readString(kSection, kSslMode, "");
  if (!mode.empty()) s.sslMode = mode;
  s.sslRootCert = file(kSslRootCert);
  s.sslCert = file(kSslCert);
  s.sslKey = file(kSslKey);
  // Only the key's presence is kept, so the caller can warn; its value is dropped here.
  s.passwordIgnored = settings.value(kSection, kPassword).has_value();
  return s;
}

std::string ServerSettings::effectiveSslMode() const {
  if (!sslMode.empty()) return sslMode;
  const char* env = std::getenv("PGSSLMODE");
  // An empty PGSSLMODE counts as unset, just like a missing one.
  return env && *env ? env : "prefer";
}

std::string ServerSettings::caFileText() const {
  if (!sslRootCert.empty()) return sslRootCert;
  const char* env = std::getenv("PGSSLROOTCERT");
  return env && *env ? env : "~/.postgresql/root.crt";
}

std::string stationName(const ServerSettings& settings) {
  return settings.station.empty() ? QSysInfo::machineHostName().toStdString() : settings.station;
}

} // namespace bms::fleet
