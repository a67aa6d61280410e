#include "fleet/server_settings.h"

#include <QString>
#include <QSysInfo>

namespace bms::fleet {

ServerSettings readServerSettings(const link::PrivateProfile& settings) {
  using namespace server_key;
  ServerSettings s;
  s.host = settings.readString(kSection, kHost, "");
  s.port = static_cast<int>(settings.readInt(kSection, kPort, 5432));
  s.database = settings.readString(kSection, kDatabase, "");
  s.user = settings.readString(kSection, kUser, "");
  s.station = settings.readString(kSection, kStation, "");
  s.connectTimeoutS = static_cast<int>(settings.readInt(kSection, kConnectTimeout, 3));
  if (s.connectTimeoutS < 2) s.connectTimeoutS = 2; // libpq's smallest useful timeout
  if (s.connectTimeoutS > 30) s.connectTimeoutS = 30;
  s.passwordIgnored = settings.value(kSection, kPassword).has_value();
  return s;
}

std::string stationName(const ServerSettings& settings) {
  return settings.station.empty() ? QSysInfo::machineHostName().toStdString() : settings.station;
}

} // namespace bms::fleet
